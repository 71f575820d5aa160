// The desktop game: an SDL2 window with an OpenGL 3.3 core context, the
// engine's frame loop driven by real time, mouse / touch / keyboard / gamepad
// input onto the engine's input and UI, the SDL audio device, and the
// screenshot mode used by tests, docs and bug reports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace savanna::app {
class GameSession;
}

namespace savanna::desktop {

struct DesktopOptions {
  int width = 1280, height = 720;  // --size WxH (window points)
  bool sizeGiven = false;
  bool fullscreen = false;
  bool vsync = true;
  bool mute = false;
  // Screenshot mode: run the driver script (if any), render `frames` frames
  // on the fixed 60 Hz step, write the PNG and quit.
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> driveScript;
  long long frames = 1;
  // Benchmark mode: run the driver script (if any), then this many frames of
  // the real window loop (presenting, vsync off) and print the frame times,
  // CPU time per frame over all threads, memory and the renderer's counts.
  long long benchFrames = 0;
  // "low", "medium" or "high"; empty keeps the settings file's (or measures one).
  std::string quality;
  // With a screenshot: mouse events fed as if the player made them, each at
  // its frame (window points, origin top-left), to test the input path.
  struct MouseAt {
    long long frame;
    float x, y;
    bool down;
    bool touch = false;  // a finger (id 0) rather than the mouse's left button
    bool right = false;  // the mouse's right button
  };
  std::vector<MouseAt> mouse;
  // With a screenshot: keys pressed or let go at their frames (SDL's key names).
  struct KeyAt {
    long long frame;
    std::string key;
    bool down;
  };
  std::vector<KeyAt> keys;
  // Called after every frame of a screenshot run (tests read the engine there).
  std::function<void(long long frame)> afterFrame;
  // With a screenshot: also receives the pixels (RGBA, top row first) and size.
  std::vector<uint8_t>* capture = nullptr;
  int* captureWidth = nullptr;
  int* captureHeight = nullptr;
};

// Status the caller maps to an exit code; NoDisplay when no window can be
// opened here (the caller then runs the game headless).
enum class DesktopResult { Ok, Failed, NoDisplay };

DesktopResult runDesktop(app::GameSession& session, const DesktopOptions& options,
                         std::ostream& err);

// Escape and the gamepad's Start: stop a settings key row waiting for its key,
// else close what covers the screen (a popup, the calendar, the quit question, the settings), else
// pause or resume a level, else step back in the menus. Only a control the player could tap is
// pressed, so nothing reaches the level's pause under a dialog or an offer. False when nothing was
// pressed.
bool pressEscape(engine::Engine& engine);
// The gamepad's B: the same in the menus; nothing in a level.
bool pressBack(engine::Engine& engine);

// True when this process may be able to open a window (a display is named, or
// SDL was told which video driver to use).
[[nodiscard]] bool displayAvailable();

}  // namespace savanna::desktop

// The input system: named virtual axes and buttons, keyboard keys, pointers
// (mouse and touches) and the cursor. Scripts read it; hosts, kits and tests
// feed it (directly between frames, or as an InputSource fed at the start of
// every frame).
//
// A frame's input is settled in the input phase, first thing in the frame:
// what was fed since the last frame becomes this frame's held / pressed /
// released state, and stays the same for every hook of the frame.
//
// A press (or release) is seen by every frame update of the frame in which it
// happens, and by exactly one physics step: the first one that runs after it,
// even when that step falls in a later frame (frames can be shorter than the
// 0.02 s step), and only that one when the frame runs several (a jump applied
// on the press happens once). A press settled while the time scale is 0 is
// not carried into the first physics step after the pause.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/input/InputSource.h"
#include "platform/input/Key.h"

namespace engine {

class Engine;

// How the cursor is held: free, locked to the centre of the window, or kept inside it.
enum class CursorLock { None, Locked, Confined };

class Input : public EngineSystem {
 public:
  // One pointer: the mouse (id 0) or a touch (ids from 1).
  struct Pointer {
    int id = 0;
    Vec2 position;          // pixels, origin at the bottom-left of the screen
    Vec2 delta;             // movement since the last frame while held (zero on the press)
    bool held = false;      // down this frame
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
  };

  // The engine's input system (made on first use).
  [[nodiscard]] static Input& of(Engine& engine);

  // ---- Reading -------------------------------------------------------------------------
  // A virtual axis, 0 when nothing feeds it.
  [[nodiscard]] float axis(std::string_view name) const;
  // A virtual button held this frame / pressed this frame / released this frame
  // (inside a physics step, pressed and released mean: for this step, see above).
  [[nodiscard]] bool button(std::string_view name) const;
  [[nodiscard]] bool buttonDown(std::string_view name) const;
  [[nodiscard]] bool buttonUp(std::string_view name) const;
  // The same for keyboard keys.
  [[nodiscard]] bool key(Key key) const;
  [[nodiscard]] bool keyDown(Key key) const;
  [[nodiscard]] bool keyUp(Key key) const;
  // Pointers known this frame (held ones and those released this frame).
  [[nodiscard]] const std::vector<Pointer>& pointers() const { return pointers_; }
  // The pointer with that id, or nullptr.
  [[nodiscard]] const Pointer* pointer(int id) const;

  // ---- The cursor (the host applies it) ------------------------------------------------
  [[nodiscard]] CursorLock cursorLock() const { return cursorLock_; }
  void setCursorLock(CursorLock lock);
  [[nodiscard]] bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible);

  // ---- Feeding ---------------------------------------------------------------------------
  // Sets a virtual axis; it keeps the value until set again.
  void setAxis(std::string_view name, float value);
  // Holds or releases a virtual button. A press and a release fed within one
  // frame still count as pressed and released in the next frame.
  void setButton(std::string_view name, bool held);
  // Holds or releases a key (same rules).
  void setKey(Key key, bool held);
  // Moves a pointer and sets whether it is down; a pointer that is up is
  // forgotten after the frame that reports its release.
  void setPointer(int id, Vec2 position, bool down);
  // Sources fed at the start of every frame, devices before mappings, each in
  // the order added. Adding one twice does nothing.
  void addSource(std::shared_ptr<InputSource> source);
  void removeSource(const InputSource* source);

  // ---- The engine's hooks -----------------------------------------------------------------
  void beginFrame(Engine& engine) override;

 private:
  struct Switch {
    bool held = false;       // as fed
    bool wentDown = false;   // fed a press since the last frame
    bool wentUp = false;     // fed a release since the last frame
    bool frameHeld = false;  // this frame's state
    bool pressed = false;
    bool released = false;
    // The physics step (by the engine's count) that sees the last press /
    // release; 0: none.
    uint64_t pressStep = 0;
    uint64_t releaseStep = 0;
    void feed(bool down);
    // `nextStep`: the count the next physics step will have; 0 when a press
    // must not reach any step (the time scale is 0).
    void settle(uint64_t nextStep);
    [[nodiscard]] bool down(uint64_t step) const { return step ? pressStep == step : pressed; }
    [[nodiscard]] bool up(uint64_t step) const { return step ? releaseStep == step : released; }
  };
  struct RawPointer {
    Vec2 position;
    bool held = false;
    bool wentDown = false;
    bool wentUp = false;
  };
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameMap = std::unordered_map<std::string, Switch, NameHash, std::equal_to<>>;

  // The physics step running now (its count), or 0 outside physics steps.
  [[nodiscard]] uint64_t currentStep() const;
  void feedStage(InputStage stage);
  void settlePointers();

  Engine* engine_ = nullptr;
  std::unordered_map<std::string, float, NameHash, std::equal_to<>> axes_;
  NameMap buttons_;
  std::array<Switch, kKeyCount> keys_{};
  std::unordered_map<int, RawPointer> rawPointers_;
  std::vector<Pointer> pointers_;
  std::vector<std::shared_ptr<InputSource>> sources_;
  CursorLock cursorLock_ = CursorLock::None;
  bool cursorVisible_ = true;
};

}  // namespace engine

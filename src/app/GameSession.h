// One running game without a window: the data directory and its lock, the
// preference store, the engine on a fixed 60 Hz step, and the game's scenes.
// The headless runner, the automation driver and the autoplay bot all drive a
// session; the desktop host drives the same engine from real time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/DataDir.h"
#include "platform/core/Engine.h"

namespace savanna::app {

// What a game setup hands back: the first scene, and whatever the scene
// builders read for as long as the engine lives (the loaded content).
struct GameStart {
  std::string firstScene;
  std::shared_ptr<const void> keepAlive;
};

// Registers the game's scenes and templates on `engine` from the content in
// `contentDir`. Returns false with a message naming the file, the JSON path and
// the problem when the content is broken.
using GameSetup =
    std::function<bool(engine::Engine& engine, const std::filesystem::path& contentDir,
                       GameStart& start, std::string& error)>;

struct SessionOptions {
  std::optional<std::filesystem::path> dataDir;  // --data-dir
  std::filesystem::path contentDir;              // --content
  uint64_t seed = 12345;                         // --seed
  bool offline = false;                          // --offline
  // A store in memory instead of the data directory (tests, benchmarks).
  bool memoryStore = false;
};

class GameSession {
 public:
  // Exit status the command should end with when opening fails: 2 for bad
  // content or options, 1 for a failure at run time (a busy data directory).
  struct OpenError {
    int status = 1;
    std::string message;
  };

  static constexpr double kFrameStep = 1.0 / 60.0;

  // Opens the data directory, the store and the content, and runs the first
  // frame, at whose end the first scene is built.
  [[nodiscard]] static std::unique_ptr<GameSession> open(const SessionOptions& options,
                                                         const GameSetup& setup, OpenError& error);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  [[nodiscard]] engine::Engine& engine() { return *engine_; }
  // One frame of 1/60 s.
  void step() { engine_->step(kFrameStep); }
  void run(int frames);
  [[nodiscard]] bool quitRequested() const;
  [[nodiscard]] const std::string& firstScene() const { return firstScene_; }
  // Where the store lives ("" for a store in memory).
  [[nodiscard]] const std::filesystem::path& dataDir() const { return dataDir_; }
  [[nodiscard]] bool persistent() const { return persistent_; }

 private:
  GameSession() = default;

  DataDirLock lock_;
  std::shared_ptr<const void> keepAlive_;  // outlives the engine: declared first
  std::unique_ptr<engine::Engine> engine_;
  std::filesystem::path dataDir_;
  std::string firstScene_;
  bool persistent_ = false;
};

}  // namespace savanna::app

/*
 * Builds a playable session in a fixed order: data directory, lock, store, engine, content, first
 * scene, one frame. A step that fails fills in the error and returns null, and the half-built
 * session releases what it held. A data directory that cannot be written is not fatal: play goes
 * on from a store in memory.
 */
#include "app/GameSession.h"

#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/SaveNotice.h"
#include "platform/store/SqlitePrefStore.h"

namespace savanna::app {

namespace fs = std::filesystem;

namespace {

// True when `dir` exists and this process cannot create files in it.
bool readOnlyDir(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK) != 0;
}

}  // namespace

std::unique_ptr<GameSession> GameSession::open(const SessionOptions& options,
                                               const GameSetup& setup, OpenError& error) {
  std::unique_ptr<GameSession> s(new GameSession());
  std::unique_ptr<engine::PrefStore> store;
  std::optional<engine::SqlitePrefStore::Recovery> recovery;

  if (options.memoryStore) {
    store = std::make_unique<engine::MemoryPrefStore>();
  } else {
    auto dir = resolveDataDir(options.dataDir);
    if (!dir) {
      error = {2, "no data directory: set --data-dir, XDG_DATA_HOME or HOME"};
      return nullptr;
    }
    s->dataDir_ = *dir;
    std::string why;
    // The lock is taken before the store is opened, so a second session on the same directory
    // stops here without touching the saved game.
    switch (s->lock_.acquire(*dir, why)) {
      case DataDirLock::Result::Busy:
        error = {1, why};
        return nullptr;
      case DataDirLock::Result::Unavailable:
        // A lock may be unavailable just because the directory is read-only. That case goes on to
        // the store, whose own error leads to the copy in memory below.
        if (!readOnlyDir(*dir)) {
          error = {1, why};
          return nullptr;
        }
        break;
      case DataDirLock::Result::Locked:
        break;
    }
    try {
      auto file = engine::SqlitePrefStore::open(*dir);
      // Read before the move below, which leaves `file` null.
      recovery = file->recovery();
      store = std::move(file);
      // Set on this path alone, so both kinds of memory store report false.
      s->persistent_ = true;
    } catch (const engine::SqlitePrefStore::OpenError& e) {
      if (e.cause() != engine::SqlitePrefStore::OpenError::Cause::ReadOnlyDirectory) {
        error = {1, e.what()};
        return nullptr;
      }
      auto memory = std::make_unique<engine::MemoryPrefStore>();
      std::string seeded = "playing from an empty store in memory";
      try {
        // What was saved still counts; only new progress cannot be kept.
        for (const auto& entry : engine::SqlitePrefStore::readEntries(*dir)) {
          memory->setEntry(entry);
        }
        // Reached only once every entry is copied; if reading throws, the message still says the
        // store is empty.
        seeded = "playing with the saved progress copied into memory";
      } catch (const engine::SqlitePrefStore::OpenError& unreadable) {
        // With no store file there was nothing to lose, so only a file that exists and cannot be
        // read earns this extra warning.
        if (std::filesystem::exists(*dir / engine::SqlitePrefStore::kFileName)) {
          engine::Log::warning(unreadable.what());
        }
      }
      engine::Log::warning(std::string(e.what()) + ": " + seeded + "; progress will not be kept");
      store = std::move(memory);
    }
  }

  engine::EngineConfig config;
  config.randomSeed = options.seed;
  s->engine_ = std::make_unique<engine::Engine>(config);
  // The store goes in before setup and the first scene, so both can already read saved values.
  s->engine_->setPrefs(std::move(store));
  if (recovery) {
    const std::string values = recovery->salvaged == 1 ? " value" : " values";
    engine::SaveNotice::of(*s->engine_)
        .post("SAVED GAME DAMAGED",
              "The saved game could not be read and was kept as " + recovery->keptAs.string() +
                  ". " +
                  (recovery->salvaged > 0
                       ? std::to_string(recovery->salvaged) + values + " could be recovered."
                       : std::string("Nothing could be recovered from it.")));
  }
  s->engine_->services().setReachability(options.offline ? engine::Reachability::NotReachable
                                                         : engine::Reachability::ViaLocalArea);
  std::string why;
  GameStart start;
  if (!setup(*s->engine_, options.contentDir, start, why)) {
    error = {2, why};
    return nullptr;
  }
  // The session takes the content over before any scene is loaded, since scene builders may read
  // it.
  s->keepAlive_ = std::move(start.keepAlive);
  s->firstScene_ = std::move(start.firstScene);
  if (!s->engine_->loadScene(s->firstScene_)) {
    error = {2, "the content names no scene \"" + s->firstScene_ + "\" to start with"};
    return nullptr;
  }
  // One frame, so the first scene stands when the session is handed over.
  s->step();
  return s;
}

GameSession::~GameSession() = default;

void GameSession::run(int frames) {
  // Quit is checked before each step: a request made during frame 3 of 10 stops the run after 3
  // frames. Zero or a negative count runs nothing.
  for (int i = 0; i < frames && !quitRequested(); ++i) step();
}

bool GameSession::quitRequested() const {
  return engine_->services().quitRequested();
}

}  // namespace savanna::app

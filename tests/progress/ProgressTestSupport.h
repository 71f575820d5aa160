// A test engine that can be "relaunched": the preference store carries over
// into a fresh engine, whose process statics (created flags, counters) start
// again, as after closing and reopening the application.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"

namespace savanna::test {

class ProgressTest : public ::testing::Test {
 protected:
  ProgressTest() { engine_.emplace(); }

  engine::Engine& engine() { return *engine_; }
  engine::PrefStore& prefs() { return engine_->prefs(); }

  // Ends this process and starts the next one with the same stored values.
  void relaunch() {
    const std::vector<engine::PrefStore::Entry> kept = engine_->prefs().entries();
    engine_.reset();
    engine_.emplace();
    for (const auto& e : kept) {
      switch (e.kind) {
        case engine::PrefKind::Int:
          prefs().setInt(e.key, std::stoi(e.text));
          break;
        case engine::PrefKind::Float:
          prefs().setFloat(e.key, std::stof(e.text));
          break;
        case engine::PrefKind::String:
          prefs().setString(e.key, e.text);
          break;
      }
    }
  }

  // Adds a script of type T on a new object, `init` setting its editor data first.
  template <class T, class Init>
  T* make(Init&& init, const char* name = "Manager") {
    return engine().createObject(name)->template addComponentWith<T>(std::forward<Init>(init));
  }
  template <class T>
  T* make(const char* name = "Manager") {
    return make<T>([](T&) {}, name);
  }

 private:
  std::optional<engine::Engine> engine_;
};

}  // namespace savanna::test

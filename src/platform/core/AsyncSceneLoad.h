// The handle of an asynchronous scene load: progress from 0 to 1 over the
// frames its preparation takes, holding at 0.9 while activation is not allowed.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

class AsyncSceneLoad {
 public:
  explicit AsyncSceneLoad(std::string scene) : scene_(std::move(scene)) {}

  [[nodiscard]] const std::string& sceneName() const { return scene_; }
  [[nodiscard]] float progress() const { return progress_; }
  // True once the new scene is in place (or the load failed).
  [[nodiscard]] bool isDone() const { return done_; }
  // True when the scene name was unknown or the load was superseded.
  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] bool allowActivation() const { return allowActivation_; }
  void setAllowActivation(bool allow) { allowActivation_ = allow; }

 private:
  friend class Engine;
  std::string scene_;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
  bool allowActivation_ = true;
  size_t stepsDone_ = 0;
  unsigned long long requestFrame_ = 0;
};

}  // namespace engine

#include "app/AutoplayBot.h"

#include "app/GameSession.h"
#include "app/Hierarchy.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"

namespace savanna::app {

AutoplayBot::AutoplayBot(GameSession& session, Reporter report)
    : session_(session), report_(std::move(report)) {}

bool AutoplayBot::tapOperation(const std::string& operation) {
  for (engine::Button* b : activeButtons(session_.engine())) {
    for (const auto& n : b->handlerNames()) {
      if (n == operation && b->isClickable()) {
        b->click();
        return true;
      }
    }
  }
  return false;
}

void AutoplayBot::beforeFrame() {
  engine::Engine& eng = session_.engine();
  if (eng.activeScene() != lastScene_) {
    lastScene_ = eng.activeScene();
    if (report_) report_("scene loaded: " + lastScene_);
  }
  if (cooldown_ > 0) {
    --cooldown_;
    return;
  }
  steer();
}

void AutoplayBot::steer() {}

void AutoplayBot::release() {
  engine::Input& input = engine::Input::of(session_.engine());
  input.setAxis("Horizontal", 0.0f);
  input.setAxis("Vertical", 0.0f);
  input.setButton("Attack", false);
  input.setButton("Sprint", false);
  input.setButton("Jump", false);
}

}  // namespace savanna::app

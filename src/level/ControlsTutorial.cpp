/*
 * Steps through the controls as a small state machine. onFrame adds up the time the player spends
 * doing what step_ asks, show enters the next step and clears that time, and finish hides the
 * panel and stops the checks. The attack step needs a single press instead of held time, and Done
 * only waits out its closing message. The stored setting decides at the first frame whether
 * anything runs.
 */
#include "level/ControlsTutorial.h"

#include <cmath>

#include "level/LevelBriefing.h"
#include "menus/SettingsScreen.h"
#include "platform/core/Engine.h"
#include "platform/core/HostSettings.h"
#include "platform/input/Input.h"
#include "platform/kits/TouchField.h"
#include "platform/ui/Shown.h"
#include "platform/ui/Text.h"

namespace savanna {

namespace {

constexpr const char* kReady = "YOU ARE READY. GOOD HUNTING!";

bool moving(engine::Input& input) {
  return std::abs(input.axis("Horizontal")) > 0.3f || std::abs(input.axis("Vertical")) > 0.3f;
}

}  // namespace

// The wording follows the last input kind; keyboard and mouse share the last return of each case.
// A key with no stored binding is named by its fallback, so the default move line reads "MOVE WITH
// W A S D".
std::string ControlsTutorial::instruction(Step s) const {
  engine::Services& services = engine().services();
  const engine::HostSettings& host = services.hostSettings();
  auto key = [&](const char* setting, const char* fallback) {
    std::string k = host.getString(setting);
    return k.empty() ? std::string(fallback) : SettingsScreen::keyCaption(k);
  };
  const engine::InputKind last = services.lastInput();
  const bool touch = last == engine::InputKind::Touch, pad = last == engine::InputKind::Gamepad;
  switch (s) {
    case Step::Move:
      if (touch) return "MOVE WITH THE STICK";
      if (pad) return "MOVE WITH THE LEFT STICK";
      return "MOVE WITH " + key("key.Vertical+", "W") + " " + key("key.Horizontal-", "A") + " " +
             key("key.Vertical-", "S") + " " + key("key.Horizontal+", "D");
    case Step::Look:
      if (touch) return "LOOK AROUND: DRAG ON THE RIGHT OF THE SCREEN";
      if (pad) return "LOOK AROUND WITH THE RIGHT STICK";
      return "LOOK AROUND: HOLD THE RIGHT MOUSE BUTTON (OR " + key("key.Look", "TAB") +
             ") AND MOVE THE MOUSE";
    case Step::Sprint:
      if (touch) return "HOLD RUN WHILE MOVING TO SPRINT";
      if (pad) return "HOLD LB WHILE MOVING TO SPRINT";
      return "HOLD " + key("key.Sprint", "SHIFT") + " WHILE MOVING TO SPRINT";
    case Step::Attack:
      if (touch) return "TAP ATTACK";
      if (pad) return "PRESS X TO ATTACK";
      return "PRESS " + key("key.Attack", "F") + " OR CLICK TO ATTACK";
    case Step::Done:
      break;
  }
  return kReady;
}

void ControlsTutorial::onFirstFrame() {
  active_ = !engine().services().hostSettings().getBool(kDoneSetting);
  engine::setShown(panel, false);
}

void ControlsTutorial::show(Step s) {
  step_ = s;
  // Each step counts its own time, so steering left over from Move cannot complete Sprint.
  held_ = 0;
  showing_ = true;
  engine::setShown(panel, true);
  if (engine::Text* p = progress.get()) {
    // Step::Move has the value 0, so it shows as "1 / 4"; Done has no number.
    p->setText(s == Step::Done ? "" : std::to_string(static_cast<int>(s) + 1) + " / 4");
  }
  if (engine::Text* t = text.get()) t->setText(instruction(s));
}

void ControlsTutorial::onFrame() {
  if (!active_) return;
  // Returning here also keeps movement behind the briefing from counting towards a step.
  if (LevelBriefing* b = briefing.get(); b && b->showing()) return;
  if (!showing_) show(step_);
  if (engine::Text* t = text.get()) {
    // Built again each frame, so changing device or key binding in the middle of a step corrects
    // the text.
    std::string want = instruction(step_);
    if (t->text() != want) t->setText(want);
  }
  engine::Input& input = engine::Input::of(engine());
  // Unscaled, so half a second of steering stays half a second whatever the game's time scale is.
  const double dt = engine().unscaledDeltaTime();
  switch (step_) {
    case Step::Move:
      // Time adds up over separate pushes and is not cleared on release: 0.3 and then 0.2 seconds
      // are enough.
      if (moving(input)) held_ += dt;
      if (held_ >= kHoldSeconds) show(Step::Look);
      break;
    case Step::Look: {
      engine::TouchField* field = look.get();
      // Looking counts from a drag on the touch field or from either analog axis, so one test
      // serves all devices.
      const bool looking = (field && field->drag().length() > 0.5f) ||
                           std::abs(input.axis("Analog X")) > 0.2f ||
                           std::abs(input.axis("Analog Y")) > 0.2f;
      if (looking) held_ += dt;
      if (held_ >= kHoldSeconds) show(Step::Sprint);
      break;
    }
    case Step::Sprint:
      if (moving(input) && input.button("Sprint")) held_ += dt;
      if (held_ >= kHoldSeconds) show(Step::Attack);
      break;
    case Step::Attack:
      if (input.buttonDown("Attack")) {
        show(Step::Done);
        // Stored at the press and not after the closing message, so leaving the level meanwhile
        // does not bring the teaching back.
        engine().services().hostSettings().setBool(kDoneSetting, true);
        readyAt_ = engine().realTime();
      }
      break;
    case Step::Done:
      if (engine().realTime() - readyAt_ >= kReadySeconds) finish();
      break;
  }
}

void ControlsTutorial::Skip() {
  engine().services().hostSettings().setBool(kDoneSetting, true);
  finish();
}

void ControlsTutorial::finish() {
  active_ = false;
  showing_ = false;
  engine::setShown(panel, false);
}

}  // namespace savanna

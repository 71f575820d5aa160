/*
 * Works out each frame, from the last input kind and the host settings, whether the touch controls
 * are visible and what their captions say. onCreate makes sure that each control has a group to
 * fade; fit, called from there and from onFrame, does the rest.
 */
#include "level/ControlsFit.h"

#include "menus/SettingsScreen.h"
#include "platform/core/Engine.h"
#include "platform/core/HostSettings.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiGroup.h"

namespace savanna {

void ControlsFit::onCreate() {
  for (const Control& c : controls) {
    engine::Object* o = c.object.get();
    if (o && !o->getComponent<engine::UiGroup>()) o->addComponent<engine::UiGroup>();
  }
  fit();
}

bool ControlsFit::touchControlsShown() const {
  engine::Services& services = engine().services();
  const std::string mode = services.hostSettings().getString("touchControls", "auto");
  if (mode == "always") return true;
  if (mode == "never") return false;
  // Any setting other than the two above ends up here and behaves as "auto".
  return services.lastInput() == engine::InputKind::Touch;
}

void ControlsFit::onFrame() {
  fit();
}

void ControlsFit::fit() {
  engine::Services& services = engine().services();
  const engine::InputKind last = services.lastInput();
  const bool shown = touchControlsShown();
  for (const Control& c : controls) {
    engine::Object* o = c.object.get();
    if (!o) continue;
    if (auto* group = o->getComponent<engine::UiGroup>()) {
      // The control is faded and cut off from input but its object stays active, so its caption
      // goes on being fitted below.
      group->setAlpha(shown ? 1.0f : 0.0f);
      group->setInteractable(shown);
      group->setBlocksInput(shown);
    }
    engine::Text* caption = c.caption.get();
    if (!caption) continue;
    std::string hint;
    if ((last == engine::InputKind::Keyboard || last == engine::InputKind::Mouse) &&
        !c.keySetting.empty()) {
      std::string key = services.hostSettings().getString(c.keySetting);
      // An unbound key leaves the hint empty, and the caption is then the bare label.
      if (!key.empty()) hint = SettingsScreen::keyCaption(key);
    } else if (last == engine::InputKind::Gamepad) {
      hint = c.padButton;
    }
    const std::string text = hint.empty() ? c.label : c.label + "  " + hint;
    // This runs every frame, so the text is set only when it differs.
    if (caption->text() != text) caption->setText(text);
  }
  if (engine::Object* h = helpHint.get()) {
    const bool keyboard = last == engine::InputKind::Keyboard || last == engine::InputKind::Mouse;
    if (h->activeSelf() != keyboard) h->setActive(keyboard);
  }
}

}  // namespace savanna

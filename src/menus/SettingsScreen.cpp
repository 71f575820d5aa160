/*
 * Binds three lists of rows (bars, choices and keys) to host settings by name. The handlers write
 * a setting and then call Refresh, which reads them all back into the sliders and captions, so the
 * screen keeps no copy that could drift. The one piece of state is listening_, the index of the
 * key row waiting for a press, or -1. ListenForKey sets it, and onFrame, CancelListening and
 * onDisable clear it.
 */
#include "menus/SettingsScreen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/HostSettings.h"
#include "platform/input/Input.h"
#include "platform/input/Key.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace savanna {

namespace {

// A size setting is the window's width and height, both published.
constexpr std::string_view kSize = "size";

// Gives the setting in the form used by `c.words`, so NextChoice and Refresh can look it up the
// same way. The empty test must stay ahead of the last line, because front() on an empty vector is
// undefined.
std::string currentWord(const engine::HostSettings& s, const SettingsScreen::Choice& c) {
  if (c.setting == kSize)
    return std::to_string(s.getInt("width", 1280)) + "x" + std::to_string(s.getInt("height", 720));
  if (c.words.empty()) return s.getBool(c.setting) ? "1" : "0";
  return s.getString(c.setting, c.words.front());
}

}  // namespace

void SettingsScreen::onEnable() {
  Refresh();
}

// Without this a wait left open would survive hiding the screen and take the first key pressed
// after it returns. The prompt is redrawn by onEnable.
void SettingsScreen::onDisable() {
  listening_ = -1;
}

// Steps from the stored value, not from the slider's position, and leaves rounding and limits to
// SetBar.
void SettingsScreen::StepBar(size_t index, int direction) {
  if (index >= bars.size()) return;
  const Bar& b = bars[index];
  SetBar(index, engine().services().hostSettings().getFloat(b.setting, b.fallback) +
                    static_cast<float>(direction) * b.step);
}

// `step` must not be zero, because the value is divided by it.
void SettingsScreen::SetBar(size_t index, float value) {
  if (index >= bars.size()) return;
  const Bar& b = bars[index];
  // Whole steps, so that ten steps up and ten down come back to where they began.
  const float v = std::round(value / b.step) * b.step;
  // The clamp follows the rounding so that the limits win: with step 0.1 and high 1, a step up
  // from 1.0 asks for 1.1 and stores 1.0.
  engine().services().hostSettings().setFloat(b.setting, std::clamp(v, b.low, b.high));
  Refresh();
}

void SettingsScreen::NextChoice(size_t index) {
  if (index >= choices.size()) return;
  const Choice& c = choices[index];
  engine::HostSettings& s = engine().services().hostSettings();
  if (c.words.empty()) {
    s.setBool(c.setting, !s.getBool(c.setting));
    Refresh();
    return;
  }
  const std::string now = currentWord(s, c);
  auto at = std::find(c.words.begin(), c.words.end(), now);
  // The last word wraps to the first, and so does a stored value that is not in the list. The end
  // test comes first because at + 1 must not be formed from end().
  const std::string& next =
      at == c.words.end() || at + 1 == c.words.end() ? c.words.front() : *(at + 1);
  if (c.setting == kSize) {
    int w = 0, h = 0;
    // A word that does not parse as two numbers leaves both width and height as they were.
    if (std::sscanf(next.c_str(), "%dx%d", &w, &h) == 2) {
      s.setInt("width", w);
      s.setInt("height", h);
    }
  } else {
    s.setString(c.setting, next);
  }
  Refresh();
}

void SettingsScreen::ListenForKey(size_t index) {
  if (index >= keys.size()) return;
  listening_ = static_cast<int>(index);
  Refresh();
}

void SettingsScreen::CancelListening() {
  listening_ = -1;
  Refresh();
}

void SettingsScreen::onFrame() {
  if (listening_ < 0) return;
  engine::Input& input = engine::Input::of(engine());
  // Keys are tried in enum order and the first one down is taken, so two keys pressed in the same
  // frame give one binding.
  for (int k = 0; k < static_cast<int>(engine::kKeyCount); ++k) {
    const auto key = static_cast<engine::Key>(k);
    if (!input.keyDown(key)) continue;
    if (key == engine::Key::Escape) {
      CancelListening();
      return;
    }
    engine::HostSettings& s = engine().services().hostSettings();
    const KeyRow& row = keys[static_cast<size_t>(listening_)];
    const std::string chosen(engine::keyName(key));
    // Read before anything is written, because the loop hands it on. With Jump on Space and
    // another action on C, choosing C for Jump leaves that other action on Space.
    const std::string old = s.getString(row.setting);
    // One key, one action: the action that had the chosen key takes the old one.
    for (const KeyRow& other : keys) {
      if (other.setting != row.setting && s.getString(other.setting) == chosen && !old.empty())
        s.setString(other.setting, old);
    }
    s.setString(row.setting, chosen);
    listening_ = -1;
    Refresh();
    return;
  }
}

void SettingsScreen::Refresh() {
  const engine::HostSettings& s = engine().services().hostSettings();
  for (const Bar& b : bars) {
    const float v = s.getFloat(b.setting, b.fallback);
    if (engine::Slider* slider = b.slider.get()) {
      slider->setMinValue(b.low);
      slider->setMaxValue(b.high);
      // Set without notifying, so that a redraw is not mistaken for a drag.
      slider->setValueWithoutNotify(v);
    }
    if (engine::Text* t = b.value.get()) {
      char text[16];
      // A bar that tops out at 1 or below reads as a percentage. Rounding makes 0.699 show as 70%,
      // where a plain cast would give 69%.
      if (b.high <= 1.0f)
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::lround(v * 100)));
      else
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
      t->setText(text);
    }
  }
  for (const Choice& c : choices) {
    engine::Text* t = c.value.get();
    if (!t) continue;
    const std::string now = currentWord(s, c);
    if (c.words.empty()) {
      // For a bool, shown[0] is the off caption and shown[1] the on caption; a missing one falls
      // back to OFF or ON.
      t->setText(now == "1" ? (c.shown.size() > 1 ? c.shown[1] : "ON")
                            : (c.shown.empty() ? "OFF" : c.shown[0]));
      continue;
    }
    auto at = std::find(c.words.begin(), c.words.end(), now);
    // For a value not in the list this equals words.size(), which lies past a `shown` of the same
    // length, so the raw value is displayed.
    const size_t i = static_cast<size_t>(at - c.words.begin());
    t->setText(i < c.shown.size() ? c.shown[i] : now);
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    if (engine::Text* t = keys[i].value.get())
      t->setText(static_cast<int>(i) == listening_ ? "..."
                                                   : keyCaption(s.getString(keys[i].setting)));
  }
  if (engine::Text* p = prompt.get()) p->setText(listening_ >= 0 ? std::string(kPrompt) : "");
}

std::string SettingsScreen::keyCaption(std::string_view keyName) {
  std::string name(keyName);
  for (std::string_view side : {"Left", "Right"}) {
    // "Left" and "Right" alone are arrows; "LeftShift" is a shift.
    if (name.size() > side.size() && name.starts_with(side)) name = name.substr(side.size());
  }
  // Runs after the side is stripped, so "LeftControl" becomes "Control", then "Ctrl", and finally
  // "CTRL".
  if (name == "Control") name = "Ctrl";
  // The digit test keeps a name such as "NumLock" whole, and the length test makes name[3] a real
  // character.
  if (name.size() > 3 && name.starts_with("Num") &&
      std::isdigit(static_cast<unsigned char>(name[3])))
    name = name.substr(3);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  return name;
}

}  // namespace savanna

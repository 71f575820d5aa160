/*
 * Publishes the settings to the engine's host store, then listens there: an accepted change goes
 * through key binding, hook and save in that order, a refused one is overwritten from the
 * settings. Engine and settings are held by reference, so both must outlive the link.
 */
#include "app/desktop/SettingsLink.h"

#include "platform/core/Engine.h"
#include "platform/core/HostSettings.h"
#include "platform/core/Log.h"
#include "platform/kits/TouchJoystickKit.h"

namespace savanna::desktop {

SettingsLink::SettingsLink(engine::Engine& engine, DesktopSettings& settings,
                           std::optional<std::filesystem::path> file)
    : engine_(engine), settings_(settings), file_(std::move(file)) {
  engine::HostSettings& host = engine_.services().hostSettings();
  publishSettings(settings_, host);
  subscription_ = host.subscribe([this](const std::string& name) { changed(name); });
}

// The subscribed callback captures `this`, so it must not outlast the link.
SettingsLink::~SettingsLink() {
  engine_.services().hostSettings().unsubscribe(subscription_);
}

void SettingsLink::applyKeys() {
  std::string warning;
  if (!applyKeyBindings(settings_, engine::TouchJoystickKit::of(engine_), warning))
    engine::Log::warning(warning);
}

void SettingsLink::republish() {
  publishSettings(settings_, engine_.services().hostSettings());
}

bool SettingsLink::save() {
  // Without a file nothing is logged; the settings last only for this run.
  if (!file_) return false;
  std::string error;
  if (saveSettings(*file_, settings_, error)) return true;
  engine::Log::warning(error);
  return false;
}

void SettingsLink::changed(const std::string& name) {
  if (reverting_) return;
  std::string error;
  if (!absorbSetting(engine_.services().hostSettings(), name, settings_, error)) {
    engine::Log::warning("setting refused: " + error);
    // Makes changed() ignore any notice that the set() below raises.
    reverting_ = true;
    // A scratch store gives the kept value in its published form, so only `name` is put back; a
    // name the settings don't publish is left alone.
    engine::HostSettings kept;
    publishSettings(settings_, kept);
    if (const engine::HostSettings::Value* v = kept.value(name))
      engine_.services().hostSettings().set(name, *v);
    reverting_ = false;
    return;
  }
  if (name.starts_with("key.")) applyKeys();
  if (onApplied) onApplied(name);
  save();
}

}  // namespace savanna::desktop

// The templates every scene shares: the plugin managers (every persistent
// manager, made once by the consent gate), the popup dialog (under a canvas,
// or with its own), and the house-ad banner.
#pragma once

#include <string_view>

#include "platform/audio/AudioClip.h"
#include "scenes/Content.h"

namespace engine {
class Engine;
}

namespace savanna::scenes {

// Resource paths.
inline constexpr std::string_view kPluginManagers = "PluginManagers";
inline constexpr std::string_view kPopUp = "PrefabUI/GenericPopUp";
inline constexpr std::string_view kPopUpWithCanvas = "PrefabUI/GenericPopUpWithCanvas";
inline constexpr std::string_view kHouseAd = "PrefabUI/HouseAdBanner";

void registerCommonTemplates(engine::Engine& e, const content::Content& content);

// The game's synthesised sounds by name ("click", "typing", "hit", "gunshot",
// "growl", "menuMusic", "levelMusic"); the desktop host attaches their samples.
[[nodiscard]] engine::AudioClipRef sound(std::string_view name);
// The call of a creature kind ("call_zebra"): heard when it is alarmed, charges or is hit.
[[nodiscard]] engine::AudioClipRef creatureCall(int kind);

}  // namespace savanna::scenes

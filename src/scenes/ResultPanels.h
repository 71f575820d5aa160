// The in-level panels built from templates: "PrefabUI/PausePanel",
// "PrefabUI/MissionFailed" and "PrefabUI/MissionCompleted", each a result
// panel (BaseUI) laid out for the in-level canvas.
#pragma once

namespace engine {
class Engine;
}

namespace savanna::scenes {

void registerResultPanels(engine::Engine& e);

}  // namespace savanna::scenes

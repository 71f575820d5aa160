// The in-level panels built from templates: "PrefabUI/PausePanel",
// "PrefabUI/MissionFailed" and "PrefabUI/MissionCompleted", each a result
// panel (BaseUI) laid out for the in-level canvas.
#pragma once

#include "scenes/Content.h"
#include "scenes/UiBuilder.h"

namespace engine {
class Engine;
}

namespace savanna::scenes {

// A result dialog's reason line and advice (FailureAdvice): on a failure, what
// ended the level and, after three losses in a row, the store's next character;
// on a completion, nothing shown, and the run of losses ends.
void addResultAdvice(engine::Object* dialog, const content::Content& content, bool completed,
                     const ui::Place& reasonAt, const ui::Place& adviceAt);
// `content` gives the failure dialog the store's characters for its advice.
void registerResultPanels(engine::Engine& e, const content::Content& content);

}  // namespace savanna::scenes

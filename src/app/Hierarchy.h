// The automation view of the scene: objects addressed by paths of names from
// the scene root ("Canvas/Menu/Play", "Row[2]/Buy" for the second sibling of
// that name), buttons found by label or by the operation they call, and the
// active hierarchy as JSON.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class Engine;
class Object;
}  // namespace engine

namespace savanna::app {

// The object at `path`, active or not, or nullptr. A segment "Name" or
// "Name[1]" is the first sibling of that name, "Name[2]" the second.
[[nodiscard]] engine::Object* findByPath(engine::Engine& engine, std::string_view path);
// The path findByPath resolves back to `object`.
[[nodiscard]] std::string pathOf(const engine::Object& object);

// The label a button reads: the text on its object or, failing that, the first
// text below it ("" when none).
[[nodiscard]] std::string labelOf(const engine::Button& button);
// Every button on an active object, in hierarchy order (roots in creation
// order, then depth-first).
[[nodiscard]] std::vector<engine::Button*> activeButtons(engine::Engine& engine);
// True when `button` is bound to `operation` (as the dump spells it).
[[nodiscard]] bool boundTo(const engine::Button& button, std::string_view operation);
// The first active, clickable button bound to `operation`, or nullptr;
// `sawUnclickable` tells whether a matching button exists but cannot be clicked.
[[nodiscard]] engine::Button* clickableBoundTo(engine::Engine& engine, std::string_view operation,
                                               bool* sawUnclickable = nullptr);

// The active hierarchy below `root` (every active root when null): name, path,
// texts, image fills, interactable flags and each button's operations.
[[nodiscard]] nlohmann::json dump(engine::Engine& engine, engine::Object* root);

}  // namespace savanna::app

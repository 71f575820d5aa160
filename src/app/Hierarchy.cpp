/*
 * Turns slash-separated paths into objects and objects back into paths, and walks the object tree
 * to collect buttons or write it as JSON. Lookup and path writing must number siblings alike: both
 * count only those of the same name that are not doomed. Path lookup accepts inactive objects,
 * while the button list and the dump descend through active ones only. Nothing is cached, so each
 * call reads the tree afresh.
 */
#include "app/Hierarchy.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/ValueControl.h"

namespace savanna::app {

namespace {

struct Segment {
  std::string_view name;
  int index = 1;  // 1-based among siblings of that name
  bool valid = true;
};

// A suffix counts as an index only when a number fills the brackets and a name stands before them:
// "Row[2]" gives "Row" and 2, while "[2]" and "Row[x]" stay plain names. "Row[0]" parses but is
// marked invalid, so pick finds nothing for it.
Segment parseSegment(std::string_view s) {
  Segment seg{s};
  if (s.size() >= 3 && s.back() == ']') {
    size_t open = s.rfind('[');
    if (open != std::string_view::npos && open > 0) {
      std::string_view digits = s.substr(open + 1, s.size() - open - 2);
      int n = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      if (ec == std::errc() && p == digits.data() + digits.size() && !digits.empty()) {
        seg.name = s.substr(0, open);
        seg.index = n;
        seg.valid = n >= 1;
      }
    }
  }
  return seg;
}

engine::Object* pick(const std::vector<engine::Object*>& candidates, const Segment& seg) {
  if (!seg.valid) return nullptr;
  int seen = 0;
  for (engine::Object* o : candidates) {
    if (!o || o->isDoomed() || o->name() != seg.name) continue;
    if (++seen == seg.index) return o;
  }
  return nullptr;
}

// 1-based position of `o` among the siblings that share its name, and how many share it.
std::pair<int, int> siblingRank(const engine::Object& o) {
  // Roots have no parent, so the engine's root list stands in for their siblings.
  std::vector<engine::Object*> siblings =
      o.parent() ? o.parent()->children() : o.engine().rootObjects();
  int rank = 0, count = 0;
  for (engine::Object* s : siblings) {
    if (!s || s->isDoomed() || s->name() != o.name()) continue;
    ++count;
    // The rank is the running count when the object itself is met; it stays 0 for a doomed object,
    // which the loop skips.
    if (s == &o) rank = count;
  }
  return {rank, count};
}

// The node is appended last, after the recursion has filled an array of its own, so an object
// without active children carries no "children" key.
void dumpInto(engine::Object& o, nlohmann::json& out) {
  nlohmann::json node;
  node["name"] = o.name();
  node["path"] = pathOf(o);
  if (auto* t = o.getComponent<engine::Text>()) node["text"] = t->text();
  if (auto* img = o.getComponent<engine::Image>()) {
    if (img->type() == engine::ImageType::Filled) node["fill"] = img->fillAmount();
  }
  if (auto* b = o.getComponent<engine::Button>()) {
    node["button"] = {{"interactable", b->isClickable()}, {"operations", b->handlerNames()}};
  }
  if (auto* v = o.getComponent<engine::ValueControl>()) node["value"] = v->value();
  nlohmann::json children = nlohmann::json::array();
  for (engine::Object* c : o.children()) {
    if (c && c->activeInHierarchy() && !c->isDoomed()) dumpInto(*c, children);
  }
  if (!children.empty()) node["children"] = std::move(children);
  out.push_back(std::move(node));
}

void collectButtons(engine::Object& o, std::vector<engine::Button*>& out) {
  if (!o.activeInHierarchy() || o.isDoomed()) return;
  for (engine::Button* b : o.getComponents<engine::Button>()) out.push_back(b);
  for (engine::Object* c : o.children()) {
    if (c) collectButtons(*c, out);
  }
}

}  // namespace

engine::Object* findByPath(engine::Engine& engine, std::string_view path) {
  if (path.empty()) return nullptr;
  std::vector<engine::Object*> level = engine.rootObjects();
  engine::Object* current = nullptr;
  size_t start = 0;
  // The bound is inclusive so that a trailing slash still yields a segment: for "Menu/" start
  // becomes 5, the size of the path, and the lookup goes on to a child with an empty name instead
  // of accepting "Menu".
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    current = pick(level, parseSegment(part));
    if (!current) return nullptr;
    if (slash == std::string_view::npos) break;
    level = current->children();
    start = slash + 1;
  }
  return current;
}

std::string pathOf(const engine::Object& object) {
  std::string segment = object.name();
  auto [rank, count] = siblingRank(object);
  // The first sibling keeps its bare name, so three rows read "Row", "Row[2]" and "Row[3]".
  if (count > 1 && rank > 1) segment += "[" + std::to_string(rank) + "]";
  if (!object.parent()) return segment;
  return pathOf(*object.parent()) + "/" + segment;
}

std::string labelOf(const engine::Button& button) {
  engine::Object& o = button.object();
  if (auto* t = o.getComponent<engine::Text>()) return t->text();
  if (auto* t = o.getComponentInChildren<engine::Text>(true)) return t->text();
  return {};
}

std::vector<engine::Button*> activeButtons(engine::Engine& engine) {
  std::vector<engine::Button*> out;
  for (engine::Object* r : engine.rootObjects()) {
    if (r) collectButtons(*r, out);
  }
  return out;
}

bool boundTo(const engine::Button& button, std::string_view operation) {
  for (const auto& n : button.handlerNames())
    if (n == operation) return true;
  return false;
}

engine::Button* clickableBoundTo(engine::Engine& engine, std::string_view operation,
                                 bool* sawUnclickable) {
  for (engine::Button* b : activeButtons(engine)) {
    if (!boundTo(*b, operation)) continue;
    if (b->isClickable()) return b;
    // The flag is only raised, never cleared, so a caller must start it at false. Matches after
    // the first clickable one are not looked at.
    if (sawUnclickable) *sawUnclickable = true;
  }
  return nullptr;
}

nlohmann::json dump(engine::Engine& engine, engine::Object* root) {
  nlohmann::json out = nlohmann::json::array();
  if (root) {
    if (root->activeInHierarchy()) dumpInto(*root, out);
    return out;
  }
  for (engine::Object* r : engine.rootObjects()) {
    if (r && r->activeInHierarchy() && !r->isDoomed()) dumpInto(*r, out);
  }
  return out;
}

}  // namespace savanna::app

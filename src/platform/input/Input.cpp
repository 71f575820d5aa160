/*
 * Collects raw input as it is fed and, once per frame in beginFrame, settles it into the state
 * that the readers return. Key, button and pointer setters touch only the raw side, so what they
 * feed mid-frame stays out of sight until the next settling; axes change at once. Keys and buttons
 * share the Switch edge logic, and currentStep decides whether a reader gets the frame's edges or
 * those of one physics step.
 */
#include "platform/input/Input.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace engine {

Input& Input::of(Engine& engine) {
  Input& input = engine.system<Input>();
  input.engine_ = &engine;
  return input;
}

// ---- Switches ------------------------------------------------------------------------------

void Input::Switch::feed(bool down) {
  // Edges are kept apart from the level, so a tap fed whole between two frames still reports both
  // a press and a release while frameHeld ends up false.
  if (down && !held) wentDown = true;
  if (!down && held) wentUp = true;
  held = down;
}

void Input::Switch::settle(uint64_t nextStep) {
  pressed = wentDown;
  released = wentUp;
  frameHeld = held;
  if (nextStep == 0) {
    pressStep = releaseStep = 0;  // paused: nothing is carried past the pause
  } else {
    // With 41 steps done, a press is tagged 42. Unfrozen frames that run no step leave the tag
    // alone, so step 42 still sees it later and step 43 does not.
    if (pressed) pressStep = nextStep;
    if (released) releaseStep = nextStep;
  }
  wentDown = wentUp = false;
}

uint64_t Input::currentStep() const {
  // 0 makes Switch::down and Switch::up fall back to the frame's own edges.
  return engine_ && engine_->inPhysicsStep() ? engine_->physicsStepCount() : 0;
}

// ---- Reading ----------------------------------------------------------------------------------

float Input::axis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

bool Input::button(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.frameHeld;
}

bool Input::buttonDown(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.down(currentStep());
}

bool Input::buttonUp(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.up(currentStep());
}

bool Input::key(Key k) const {
  return k < Key::Count && keys_[static_cast<size_t>(k)].frameHeld;
}
bool Input::keyDown(Key k) const {
  return k < Key::Count && keys_[static_cast<size_t>(k)].down(currentStep());
}
bool Input::keyUp(Key k) const {
  return k < Key::Count && keys_[static_cast<size_t>(k)].up(currentStep());
}

const Input::Pointer* Input::pointer(int id) const {
  for (const Pointer& p : pointers_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// ---- The cursor ---------------------------------------------------------------------------------

void Input::setCursorLock(CursorLock lock) {
  cursorLock_ = lock;
}

void Input::setCursorVisible(bool visible) {
  cursorVisible_ = visible;
}

// ---- Feeding
// ----------------------------------------------------------------------------------------

void Input::setAxis(std::string_view name, float value) {
  auto it = axes_.find(name);
  if (it == axes_.end()) {
    axes_.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
}

void Input::setButton(std::string_view name, bool held) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) {
    // Releasing a name that was never pressed must not create an entry.
    if (!held) return;
    it = buttons_.emplace(std::string(name), Switch{}).first;
  }
  it->second.feed(held);
}

void Input::setKey(Key k, bool held) {
  if (k < Key::Count) keys_[static_cast<size_t>(k)].feed(held);
}

void Input::setPointer(int id, Vec2 position, bool down) {
  RawPointer& p = rawPointers_[id];
  p.position = position;
  if (down && !p.held) p.wentDown = true;
  if (!down && p.held) p.wentUp = true;
  p.held = down;
}

void Input::addSource(std::shared_ptr<InputSource> source) {
  if (!source) return;
  if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) return;
  sources_.push_back(std::move(source));
}

void Input::removeSource(const InputSource* source) {
  std::erase_if(sources_, [&](const auto& s) { return s.get() == source; });
}

// ---- The frame
// --------------------------------------------------------------------------------------

void Input::feedStage(InputStage stage) {
  // By index: a source may add sources (they are fed too) or remove them.
  for (size_t i = 0; i < sources_.size(); ++i) {
    // The copied pointer keeps the source alive if it removes itself while feeding, and stays
    // valid if the list reallocates.
    std::shared_ptr<InputSource> s = sources_[i];
    if (s->stage() == stage) s->feed(*this);
  }
}

void Input::settlePointers() {
  std::vector<Pointer> next;
  next.reserve(rawPointers_.size());
  for (auto it = rawPointers_.begin(); it != rawPointers_.end();) {
    RawPointer& raw = it->second;
    Pointer p;
    p.id = it->first;
    p.position = raw.position;
    p.held = raw.held;
    p.pressed = raw.wentDown;
    p.released = raw.wentUp;
    // pointers_ still holds the last frame's list here, which is why it is replaced only at the
    // end. A fresh press keeps a zero delta instead of jumping from the old position.
    if (const Pointer* before = pointer(p.id); before && before->held && !p.pressed) {
      p.delta = p.position - before->position;
    }
    raw.wentDown = raw.wentUp = false;
    if (p.held || p.pressed || p.released) next.push_back(p);
    // An up pointer is dropped once its release has been copied out; one that was never down is
    // dropped unreported.
    if (!raw.held) {
      it = rawPointers_.erase(it);
    } else {
      ++it;
    }
  }
  // The map's iteration order is unspecified; sorting by id gives readers a stable one.
  std::sort(next.begin(), next.end(),
            [](const Pointer& a, const Pointer& b) { return a.id < b.id; });
  pointers_ = std::move(next);
}

void Input::beginFrame(Engine& engine) {
  engine_ = &engine;
  // A press settled now belongs to the next physics step to run, whichever
  // frame it falls in; while frozen, to none.
  const uint64_t nextStep = engine.timeScale() > 0.0 ? engine.physicsStepCount() + 1 : 0;
  // Keys and pointers settle between the stages so mappings read this frame's state; buttons
  // settle last so that what mappings press shows up in the same frame.
  feedStage(InputStage::Device);
  for (Switch& k : keys_) k.settle(nextStep);
  settlePointers();
  feedStage(InputStage::Mapping);
  for (auto& [name, b] : buttons_) b.settle(nextStep);
}

}  // namespace engine

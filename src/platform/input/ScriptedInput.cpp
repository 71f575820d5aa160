/*
 * Builds a queue of input steps through chainable calls and plays it into an Input. The builder
 * calls append through add, and feed takes steps off the front until it has consumed one wait or
 * emptied the queue. Steps added after playback has begun run behind those still queued.
 */
#include "platform/input/ScriptedInput.h"

#include <utility>

#include "platform/input/Input.h"

namespace engine {

ScriptedInput& ScriptedInput::add(Kind kind, std::string name, float value, bool down, Key key) {
  Step s;
  s.kind = kind;
  s.name = std::move(name);
  s.value = value;
  s.down = down;
  s.key = key;
  steps_.push_back(std::move(s));
  return *this;
}

ScriptedInput& ScriptedInput::axis(std::string name, float value) {
  return add(Kind::Axis, std::move(name), value);
}

ScriptedInput& ScriptedInput::press(std::string name) {
  return add(Kind::Button, std::move(name), 0.0f, true);
}

ScriptedInput& ScriptedInput::release(std::string name) {
  return add(Kind::Button, std::move(name), 0.0f, false);
}

ScriptedInput& ScriptedInput::tap(std::string name) {
  // Copied here, because release still needs the name.
  press(name);
  return release(std::move(name));
}

ScriptedInput& ScriptedInput::pressKey(Key key) {
  return add(Kind::Key, {}, 0.0f, true, key);
}

ScriptedInput& ScriptedInput::releaseKey(Key key) {
  return add(Kind::Key, {}, 0.0f, false, key);
}

ScriptedInput& ScriptedInput::tapKey(Key key) {
  pressKey(key);
  return releaseKey(key);
}

ScriptedInput& ScriptedInput::pointer(int id, Vec2 position, bool down) {
  add(Kind::Pointer, {}, 0.0f, down);
  // Fills the fields add has no parameters for, in the step it has just put at the back.
  steps_.back().id = id;
  steps_.back().position = position;
  return *this;
}

ScriptedInput& ScriptedInput::wait(int frames) {
  // wait(30) queues 30 steps, each ending one feed; zero or a negative count queues nothing.
  for (int i = 0; i < frames; ++i) add(Kind::Wait);
  return *this;
}

void ScriptedInput::feed(Input& input) {
  while (!steps_.empty()) {
    Step s = std::move(steps_.front());
    steps_.pop_front();
    switch (s.kind) {
      case Kind::Wait:
        // The wait is already popped, so the next feed resumes with the step behind it.
        return;
      case Kind::Axis:
        input.setAxis(s.name, s.value);
        break;
      case Kind::Button:
        input.setButton(s.name, s.down);
        break;
      case Kind::Key:
        input.setKey(s.key, s.down);
        break;
      case Kind::Pointer:
        input.setPointer(s.id, s.position, s.down);
        break;
    }
  }
}

}  // namespace engine

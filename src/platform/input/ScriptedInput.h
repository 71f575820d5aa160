// A timeline of input for tests and demos: steps are fed at the start of the
// coming frames, in order, and each frame takes the steps up to the next wait.
//
//   auto script = std::make_shared<ScriptedInput>();
//   script->axis("Vertical", 1).wait(30).tap("Jump").wait(10).axis("Vertical", 0);
//   Input::of(engine).addSource(script);
#pragma once

#include <deque>
#include <string>

#include "platform/core/Math.h"
#include "platform/input/InputSource.h"
#include "platform/input/Key.h"

namespace engine {

class ScriptedInput : public InputSource {
 public:
  // Sets a virtual axis.
  ScriptedInput& axis(std::string name, float value);
  // Holds / releases a virtual button.
  ScriptedInput& press(std::string name);
  ScriptedInput& release(std::string name);
  // Presses and releases a button within one frame (pressed and released that frame).
  ScriptedInput& tap(std::string name);
  // The same for keys.
  ScriptedInput& pressKey(Key key);
  ScriptedInput& releaseKey(Key key);
  ScriptedInput& tapKey(Key key);
  // Moves a pointer (down or up).
  ScriptedInput& pointer(int id, Vec2 position, bool down);
  // Lets `frames` frames start before the next steps.
  ScriptedInput& wait(int frames = 1);

  // True once every step has been fed.
  [[nodiscard]] bool done() const { return steps_.empty(); }
  void feed(Input& input) override;

 private:
  enum class Kind { Axis, Button, Key, Pointer, Wait };
  struct Step {
    Kind kind = Kind::Wait;
    std::string name;
    float value = 0.0f;
    bool down = false;
    Key key = Key::A;
    int id = 0;
    Vec2 position;
  };

  ScriptedInput& add(Kind kind, std::string name = {}, float value = 0.0f, bool down = false,
                     Key key = Key::A);

  std::deque<Step> steps_;
};

}  // namespace engine

// Something that feeds the input system at the start of every frame: the
// desktop host's devices, a scripted timeline in tests, the touch-joystick kit.
#pragma once

namespace engine {

class Input;

// When in the input phase a source is fed. Devices report keys, pointers and
// raw buttons; mappings (the joystick kit) then turn those, already settled
// for the frame, into virtual axes and buttons.
enum class InputStage { Device, Mapping };

class InputSource {
 public:
  virtual ~InputSource() = default;
  // The stage this source is fed in.
  [[nodiscard]] virtual InputStage stage() const { return InputStage::Device; }
  // Writes this frame's state into `input` (setAxis, setButton, setKey, setPointer...).
  virtual void feed(Input& input) = 0;
};

}  // namespace engine

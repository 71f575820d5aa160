// The player's footfalls: one soft knock per stride while the character is on
// the ground and moving, closer together and louder from a walk to a run to a
// sprint, and deeper for a heavy animal. Reads only the character's own
// movement; plays on the character's audio source.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/core/Script.h"

namespace savanna {

class Footsteps : public engine::Script {
 public:
  engine::AudioClipRef step;  // the footfall clip
  float walkStride = 1.1f;    // metres between footfalls at a walk
  float runStride = 1.7f;     // ... at a run (above runSpeed)
  float sprintStride = 2.4f;  // ... at a sprint (above sprintSpeed)
  float runSpeed = 3.0f;      // metres per second
  float sprintSpeed = 5.5f;
  float volume = 0.35f;  // of a footfall at a walk; a run and a sprint are louder

  // Footfalls played so far (for tests and the driver).
  [[nodiscard]] int footfalls() const { return footfalls_; }

 protected:
  void onEnable() override;
  // The body moves in physics steps: strides are measured there.
  void onPhysicsStep() override;

 private:
  engine::Vec3 last_;
  float travelled_ = 0;
  int footfalls_ = 0;
  bool placed_ = false;
};

}  // namespace savanna

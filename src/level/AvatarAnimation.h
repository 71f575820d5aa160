// What the avatar animation scripts share: every rendered frame after
// movement, turn the joystick's two virtual axes and the character
// controller's grounded answer into a named clip, cross-fading to it. Each
// avatar names its own clips; a rule it does not have is left out.
//
// Rules, in order (when several hold, the last one wins):
//   walk      grounded, 0 < V < 0.75
//   run       grounded, V ≠ 0 and V > 0.75
//   idle      grounded, V = 0 and H = 0
//   airborne  not grounded                      (some avatars)
//   right     grounded, V = 0 and H > 0
//   left      grounded, V = 0 and H < 0
//   back      grounded, V < 0 and H = 0
//   high      the clip object's height is within (1.02, 2.9), grounded or not
//             (some avatars; writes "Grounded false" to the debug log)
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {
class Animation;
class CharacterController;
}  // namespace engine

namespace savanna {

class AvatarAnimation : public engine::Script {
 public:
  // Clip names per rule; nullptr for a rule the avatar does not have.
  struct Clips {
    const char* walk;
    const char* run;
    const char* idle;
    const char* airborne;
    const char* turnRight;
    const char* turnLeft;
    const char* back;
    const char* high;
  };
  // The cross-fade time of every rule, seconds.
  static constexpr double kCrossFade = 0.3;

  // Found on the first frame on this object or below it.
  engine::Ref<engine::CharacterController> cc;
  engine::Ref<engine::Animation> anim;

 protected:
  explicit AvatarAnimation(const Clips& clips) : clips_(clips) {}
  void onFirstFrame() override;
  void onLateFrame() override;

 private:
  void play(const char* clip);

  Clips clips_;
};

}  // namespace savanna

// The headless mixer: accepts every call and makes no sound.
#pragma once

#include "platform/audio/AudioMixer.h"

namespace engine {

class NullMixer final : public AudioMixer {
 public:
  // Ignored.
  void startVoice(VoiceId, const AudioClip&, float, bool, float) override {}
  // Ignored.
  void stopVoice(VoiceId) override {}
  // Ignored.
  void setVoiceVolume(VoiceId, float) override {}
  // Ignored.
  void setMasterVolume(float) override {}
};

}  // namespace engine

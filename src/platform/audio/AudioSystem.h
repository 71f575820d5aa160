// The engine's audio: holds the mixer the host provides (a NullMixer until
// then), hands out voice ids and keeps the listener volume. Sources reach it
// through engine().system<AudioSystem>(). Audio follows real time, so it is not
// frozen by time scale 0.
#pragma once

#include <memory>

#include "platform/audio/AudioMixer.h"
#include "platform/core/EngineSystem.h"

namespace engine {

class AudioSystem : public EngineSystem {
 public:
  AudioSystem();
  ~AudioSystem() override;

  // Replaces the mixer (nullptr: back to a NullMixer) and gives it the listener volume.
  // Voices started on the previous mixer are not carried over.
  void setMixer(std::unique_ptr<AudioMixer> mixer);
  // The mixer in use (never null).
  [[nodiscard]] AudioMixer& mixer() { return *mixer_; }

  // The listener's volume over every voice, clamped to 0..1 (default 1).
  [[nodiscard]] float listenerVolume() const { return listenerVolume_; }
  void setListenerVolume(float volume);

  // Starts a voice on the mixer and returns its new id (called by sources).
  VoiceId startVoice(const AudioClip& clip, float volume, bool loop, float pitch);
  // Stops a voice; 0 is ignored (called by sources).
  void stopVoice(VoiceId voice);
  // Changes a voice's volume; 0 is ignored (called by sources).
  void setVoiceVolume(VoiceId voice, float volume);

 private:
  std::unique_ptr<AudioMixer> mixer_;
  float listenerVolume_ = 1.0f;
  VoiceId nextVoice_ = 1;
};

}  // namespace engine

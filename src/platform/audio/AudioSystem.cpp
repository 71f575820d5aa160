#include "platform/audio/AudioSystem.h"

#include "platform/audio/NullMixer.h"
#include "platform/core/Math.h"

namespace engine {

AudioSystem::AudioSystem() : mixer_(std::make_unique<NullMixer>()) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::setMixer(std::unique_ptr<AudioMixer> mixer) {
  mixer_ = mixer ? std::move(mixer) : std::make_unique<NullMixer>();
  mixer_->setMasterVolume(listenerVolume_);
}

void AudioSystem::setListenerVolume(float volume) {
  listenerVolume_ = clamp01(volume);
  mixer_->setMasterVolume(listenerVolume_);
}

VoiceId AudioSystem::startVoice(const AudioClip& clip, float volume, bool loop, float pitch) {
  const VoiceId id = nextVoice_++;
  mixer_->startVoice(id, clip, volume, loop, pitch);
  return id;
}

void AudioSystem::stopVoice(VoiceId voice) {
  if (voice != 0) mixer_->stopVoice(voice);
}

void AudioSystem::setVoiceVolume(VoiceId voice, float volume) {
  if (voice != 0) mixer_->setVoiceVolume(voice, volume);
}

}  // namespace engine

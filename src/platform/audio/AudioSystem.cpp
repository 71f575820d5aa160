/*
 * Starts, stops and places voices on whichever mixer is set, under ids counted up from 1, with 0
 * meaning no voice. A placed voice also gets an entry in a list that pairs it with its emitter.
 * Placing sends its gain, pan and muffle at once; each render then drops the entries whose time is
 * up and sends the rest again from the latest positions of emitter and listener.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/NullMixer.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

AudioSystem::AudioSystem() : mixer_(std::make_unique<NullMixer>()) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::setMixer(std::unique_ptr<AudioMixer> mixer) {
  mixer_ = mixer ? std::move(mixer) : std::make_unique<NullMixer>();
  // The entries belong to voices the new mixer never started, so render must not send it their
  // placements.
  placed_.clear();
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
  if (voice == 0) return;
  mixer_->stopVoice(voice);
  std::erase_if(placed_, [voice](const Placed& p) { return p.voice == voice; });
}

void AudioSystem::placeVoice(Engine& engine, VoiceId voice, const Ref<Object>& emitter,
                             float minDistance, float maxDistance, bool loop, double endsAt) {
  if (voice == 0) return;
  Placed p;
  p.voice = voice;
  p.emitter = emitter;
  // If the emitter is already gone, lastPosition keeps its default.
  if (const Object* o = emitter.get()) p.lastPosition = o->transform().position();
  p.minDistance = minDistance;
  p.maxDistance = maxDistance;
  p.loop = loop;
  p.endsAt = endsAt;
  refreshListener(engine);
  send(p);
  placed_.push_back(std::move(p));
}

void AudioSystem::send(const Placed& p) {
  const SpatialParams s = spatialize(listener_, p.lastPosition, p.minDistance, p.maxDistance);
  mixer_->setVoiceSpatial(p.voice, s.gain, s.pan, s.muffle);
}

void AudioSystem::refreshListener(Engine& engine) {
  // A fixed listener wins over the camera; with neither, listener_ keeps its last pose.
  if (fixedListener_) {
    listener_ = *fixedListener_;
  } else if (Camera* camera = Camera::main(engine)) {
    const Transform& t = camera->object().transform();
    listener_ = {t.position(), t.right()};
  }
}

void AudioSystem::render(Engine& engine) {
  if (placed_.empty()) return;  // nothing to place: no camera lookup in a silent frame
  refreshListener(engine);
  const double now = engine.realTime();
  // A looping voice ignores endsAt and stays listed until stopVoice or setMixer removes it.
  std::erase_if(placed_, [now](const Placed& p) { return !p.loop && now >= p.endsAt; });
  for (Placed& p : placed_) {
    if (const Object* o = p.emitter.get()) p.lastPosition = o->transform().position();
    send(p);
  }
}

void AudioSystem::setVoiceVolume(VoiceId voice, float volume) {
  if (voice != 0) mixer_->setVoiceVolume(voice, volume);
}

}  // namespace engine

// The engine's audio: holds the mixer the host provides (a NullMixer until
// then), hands out voice ids and keeps the listener volume. Sources reach it
// through engine().system<AudioSystem>(). Audio follows real time, so it is not
// frozen by time scale 0.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/Spatial.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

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
  // Makes a started voice positional: from now on it is heard from `emitter`
  // (or from where the emitter was last seen, once it is gone) until it stops or,
  // unless it loops, until `endsAt` (real time). Its first placement is sent at
  // once, so the mixer never plays it unplaced (called by sources).
  void placeVoice(Engine& engine, VoiceId voice, const Ref<Object>& emitter, float minDistance,
                  float maxDistance, bool loop, double endsAt);
  // Where positional voices are heard from: the main camera each frame, unless a
  // listener was set by hand (tests, hosts without a camera).
  void setListener(std::optional<Listener> listener) { fixedListener_ = listener; }
  [[nodiscard]] const Listener& listener() const { return listener_; }
  // Positional voices still sounding.
  [[nodiscard]] size_t placedVoices() const { return placed_.size(); }

  // After the frame's movement: every positional voice follows its emitter and the
  // listener.
  void render(Engine& engine) override;

 private:
  std::unique_ptr<AudioMixer> mixer_;
  float listenerVolume_ = 1.0f;
  VoiceId nextVoice_ = 1;
  struct Placed {
    VoiceId voice = 0;
    Ref<Object> emitter;
    Vec3 lastPosition;
    float minDistance = 1, maxDistance = 100;
    bool loop = false;
    double endsAt = 0;
  };
  void send(const Placed& p);
  void refreshListener(Engine& engine);
  std::vector<Placed> placed_;
  std::optional<Listener> fixedListener_;
  Listener listener_;
};

}  // namespace engine

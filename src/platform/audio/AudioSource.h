// A sound emitter on an object: one main voice (play/stop/isPlaying) plus any
// number of overlapping one-shots. Playing follows real time, so sounds carry on
// at time scale 0. Every play and one-shot is added to the engine's event record
// ("sound.play" / "sound.oneshot": subject the clip name, detail the object's
// path, value the volume), which is how tests and the automation driver hear.
//
// A spatial source is heard from where its object is, as the main camera hears
// it (see Spatial.h for the law); a plain one (the default: music, clicks) plays
// centred at its volume.
//
// A source plays only while its object is active and it is enabled: playing
// otherwise logs a warning and does nothing; disabling or deactivating stops it.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Script.h"

namespace engine {

class AudioSystem;

class AudioSource : public Script {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  // The clip play() uses. Changing it stops the main voice.
  [[nodiscard]] const AudioClipRef& clip() const { return clip_; }
  void setClip(AudioClipRef clip);

  // 0..1, clamped; applies to the playing voices at once.
  [[nodiscard]] float volume() const { return volume_; }
  void setVolume(float volume);
  // Silences the voices without stopping them (isPlaying is unchanged).
  [[nodiscard]] bool mute() const { return mute_; }
  void setMute(bool mute);
  // Whether play() loops until stopped; applies from the next play().
  [[nodiscard]] bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  // Playback rate, clamped to 0.01..3 (default 1); applies from the next play.
  [[nodiscard]] float pitch() const { return pitch_; }
  void setPitch(float pitch);
  // Heard from the object's place in the world (default false); applies from the
  // next play or one-shot.
  [[nodiscard]] bool spatial() const { return spatial_; }
  void setSpatial(bool on) { spatial_ = on; }
  // Full loudness within `minDistance` metres, silent beyond `maxDistance`.
  [[nodiscard]] float minDistance() const { return minDistance_; }
  [[nodiscard]] float maxDistance() const { return maxDistance_; }
  void setDistances(float minDistance, float maxDistance);
  // When set, the clip plays each time the source is enabled (default false).
  [[nodiscard]] bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool on) { playOnAwake_ = on; }

  // Plays the clip from the start on the main voice (restarting it); one-shots carry on.
  // Without a clip nothing happens and nothing is recorded.
  void play();
  // Plays `clip` once at volume * volumeScale, overlapping the main voice and other
  // one-shots; a null clip does nothing.
  void playOneShot(const AudioClipRef& clip, float volumeScale = 1.0f);
  // Stops the main voice and every one-shot.
  void stop();

  // The main voice is playing: a loop until stopped, otherwise while less real time than
  // the clip's length over pitch has passed since play().
  [[nodiscard]] bool isPlaying() const;
  // Seconds into the clip of the main voice (wrapping when looping); 0 when not playing.
  [[nodiscard]] double time() const;
  // One-shots still sounding.
  [[nodiscard]] size_t playingOneShots() const;

 protected:
  // Plays the clip when playOnAwake is set.
  void onEnable() override;
  // Stops every voice.
  void onDisable() override;
  void onDetached() override;

 private:
  struct OneShot {
    VoiceId voice = 0;
    float scale = 1.0f;
    double endsAt = 0.0;  // real time
  };

  [[nodiscard]] bool canPlay(const char* operation) const;
  [[nodiscard]] float mixVolume(float scale) const { return mute_ ? 0.0f : volume_ * scale; }
  void pruneOneShots() const;
  void stopVoices(AudioSystem& audio);

  AudioClipRef clip_;
  float volume_ = 1.0f;
  bool mute_ = false;
  bool loop_ = false;
  float pitch_ = 1.0f;
  bool playOnAwake_ = false;
  bool spatial_ = false;
  float minDistance_ = 3.0f;
  float maxDistance_ = 150.0f;

  // The main voice as it was started.
  VoiceId voice_ = 0;
  AudioClipRef playingClip_;
  double startedAt_ = 0.0;  // real time
  bool playingLoop_ = false;
  float playingPitch_ = 1.0f;
  mutable std::vector<OneShot> oneShots_;
};

}  // namespace engine

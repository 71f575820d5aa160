// Named-clip animation: a component holding clips by name that plays one at a
// time or cross-fades between them (doors, popups, pickups, simple creatures).
// Clips carry no curves here; the component keeps each clip's time, weight and
// playing state, which the renderer samples and scripts query.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Script.h"

namespace engine {

class Animation : public Script {
 public:
  Animation() = default;
  ~Animation() override;

  // Registers a clip (or updates the length and looping of one with that name).
  void addClip(std::string name, double lengthSeconds, bool loop);
  // Whether a clip of that name is registered.
  [[nodiscard]] bool hasClip(std::string_view name) const;
  // Registered clips.
  [[nodiscard]] size_t clipCount() const { return clips_.size(); }

  // Plays the clip from time 0 at full weight and stops every other clip. An
  // unknown name logs an error naming the object and the clip and returns false.
  bool play(std::string_view name);
  // Plays the default clip; false (no error) when there is none.
  bool play();
  // Fades the clip in over `fadeLength` seconds while every other playing clip fades
  // out and then stops. A clip not yet playing starts at time 0; one already playing
  // keeps its time. fadeLength <= 0 is play(). Unknown names as for play().
  bool crossFade(std::string_view name, double fadeLength);
  // Stops every clip (times and weights go to 0).
  void stop();
  // Stops one clip.
  void stop(std::string_view name);

  // Whether any clip / this clip is playing.
  [[nodiscard]] bool isPlaying() const;
  [[nodiscard]] bool isPlaying(std::string_view name) const;
  // The clip most recently played or faded to ("" if none); kept after it ends.
  [[nodiscard]] const std::string& currentClip() const { return current_; }
  // Seconds into the clip (a looping clip wraps; 0 when stopped or unknown).
  [[nodiscard]] double clipTime(std::string_view name) const;
  // The clip's blend weight, 0..1 (0 when stopped or unknown).
  [[nodiscard]] float weight(std::string_view name) const;

  // When set (the default), the default clip plays on every enable.
  [[nodiscard]] bool playAutomatically() const { return playAutomatically_; }
  void setPlayAutomatically(bool on) { playAutomatically_ = on; }
  // The clip played automatically and by play() ("" for none).
  [[nodiscard]] const std::string& defaultClip() const { return defaultClip_; }
  void setDefaultClip(std::string name) { defaultClip_ = std::move(name); }

  // Advance by real frame time instead of scaled time (runs at time scale 0).
  [[nodiscard]] bool useUnscaledTime() const { return useUnscaledTime_; }
  void setUseUnscaledTime(bool on) { useUnscaledTime_ = on; }
  // Playback multiplier for every clip (negatives become 0).
  [[nodiscard]] float speed() const { return speed_; }
  void setSpeed(float speed);

 protected:
  void onAttached() override;
  void onDetached() override;
  // Plays the default clip when playAutomatically is set (on enable).
  void onEnable() override;

 private:
  friend class AnimationSystem;

  struct Clip {
    std::string name;
    double length = 0.0;
    bool loop = false;
    bool playing = false;
    double time = 0.0;
    float weight = 0.0f;
    float targetWeight = 0.0f;
    float fadeRate = 0.0f;  // weight per second toward targetWeight; 0 = no fade
  };

  // One animation phase: `dt` is the scaled or real frame time, before speed.
  void advance(double dt);
  [[nodiscard]] Clip* find(std::string_view name);
  [[nodiscard]] const Clip* find(std::string_view name) const;
  Clip* findOrComplain(std::string_view name, const char* operation);
  static void halt(Clip& clip);

  std::vector<Clip> clips_;
  std::string current_;
  std::string defaultClip_;
  bool playAutomatically_ = true;
  bool useUnscaledTime_ = false;
  float speed_ = 1.0f;
};

}  // namespace engine

/*
 * Tracks a playback time and a blend weight for each named clip. play switches at once, crossFade
 * sets target weights and fade rates, and advance moves the times and weights on by each time
 * step. Clips that finish or fade out go through halt, which returns them to rest. The component
 * registers with AnimationSystem while it is attached.
 */
#include "platform/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

Animation::~Animation() = default;

void Animation::onAttached() {
  engine().system<AnimationSystem>().add(this);
}

void Animation::onDetached() {
  // Uses the lookup that can return null, so detaching does nothing if the system is not there.
  if (auto* sys = engine().findSystem<AnimationSystem>()) sys->remove(this);
}

// Each activation restarts the default clip from the beginning, because play resets its time.
void Animation::onEnable() {
  if (playAutomatically_ && !defaultClip_.empty()) play(defaultClip_);
}

// A known name is updated in place and keeps its time and weight. A new one may make the vector
// reallocate, so a Clip pointer must not be held across this call. Negative lengths become 0.
void Animation::addClip(std::string name, double lengthSeconds, bool loop) {
  lengthSeconds = std::max(0.0, lengthSeconds);
  if (Clip* c = find(name)) {
    c->length = lengthSeconds;
    c->loop = loop;
    return;
  }
  Clip c;
  c.name = std::move(name);
  c.length = lengthSeconds;
  c.loop = loop;
  clips_.push_back(std::move(c));
}

bool Animation::hasClip(std::string_view name) const {
  return find(name) != nullptr;
}

Animation::Clip* Animation::find(std::string_view name) {
  for (Clip& c : clips_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

const Animation::Clip* Animation::find(std::string_view name) const {
  for (const Clip& c : clips_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

Animation::Clip* Animation::findOrComplain(std::string_view name, const char* operation) {
  Clip* c = find(name);
  if (!c) {
    Log::error(std::string("Animation.") + operation + " on \"" + object().path() +
               "\": no clip named \"" + std::string(name) + "\"");
  }
  return c;
}

// Clears the fade as well as the time, so no leftover rate or target acts on the clip when it next
// starts.
void Animation::halt(Clip& clip) {
  clip.playing = false;
  clip.time = 0.0;
  clip.weight = 0.0f;
  clip.targetWeight = 0.0f;
  clip.fadeRate = 0.0f;
}

bool Animation::play(std::string_view name) {
  Clip* target = findOrComplain(name, "play");
  if (!target) return false;
  // Halts the target too, so playing a clip that is already running restarts it. An unknown name
  // has returned by now and leaves the current playback alone.
  for (Clip& c : clips_) halt(c);
  target->playing = true;
  target->weight = 1.0f;
  target->targetWeight = 1.0f;
  current_ = target->name;
  return true;
}

bool Animation::play() {
  return !defaultClip_.empty() && play(defaultClip_);
}

bool Animation::crossFade(std::string_view name, double fadeLength) {
  // Also keeps the divisions by the fade length below away from zero.
  if (fadeLength <= 0.0) return play(name);
  Clip* target = findOrComplain(name, "crossFade");
  if (!target) return false;
  const auto len = static_cast<float>(fadeLength);
  for (Clip& c : clips_) {
    if (&c == target || !c.playing) continue;
    if (c.weight <= 0.0f) {
      // Nothing left to fade (a clip that had just begun fading in).
      halt(c);
      continue;
    }
    // Each clip covers its remaining distance in fadeLength, so a clip caught halfway
    // through an earlier fade still finishes on time.
    c.targetWeight = 0.0f;
    c.fadeRate = c.weight / len;
  }
  // A target already playing keeps its time and weight, so it does not jump. At weight 0.4 with a
  // 0.3 second fade, it has 0.6 to cover and its rate is 2 per second.
  if (!target->playing) {
    target->playing = true;
    target->time = 0.0;
    target->weight = 0.0f;
  }
  target->targetWeight = 1.0f;
  target->fadeRate = (1.0f - target->weight) / len;
  current_ = target->name;
  return true;
}

void Animation::stop() {
  for (Clip& c : clips_) halt(c);
}

void Animation::stop(std::string_view name) {
  if (Clip* c = find(name)) halt(*c);
}

bool Animation::isPlaying() const {
  return std::any_of(clips_.begin(), clips_.end(), [](const Clip& c) { return c.playing; });
}

bool Animation::isPlaying(std::string_view name) const {
  const Clip* c = find(name);
  return c && c->playing;
}

double Animation::clipTime(std::string_view name) const {
  const Clip* c = find(name);
  return c ? c->time : 0.0;
}

float Animation::weight(std::string_view name) const {
  const Clip* c = find(name);
  return c ? c->weight : 0.0f;
}

// Negative speeds become 0, which freezes the clips, so time does not run backwards.
void Animation::setSpeed(float speed) {
  speed_ = std::max(0.0f, speed);
}

void Animation::advance(double dt) {
  // Speed scales the fades as well as the clip times: at speed 2 a 0.5 second fade takes 0.25
  // seconds.
  const double step = dt * speed_;
  for (Clip& c : clips_) {
    if (!c.playing) continue;
    c.time += step;
    if (c.fadeRate > 0.0f) {
      c.weight = moveTowards(c.weight, c.targetWeight, c.fadeRate * static_cast<float>(step));
      if (c.weight == c.targetWeight) c.fadeRate = 0.0f;
      // Only a clip fading out is halted here; one fading in has a target of 1.
      if (c.targetWeight == 0.0f && c.weight <= 0.0f) {
        halt(c);
        continue;
      }
    }
    if (c.loop) {
      // Wrapping keeps the overshoot: a 2 second clip at 5.5 goes to 1.5. The length test avoids
      // fmod by zero, which gives NaN.
      c.time = c.length > 0.0 ? std::fmod(c.time, c.length) : 0.0;
    } else if (c.time >= c.length) {
      // A finished clip drops to time 0 and weight 0 instead of holding its end; one of zero
      // length finishes on its first step.
      halt(c);
    }
  }
}

}  // namespace engine

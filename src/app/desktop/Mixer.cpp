/*
 * Plays clips as mixed voices driven by commands from another thread. Starting a voice finds or
 * makes the clip's samples and queues a pointer to them; render drains the queue through apply,
 * then adds each voice to the stereo block with its volume, ear gains and low-pass. The ring's two
 * indices and the samples' ready flag are published with release stores and read across threads
 * with acquire loads. Long clips pass through a mutex-guarded job queue to a worker.
 */
#include "app/desktop/Mixer.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/Synth.h"
#include "platform/audio/AudioClip.h"

namespace savanna::desktop {

Mixer::Mixer() : Mixer(synthesise) {}
Mixer::Mixer(Synthesiser synthesiser) : synthesiser_(std::move(synthesiser)) {}

// Queued jobs are dropped, but one already running is waited for, as it writes into samples that
// clips_ owns. Voices point there too, so render must not run any more.
Mixer::~Mixer() {
  {
    std::lock_guard lock(jobsMutex_);
    stopping_ = true;
    jobs_.clear();
  }
  jobsReady_.notify_all();
  if (worker_.joinable()) worker_.join();
}

// The name alone is the key: a second clip of the same name gets the first one's samples, whatever
// its length. The pointer stays good because entries are never erased and the map moves only the
// unique_ptr.
const Mixer::Samples* Mixer::samplesFor(const engine::AudioClip& clip) {
  auto it = clips_.find(clip.name());
  if (it != clips_.end()) return it->second.get();
  auto s = std::make_unique<Samples>();
  Samples* raw = s.get();
  clips_.emplace(clip.name(), std::move(s));
  if (clip.length() > kBackgroundSeconds) {
    synthesiseInBackground({raw, std::string(clip.name()), clip.length()});
  } else {
    raw->data = synthesiser_(clip.name(), clip.length(), kRate);
    raw->ready.store(true, std::memory_order_release);
  }
  return raw;
}

void Mixer::synthesiseInBackground(Job job) {
  {
    std::lock_guard lock(jobsMutex_);
    jobs_.push_back(std::move(job));
  }
  jobsReady_.notify_one();
  // The job is queued before the worker exists, yet no wake-up is lost: the wait tests the queue
  // before sleeping.
  if (worker_.joinable()) return;
  worker_ = std::thread([this] {
    for (;;) {
      Job next;
      {
        std::unique_lock lock(jobsMutex_);
        jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        next = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs outside the lock, so queueing another job need not wait. A short clip may be
      // synthesised on the game thread meanwhile, so the synthesiser must bear concurrent calls.
      next.samples->data = synthesiser_(next.name, next.length, kRate);
      next.samples->ready.store(true, std::memory_order_release);
    }
  });
}

void Mixer::post(const Command& c) {
  size_t head = head_.load(std::memory_order_relaxed);
  // One slot stays empty to tell a full ring from an empty one, so 4096 slots hold 4095 commands.
  size_t next = (head + 1) % kRing;
  if (next == tail_.load(std::memory_order_acquire)) return;  // full: the command is dropped
  ring_[head] = c;
  head_.store(next, std::memory_order_release);
}

void Mixer::startVoice(engine::VoiceId voice, const engine::AudioClip& clip, float volume,
                       bool loop, float pitch) {
  Command c{Op::Start, voice, samplesFor(clip), volume, pitch, loop};
  c.music = clip.name().ends_with("Music");
  post(c);
}
void Mixer::stopVoice(engine::VoiceId voice) {
  post({Op::Stop, voice, nullptr, 0, 1, false});
}
void Mixer::setVoiceVolume(engine::VoiceId voice, float volume) {
  post({Op::Volume, voice, nullptr, volume, 1, false});
}
void Mixer::setMasterVolume(float volume) {
  post({Op::Master, 0, nullptr, volume, 1, false});
}

void Mixer::setVoiceSpatial(engine::VoiceId voice, float gain, float pan, float muffle) {
  // The gain travels in the volume field, where apply reads it back.
  Command c{Op::Spatial, voice, nullptr, gain, 1, false};
  c.pan = pan;
  c.muffle = muffle;
  post(c);
}

void Mixer::apply(const Command& c) {
  switch (c.op) {
    case Op::Start: {
      Voice* slot = nullptr;
      for (Voice& v : voices_)
        if (!v.samples) {
          slot = &v;
          break;
        }
      if (!slot) return;  // every voice busy: the new sound is dropped
      *slot = Voice{};
      slot->id = c.voice;
      slot->samples = c.samples;
      slot->volume = c.volume;
      slot->pitch = c.pitch > 0 ? c.pitch : 1.0f;
      slot->loop = c.loop;
      slot->music = c.music;
      break;
    }
    case Op::Stop:
      for (Voice& v : voices_)
        if (v.samples && v.id == c.voice) v.samples = nullptr;
      break;
    case Op::Volume:
      for (Voice& v : voices_)
        if (v.samples && v.id == c.voice) v.volume = c.volume;
      break;
    case Op::Master:
      master_ = std::clamp(c.volume, 0.0f, 1.0f);
      break;
    case Op::Spatial:
      for (Voice& v : voices_) {
        if (!v.samples || v.id != c.voice) continue;
        // Equal power across the ears, scaled so a centred sound is as loud as a
        // plain one.
        const float angle = (std::clamp(c.pan, -1.0f, 1.0f) + 1.0f) * 0.78539816f;
        // Pan 0 gives an angle of π/4, and 0.707 × 1.414 leaves each ear the plain gain. Pan -1
        // gives 1.414 on the left and 0 on the right.
        const float gain = std::clamp(c.volume, 0.0f, 1.0f) * 1.41421356f;
        v.targetLeft = gain * std::cos(angle);
        v.targetRight = gain * std::sin(angle);
        v.lowpass = 1.0f - 0.94f * std::clamp(c.muffle, 0.0f, 1.0f);
        if (!v.placed) {  // the first placement applies at once: no glide from the centre
          v.left = v.targetLeft;
          v.right = v.targetRight;
          v.placed = true;
        }
      }
      break;
  }
}

void Mixer::render(float* out, size_t frames) {
  size_t tail = tail_.load(std::memory_order_relaxed);
  while (tail != head_.load(std::memory_order_acquire)) {
    apply(ring_[tail]);
    tail = (tail + 1) % kRing;
    // Moved on only after apply has read the slot, since post may then overwrite it.
    tail_.store(tail, std::memory_order_release);
  }
  std::fill(out, out + frames * 2, 0.0f);
  size_t playing = 0;
  const float gain = muted_.load(std::memory_order_relaxed)
                         ? 0.0f
                         : master_ * hostVolume_.load(std::memory_order_relaxed);
  const float music = hostMusic_.load(std::memory_order_relaxed);
  const float effects = hostEffects_.load(std::memory_order_relaxed);
  for (Voice& v : voices_) {
    if (!v.samples) continue;
    const float part = v.music ? music : effects;
    // A long clip still being made: its voice waits, silent, at its start.
    if (!v.samples->ready.load(std::memory_order_acquire)) {
      ++playing;
      continue;
    }
    const std::vector<float>& d = v.samples->data;
    // With no samples the loop below would take fmod by zero.
    if (d.empty()) {
      v.samples = nullptr;
      continue;
    }
    ++playing;
    const float step = frames > 0 ? 1.0f / static_cast<float>(frames) : 1.0f;
    const float dLeft = (v.targetLeft - v.left) * step, dRight = (v.targetRight - v.right) * step;
    for (size_t i = 0; i < frames; ++i) {
      size_t at = static_cast<size_t>(v.position);
      if (at >= d.size()) {
        if (!v.loop) {
          v.samples = nullptr;
          break;
        }
        // Keeps the overshoot: with 1000 samples, 1000.5 wraps to 0.5, so a pitched loop does not
        // drift.
        v.position = std::fmod(v.position, static_cast<double>(d.size()));
        at = static_cast<size_t>(v.position);
      }
      // Moves the given fraction toward the sample: at 0.06, a jump from 0 to 1 yields 0.06, then
      // 0.1164.
      v.filtered += v.lowpass * (d[at] - v.filtered);
      const float s = v.filtered * v.volume * gain * part;
      v.left += dLeft;
      v.right += dRight;
      out[2 * i] += s * v.left;
      out[2 * i + 1] += s * v.right;
      v.position += v.pitch;
    }
    v.left = v.targetLeft;
    v.right = v.targetRight;
  }
  for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  playing_.store(playing, std::memory_order_relaxed);
}

}  // namespace savanna::desktop

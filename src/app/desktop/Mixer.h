// The desktop's sound: an engine AudioMixer whose voices are mixed on the
// audio thread. The game thread posts commands (start, stop, volume) into a
// single-producer single-consumer ring; the audio thread applies them and
// mixes, taking no lock and allocating nothing. Clip samples are made once per
// clip name (synthesised by Synth) and live as long as the mixer. A long clip
// (the music, the ambience) is made on a thread of its own, so starting it
// never holds up a frame: its voice waits, silent, until the samples are there.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace savanna::desktop {

class Mixer : public engine::AudioMixer {
 public:
  static constexpr int kRate = 44100;
  static constexpr size_t kMaxVoices = 64;
  // Clips longer than this are synthesised off the game thread.
  static constexpr double kBackgroundSeconds = 4.0;

  // Makes a clip's mono samples at kRate from its name and length (Synth's
  // synthesise; a test may hand in its own).
  using Synthesiser = std::function<std::vector<float>(std::string_view, double, int)>;

  Mixer();
  explicit Mixer(Synthesiser synthesiser);
  ~Mixer() override;

  // engine::AudioMixer, called on the game thread.
  void startVoice(engine::VoiceId voice, const engine::AudioClip& clip, float volume, bool loop,
                  float pitch) override;
  void stopVoice(engine::VoiceId voice) override;
  void setVoiceVolume(engine::VoiceId voice, float volume) override;
  void setMasterVolume(float volume) override;
  void setVoiceSpatial(engine::VoiceId voice, float gain, float pan, float muffle) override;
  // The player's volume from the desktop settings, over the game's own (0..1).
  void setHostVolume(float volume) { hostVolume_.store(volume, std::memory_order_relaxed); }
  // The player's music and effects volumes (0..1) under the one above; the
  // music is the clips whose names end in "Music".
  void setHostVolumes(float music, float effects) {
    hostMusic_.store(music, std::memory_order_relaxed);
    hostEffects_.store(effects, std::memory_order_relaxed);
  }
  // Silences everything (--mute) without changing what the game asks.
  void setMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }

  // Called on the audio thread: mixes `frames` stereo frames into `out`
  // (interleaved L R), replacing what was there.
  void render(float* out, size_t frames);
  // Voices currently sounding (audio thread's view, for tests).
  [[nodiscard]] size_t playingVoices() const { return playing_.load(std::memory_order_relaxed); }

 private:
  struct Samples {
    std::vector<float> data;  // mono, kRate; read only once `ready`
    std::atomic<bool> ready{false};
  };
  struct Job {
    Samples* samples = nullptr;
    std::string name;
    double length = 0;
  };
  enum class Op : uint8_t { Start, Stop, Volume, Master, Spatial };
  struct Command {
    Op op;
    engine::VoiceId voice;
    const Samples* samples;
    float volume;
    float pitch;
    bool loop;
    float pan = 0;
    float muffle = 0;
    bool music = false;
  };
  struct Voice {
    engine::VoiceId id = 0;
    const Samples* samples = nullptr;
    double position = 0;
    float volume = 1, pitch = 1;
    bool loop = false;
    // Ear gains the voice glides toward over one block (no zipper noise as an
    // emitter moves), and the low-pass that dulls a far sound.
    float left = 1, right = 1, targetLeft = 1, targetRight = 1;
    float lowpass = 1, filtered = 0;
    bool placed = false;
    bool music = false;
  };
  static constexpr size_t kRing = 4096;

  const Samples* samplesFor(const engine::AudioClip& clip);
  void post(const Command& c);
  void apply(const Command& c);
  void synthesiseInBackground(Job job);

  Synthesiser synthesiser_;
  std::unordered_map<std::string, std::unique_ptr<Samples>> clips_;  // game thread only
  // The synthesis thread, started with the first long clip, and its queue.
  std::thread worker_;
  std::mutex jobsMutex_;
  std::condition_variable jobsReady_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::array<Command, kRing> ring_{};
  std::atomic<size_t> head_{0}, tail_{0};
  std::array<Voice, kMaxVoices> voices_{};  // audio thread only
  float master_ = 1;
  std::atomic<bool> muted_{false};
  std::atomic<float> hostVolume_{1.0f};
  std::atomic<float> hostMusic_{1.0f}, hostEffects_{1.0f};
  std::atomic<size_t> playing_{0};
};

}  // namespace savanna::desktop

#include "app/desktop/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

namespace savanna::desktop {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kPeak = 0.68f;  // about -3.3 dBFS

struct Noise {
  uint32_t state = 22222;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  }
};

bool has(const std::string& s, const char* w) {
  return s.find(w) != std::string::npos;
}

void normalise(std::vector<float>& v) {
  float peak = 0;
  for (float s : v) peak = std::max(peak, std::abs(s));
  if (peak > 0)
    for (float& s : v) s *= kPeak / peak;
}

std::vector<float> blip(int rate, float freq, float seconds, float decay) {
  std::vector<float> v(static_cast<size_t>(seconds * static_cast<float>(rate)));
  for (size_t i = 0; i < v.size(); ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rate);
    v[i] = std::sin(kTwoPi * freq * t) * std::exp(-t * decay);
  }
  return v;
}

std::vector<float> noiseBurst(int rate, float seconds, float decay, float thumpFreq, float thump) {
  std::vector<float> v(static_cast<size_t>(seconds * static_cast<float>(rate)));
  Noise n;
  float lp = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rate);
    lp += (n.next() - lp) * 0.35f;
    float f = thumpFreq * (1.0f + 2.0f * std::exp(-t * 30));
    v[i] =
        lp * std::exp(-t * decay) + thump * std::sin(kTwoPi * f * t) * std::exp(-t * decay * 0.6f);
  }
  return v;
}

// A growl or roar: band-limited noise shaped by a falling pitch envelope.
std::vector<float> growl(int rate, float seconds, float base, float rough) {
  std::vector<float> v(static_cast<size_t>(seconds * static_cast<float>(rate)));
  Noise n;
  float lp = 0, phase = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rate);
    float env = std::min(1.0f, t * 12) * std::exp(-t * 2.2f / seconds);
    float f = base * (1.2f - 0.4f * t / seconds);
    phase += kTwoPi * f / static_cast<float>(rate);
    lp += (n.next() - lp) * 0.08f;
    float saw = std::fmod(phase / kTwoPi, 1.0f) * 2 - 1;
    v[i] = env * (0.6f * saw * (1 + rough * lp * 3) + rough * lp);
  }
  return v;
}

std::vector<float> music(int rate, double seconds, bool level) {
  const float bpm = level ? 112 : 84;
  const float beat = 60 / bpm;
  const float bar = beat * 4;
  double len = std::max(seconds, static_cast<double>(bar * 4));
  len = std::ceil(len / bar) * bar;
  std::vector<float> v(static_cast<size_t>(len * rate));
  const float roots[4] = {110.0f, 87.31f, 98.0f, 82.41f};  // A F G E
  Noise n;
  for (size_t i = 0; i < v.size(); ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rate);
    int barNo = static_cast<int>(t / bar) % 4;
    float inBeat = std::fmod(t, beat);
    float root = roots[barNo];
    float s = 0;
    if (level) {
      s += 0.5f * std::sin(kTwoPi * root * t) * std::exp(-inBeat * 4);  // bass
      float kickF = 55 * (1 + 2 * std::exp(-inBeat * 40));
      s += 0.7f * std::sin(kTwoPi * kickF * inBeat) * std::exp(-inBeat * 12);
      float off = std::fmod(t + beat / 2, beat);
      s += 0.12f * n.next() * std::exp(-off * 40);  // hat on the off-beat
    } else {
      for (float mult : {2.0f, 2.5198f, 2.9966f})  // a soft triad
        s +=
            0.18f * std::sin(kTwoPi * root * mult * t) * (0.6f + 0.4f * std::sin(kTwoPi * t / bar));
      s += 0.2f * std::sin(kTwoPi * root * t);
    }
    v[i] = s;
  }
  return v;
}

}  // namespace

std::vector<float> synthesise(std::string_view rawName, double seconds, int rate) {
  std::string name(rawName);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const float len = static_cast<float>(std::clamp(seconds, 0.03, 600.0));
  std::vector<float> v;
  if (has(name, "music") || has(name, "theme") || has(name, "bgm") || has(name, "loop"))
    v = music(rate, seconds, has(name, "level") || has(name, "game") || has(name, "hunt"));
  else if (has(name, "click") || has(name, "button"))
    v = blip(rate, 3000, 0.03f, 120);
  else if (has(name, "type") || has(name, "tick") || has(name, "count"))
    v = blip(rate, 1800, 0.025f, 160);
  else if (has(name, "gun") || has(name, "shot") || has(name, "fire") || has(name, "bullet"))
    v = noiseBurst(rate, std::min(len, 0.45f), 14, 70, 0.6f);
  else if (has(name, "hit") || has(name, "impact") || has(name, "punch") || has(name, "thud"))
    v = noiseBurst(rate, std::min(len, 0.25f), 22, 90, 0.9f);
  else if (has(name, "roar"))
    v = growl(rate, std::min(len, 1.6f), 120, 0.5f);
  else if (has(name, "growl") || has(name, "snarl") || has(name, "bear") || has(name, "lion") ||
           has(name, "tiger") || has(name, "cheetah"))
    v = growl(rate, std::min(len, 1.0f), 75, 0.7f);
  else if (has(name, "nitro") || has(name, "engine"))
    v = noiseBurst(rate, std::min(len, 0.8f), 3, 45, 0.5f);
  else
    v = blip(rate, 660, std::min(len, 0.2f), 18);
  normalise(v);
  return v;
}

}  // namespace savanna::desktop

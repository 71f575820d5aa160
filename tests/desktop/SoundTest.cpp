/*
 * Measures the samples that the mixer and the synthesiser produce. The mixer tests start one clip
 * as voice 1 in separate mixers, place it with setVoiceSpatial, render, and compare the energy per
 * ear or the roughness of the results. The synthesiser tests look at peaks, lengths, zero
 * crossings and sample-to-sample steps of calls and music loops. A voice is started before it is
 * placed, and both come before rendering.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/desktop/Mixer.h"
#include "app/desktop/Synth.h"
#include "platform/audio/AudioClip.h"

namespace savanna::desktop {
namespace {

struct Channels {
  double left = 0, right = 0;
};

// The energy of each ear over `blocks` rendered blocks.
Channels energy(Mixer& m, int blocks) {
  std::vector<float> out(2 * 512);
  Channels c;
  for (int b = 0; b < blocks; ++b) {
    m.render(out.data(), 512);
    for (size_t i = 0; i < 512; ++i) {
      // Samples are interleaved, the left ear at even indexes and the right at odd ones. Squaring
      // makes the sum an energy, so a gain of 0.5 leaves 0.25 of it.
      c.left += out[2 * i] * out[2 * i];
      c.right += out[2 * i + 1] * out[2 * i + 1];
    }
  }
  return c;
}

TEST(PositionalMixer, ASourceOnTheLeftIsLouderInTheLeftEarAndAFarOneQuieter) {
  auto clip = engine::AudioClip::make("call_zebra", 0.9);
  Mixer left, centre, far;
  left.startVoice(1, *clip, 1, false, 1);
  left.setVoiceSpatial(1, 1.0f, -0.8f, 0);
  centre.startVoice(1, *clip, 1, false, 1);
  centre.setVoiceSpatial(1, 1.0f, 0, 0);
  far.startVoice(1, *clip, 1, false, 1);
  far.setVoiceSpatial(1, 0.5f, 0, 0);  // twice the distance under the inverse law
  const Channels l = energy(left, 40), c = energy(centre, 40), f = energy(far, 40);
  // Four times the energy is twice the amplitude.
  EXPECT_GT(l.left, 4 * l.right);
  EXPECT_NEAR(c.left, c.right, 1e-6 * c.left);
  EXPECT_NEAR(f.left / c.left, 0.25, 0.01) << "half the gain is a quarter of the energy";
}

// Energy of the sample-to-sample differences: how much high-frequency content is left.
double roughness(const std::vector<float>& out) {
  double e = 0;
  // Reads the left ear only, and starts at 2 because each step looks back one frame. Left samples
  // 0, 0.5, 0 give 0.25 + 0.25 = 0.5.
  for (size_t i = 2; i < out.size(); i += 2) e += std::pow(out[i] - out[i - 2], 2.0);
  return e;
}

TEST(PositionalMixer, AFarShotIsADullThudNotACrack) {
  auto clip = engine::AudioClip::make("gunshot", 0.4);
  std::vector<float> near(2 * 4096), far(2 * 4096);
  Mixer a, b;
  a.startVoice(1, *clip, 1, false, 1);
  a.setVoiceSpatial(1, 1, 0, 0);
  b.startVoice(1, *clip, 1, false, 1);
  // Only the last argument differs from the near shot. The gain stays at 1 because roughness also
  // falls with plain loudness.
  b.setVoiceSpatial(1, 1, 0, 1);
  a.render(near.data(), 4096);
  b.render(far.data(), 4096);
  EXPECT_GT(roughness(near), 10 * roughness(far));
}

TEST(Synth, EveryCallIsItsOwnSoundAndNoneClips) {
  const std::vector<std::string> kinds = {"zebra",      "lion",  "elephant", "cheetah", "buffalo",
                                          "goat",       "sheep", "pig",      "cow",     "deerstag",
                                          "rhinoceros", "bear",  "gazelle",  "tiger",   "gorilla"};
  std::vector<std::pair<double, size_t>> prints;
  for (const std::string& k : kinds) {
    const std::vector<float> v = synthesise("call_" + k, 2.0, 22050);
    ASSERT_FALSE(v.empty()) << k;
    float peak = 0;
    size_t crossings = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      peak = std::max(peak, std::abs(v[i]));
      // A sample of exactly 0 counts as positive, so -0.1, 0, 0.1 is one crossing and not two.
      if (i > 0 && (v[i - 1] < 0) != (v[i] < 0)) ++crossings;
    }
    EXPECT_LT(peak, 0.708f) << k << ": peaks below -3 dBFS";
    EXPECT_GT(peak, 0.3f) << k;
    // A crude fingerprint: how long the call lasts and how high it sits.
    prints.emplace_back(static_cast<double>(v.size()) / 22050.0,
                        crossings * 22050 / std::max<size_t>(1, v.size()));
  }
  for (size_t i = 0; i < prints.size(); ++i)
    for (size_t j = i + 1; j < prints.size(); ++j) {
      const bool sameLength = std::abs(prints[i].first - prints[j].first) < 0.02;
      // Crossing rates less than 5 % of the higher one apart count as the same pitch: 1000 and 960
      // do, 1000 and 940 do not.
      const bool samePitch =
          std::abs(static_cast<double>(prints[i].second) - static_cast<double>(prints[j].second)) <
          0.05 * static_cast<double>(std::max(prints[i].second, prints[j].second));
      EXPECT_FALSE(sameLength && samePitch) << kinds[i] << " sounds like " << kinds[j];
    }
}

TEST(Synth, MusicLoopsAreWholeBarsThatJoinWithoutAClick) {
  for (const char* name : {"menuMusic", "levelMusic"}) {
    const int rate = 22050;
    const std::vector<float> v = synthesise(name, 32.0, rate);
    const double seconds = static_cast<double>(v.size()) / rate;
    const double bar = std::string(name) == "menuMusic" ? 4 * 60.0 / 80 : 4 * 60.0 / 112;
    // Half a bar is added so that a length just under whole bars does not wrap: with 3 s bars,
    // 11.9999 s gives a remainder of 1.4999, close to 1.5, where the plain remainder would be
    // 2.9999.
    EXPECT_NEAR(std::fmod(seconds + bar / 2, bar), bar / 2, 1e-3) << name << ": whole bars";
    // The step across the seam is no larger than the loop's ordinary steps.
    double largest = 0;
    for (size_t i = 1; i < v.size(); ++i)
      largest = std::max(largest, double(std::abs(v[i] - v[i - 1])));
    EXPECT_LE(std::abs(v.front() - v.back()), largest) << name;
    float peak = 0;
    for (float s : v) peak = std::max(peak, std::abs(s));
    EXPECT_LT(peak, 0.708f) << name;
  }
}

}  // namespace
}  // namespace savanna::desktop

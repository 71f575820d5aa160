#include "app/desktop/Synth.h"

#include <algorithm>
#include <array>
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

// A two-pole band-pass (constant peak gain): the formants that make a call
// sound like a throat rather than an oscillator.
struct BandPass {
  float b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  BandPass(float freq, float q, int rate) { tune(freq, q, rate); }
  void tune(float freq, float q, int rate) {
    const float w =
        kTwoPi * std::min(freq, 0.45f * static_cast<float>(rate)) / static_cast<float>(rate);
    const float alpha = std::sin(w) / (2 * q);
    const float a0 = 1 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }
  float run(float x) {
    const float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

struct LowPass {
  float k, y = 0;
  LowPass(float freq, int rate) : k(1 - std::exp(-kTwoPi * freq / static_cast<float>(rate))) {}
  float run(float x) { return y += k * (x - y); }
};

bool has(const std::string& s, const char* w) {
  return s.find(w) != std::string::npos;
}

void normalise(std::vector<float>& v, float peak = kPeak) {
  float top = 0;
  for (float s : v) top = std::max(top, std::abs(s));
  if (top > 0)
    for (float& s : v) s *= peak / top;
}

std::vector<float> make(int rate, float seconds) {
  return std::vector<float>(
      static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(rate)));
}

float seconds(size_t i, int rate) {
  return static_cast<float>(i) / static_cast<float>(rate);
}

// Attack, then an exponential fall to the end.
float envelope(float t, float attack, float length) {
  if (t < attack) return t / attack;
  return std::exp(-4.0f * (t - attack) / std::max(0.01f, length - attack));
}

float saw(float phase) {
  return std::fmod(phase / kTwoPi, 1.0f) * 2 - 1;
}

std::vector<float> blip(int rate, float freq, float length, float decay) {
  std::vector<float> v = make(rate, length);
  for (size_t i = 0; i < v.size(); ++i) {
    const float t = seconds(i, rate);
    v[i] = std::sin(kTwoPi * freq * t) * std::exp(-t * decay) * std::min(1.0f, t * 2000);
  }
  return v;
}

// A shot or a blow: a noise crack with a fast decay over a low, falling thump.
std::vector<float> noiseBurst(int rate, float length, float decay, float thumpFreq, float thump) {
  std::vector<float> v = make(rate, length);
  Noise n;
  float lp = 0, phase = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const float t = seconds(i, rate);
    lp += (n.next() - lp) * 0.35f;
    phase += kTwoPi * thumpFreq * (1.0f + 2.0f * std::exp(-t * 30)) / static_cast<float>(rate);
    v[i] = lp * std::exp(-t * decay) + thump * std::sin(phase) * std::exp(-t * decay * 0.6f);
  }
  return v;
}

// A grenade: a bright crack, a long rumble and debris settling.
std::vector<float> blast(int rate, float length) {
  std::vector<float> v = make(rate, length);
  Noise n;
  LowPass rumble(120, rate), body(900, rate);
  float phase = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const float t = seconds(i, rate);
    const float x = n.next();
    const float crack = x * std::exp(-t * 40);
    const float roar = body.run(x) * std::exp(-t * 3.5f) * 1.5f;
    const float low = rumble.run(x) * std::exp(-t * 1.6f) * 5;
    phase += kTwoPi * (38 + 60 * std::exp(-t * 8)) / static_cast<float>(rate);
    const float thump = std::sin(phase) * std::exp(-t * 4) * 0.9f;
    const float debris = (n.next() > 0.9965f ? n.next() : 0.0f) * std::exp(-t * 2) * 0.6f;
    v[i] = crack + roar + low + thump + debris;
  }
  return v;
}

// A throat: a saw at a gliding pitch, roughened by noise, through two formants.
struct Voice {
  float from, to;      // pitch at the start and the end (Hz)
  float f1, f2;        // formants (Hz)
  float rough = 0.2f;  // noise mixed into the source
  float vibrato = 0;   // depth as a fraction of the pitch
  float vibratoRate = 6;
  float tremolo = 0;  // depth of a fast loudness flutter (a bleat)
  float tremoloRate = 0;
};

void throat(std::vector<float>& v, size_t start, float length, const Voice& p, int rate,
            float gain = 1) {
  Noise n;
  n.state += static_cast<uint32_t>(start);
  BandPass b1(p.f1, 4, rate), b2(p.f2, 6, rate);
  LowPass grit(600, rate);
  float phase = 0;
  const size_t count = std::min(v.size() - std::min(v.size(), start),
                                static_cast<size_t>(length * static_cast<float>(rate)));
  for (size_t i = 0; i < count; ++i) {
    const float t = seconds(i, rate);
    const float u = t / length;
    float f = p.from + (p.to - p.from) * u;
    f *= 1 + p.vibrato * std::sin(kTwoPi * p.vibratoRate * t);
    phase += kTwoPi * f / static_cast<float>(rate);
    const float src = saw(phase) * (1 + p.rough * grit.run(n.next()) * 4) + p.rough * n.next();
    float s = 1.6f * b1.run(src) + b2.run(src);
    if (p.tremolo > 0) s *= 1 - p.tremolo * (0.5f + 0.5f * std::sin(kTwoPi * p.tremoloRate * t));
    v[start + i] += gain * s * envelope(t, std::min(0.05f, length * 0.2f), length);
  }
}

// The call of a creature kind, recognisable by ear: what it does when it is
// alarmed, charges or is hit.
std::vector<float> creatureCall(const std::string& kind, int rate) {
  std::vector<float> v;
  auto at = [rate](float t) { return static_cast<size_t>(t * static_cast<float>(rate)); };
  if (has(kind, "zebra")) {  // a yelping bark, repeated
    v = make(rate, 0.95f);
    for (int k = 0; k < 4; ++k)
      throat(v, at(0.22f * static_cast<float>(k)), 0.16f, {620, 420, 900, 2300, 0.3f, 0, 6, 0, 0},
             rate, 1 - 0.12f * static_cast<float>(k));
  } else if (has(kind, "lion") || has(kind, "tiger")) {  // a roar falling into grunts
    const bool tiger = has(kind, "tiger");
    v = make(rate, 1.9f);
    throat(v, 0, 1.3f, {tiger ? 190.0f : 160.0f, 95, 380, 900, 0.9f, 0.02f, 5, 0, 0}, rate);
    throat(v, at(1.35f), 0.22f, {120, 90, 330, 800, 0.8f, 0, 6, 0, 0}, rate, 0.6f);
    throat(v, at(1.62f), 0.2f, {110, 85, 320, 780, 0.8f, 0, 6, 0, 0}, rate, 0.45f);
  } else if (has(kind, "elephant")) {  // a brassy trumpet with a wavering top
    v = make(rate, 1.3f);
    throat(v, 0, 1.25f, {430, 520, 1300, 2600, 0.15f, 0.035f, 9, 0, 0}, rate);
  } else if (has(kind, "cheetah")) {  // high bird-like chirps
    v = make(rate, 0.6f);
    for (int k = 0; k < 3; ++k) {
      const size_t s = at(0.18f * static_cast<float>(k));
      for (size_t i = 0; i < at(0.09f) && s + i < v.size(); ++i) {
        const float t = seconds(i, rate);
        const float f = 1700 + 900 * t / 0.09f;
        v[s + i] += std::sin(kTwoPi * f * t) * envelope(t, 0.01f, 0.09f);
      }
    }
  } else if (has(kind, "buffalo")) {  // a short, deep grunt
    v = make(rate, 0.55f);
    throat(v, 0, 0.5f, {95, 75, 250, 600, 0.7f, 0, 6, 0, 0}, rate);
  } else if (has(kind, "goat")) {  // a quick, bleating "meh-eh-eh"
    v = make(rate, 0.75f);
    throat(v, 0, 0.7f, {470, 430, 750, 2100, 0.15f, 0, 6, 0.6f, 22}, rate);
  } else if (has(kind, "sheep")) {  // a slower, lower bleat
    v = make(rate, 0.9f);
    throat(v, 0, 0.85f, {330, 300, 620, 1800, 0.2f, 0.03f, 7, 0.45f, 12}, rate);
  } else if (has(kind, "pig")) {  // snuffling grunts
    v = make(rate, 0.7f);
    for (int k = 0; k < 3; ++k)
      throat(v, at(0.2f * static_cast<float>(k)), 0.13f, {130, 105, 420, 1100, 0.7f, 0, 6, 0, 0},
             rate, 1 - 0.15f * static_cast<float>(k));
  } else if (has(kind, "cow")) {  // a long low, opening up like "moo"
    v = make(rate, 1.5f);
    throat(v, 0, 1.45f, {150, 115, 320, 800, 0.1f, 0.01f, 4, 0, 0}, rate);
  } else if (has(kind, "deer") || has(kind, "stag")) {  // a rough, rising bellow
    v = make(rate, 1.2f);
    throat(v, 0, 1.1f, {170, 230, 500, 1400, 0.5f, 0.02f, 5, 0, 0}, rate);
  } else if (has(kind, "gazelle")) {  // a sharp snort-whistle
    v = make(rate, 0.4f);
    throat(v, 0, 0.3f, {900, 700, 1500, 3200, 0.6f, 0, 6, 0, 0}, rate);
  } else if (has(kind, "rhino")) {  // two puffed snorts
    v = make(rate, 0.7f);
    Noise n;
    BandPass nose(700, 2, rate);
    for (int k = 0; k < 2; ++k) {
      const size_t s = at(0.32f * static_cast<float>(k));
      for (size_t i = 0; i < at(0.26f) && s + i < v.size(); ++i) {
        const float t = seconds(i, rate);
        v[s + i] += nose.run(n.next()) * envelope(t, 0.02f, 0.26f) * 3;
      }
    }
    throat(v, 0, 0.25f, {90, 80, 300, 700, 0.6f, 0, 6, 0, 0}, rate, 0.35f);
  } else if (has(kind, "bear")) {  // a deep, rumbling growl
    v = make(rate, 1.3f);
    throat(v, 0, 1.25f, {85, 70, 300, 700, 1.0f, 0.03f, 3, 0, 0}, rate);
  } else if (has(kind, "gorilla")) {  // a hoot and a drum of the chest
    v = make(rate, 1.2f);
    throat(v, 0, 0.45f, {260, 340, 520, 1000, 0.2f, 0.02f, 5, 0, 0}, rate, 0.7f);
    for (int k = 0; k < 6; ++k) {
      const size_t s = at(0.5f + 0.11f * static_cast<float>(k));
      for (size_t i = 0; i < at(0.09f) && s + i < v.size(); ++i) {
        const float t = seconds(i, rate);
        v[s + i] += std::sin(kTwoPi * 85 * t) * std::exp(-t * 45);
      }
    }
  } else if (has(kind, "hunter")) {  // a man's shout
    v = make(rate, 0.5f);
    throat(v, 0, 0.45f, {190, 150, 700, 1200, 0.2f, 0.02f, 5, 0, 0}, rate);
  } else {
    v = make(rate, 1.0f);
    throat(v, 0, 0.9f, {120, 90, 350, 850, 0.7f, 0, 6, 0, 0}, rate);
  }
  return v;
}

// A footfall: a soft low knock with a little grit of dry ground.
std::vector<float> footstep(int rate, bool heavy) {
  std::vector<float> v = make(rate, heavy ? 0.12f : 0.08f);
  Noise n;
  LowPass grit(heavy ? 1200.0f : 2500.0f, rate);
  for (size_t i = 0; i < v.size(); ++i) {
    const float t = seconds(i, rate);
    v[i] = std::sin(kTwoPi * (heavy ? 60.0f : 95.0f) * t) * std::exp(-t * 60) +
           0.5f * grit.run(n.next()) * std::exp(-t * 50);
  }
  return v;
}

// The savanna bed: wind in the grass, far birds, a haze of insects. Every
// layer repeats a whole number of times over the loop, so it joins seamlessly.
std::vector<float> ambience(int rate, double length) {
  const float len = static_cast<float>(std::max(8.0, std::round(length)));
  std::vector<float> v = make(rate, len);
  Noise n;
  LowPass wind(350, rate), windHigh(1800, rate);
  for (size_t i = 0; i < v.size(); ++i) {
    const float t = seconds(i, rate);
    const float gust = 0.55f + 0.3f * std::sin(kTwoPi * 2 * t / len) +
                       0.15f * std::sin(kTwoPi * 5 * t / len + 1.3f);
    const float x = n.next();
    float s = wind.run(x) * 1.8f * gust + (windHigh.run(x) - wind.y) * 0.12f * gust;
    const float buzz = 0.5f + 0.5f * std::sin(kTwoPi * 31 * t);
    s += 0.025f * std::sin(kTwoPi * 4600 * t) * buzz *
         (0.6f + 0.4f * std::sin(kTwoPi * 3 * t / len));
    v[i] = s;
  }
  // Birds: short falling whistles at fixed moments of the loop.
  const std::array<float, 7> when = {0.07f, 0.19f, 0.23f, 0.41f, 0.58f, 0.62f, 0.83f};
  for (size_t k = 0; k < when.size(); ++k) {
    const size_t s = static_cast<size_t>(when[k] * len * static_cast<float>(rate));
    const float top = 2600 + 500 * static_cast<float>(k % 3);
    const float dur = 0.12f + 0.04f * static_cast<float>(k % 2);
    float phase = 0;
    for (size_t i = 0; i < static_cast<size_t>(dur * static_cast<float>(rate)) && s + i < v.size();
         ++i) {
      const float t = seconds(i, rate);
      phase += kTwoPi * (top - 900 * t / dur) / static_cast<float>(rate);
      v[s + i] += 0.12f * std::sin(phase) * std::sin(3.14159265f * t / dur);
    }
  }
  normalise(v, 0.35f);
  return v;
}

// ---- Music ---------------------------------------------------------------------------------
// Two loops written as notes: chords, a bass, a melody and (in a level) drums,
// rendered with simple instruments. A loop is a whole number of bars, so it
// repeats without a seam.

float midi(int note) {
  return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

// A plucked or blown note added at `start` for `length` seconds.
void note(std::vector<float>& v, float start, float length, float freq, float gain, int rate,
          bool pluck) {
  const size_t s = static_cast<size_t>(start * static_cast<float>(rate));
  const size_t count =
      static_cast<size_t>((length + (pluck ? 0.4f : 0.3f)) * static_cast<float>(rate));
  for (size_t i = 0; i < count && s + i < v.size(); ++i) {
    const float t = seconds(i, rate);
    float env;
    if (pluck)
      env = std::min(1.0f, t * 300) * std::exp(-t * 3.2f);
    else  // a soft pad: slow rise, hold, release
      env = std::min(1.0f, t / 0.25f) * (t < length ? 1.0f : std::exp(-(t - length) * 10));
    const float w = kTwoPi * freq * t;
    const float tone =
        pluck ? std::sin(w) + 0.35f * std::sin(2 * w) * std::exp(-t * 6) +
                    0.12f * std::sin(3 * w) * std::exp(-t * 9)
              : std::sin(w) + 0.18f * std::sin(2 * w + 0.5f * std::sin(kTwoPi * 0.3f * t));
    v[s + i] += gain * env * tone;
  }
}

void kick(std::vector<float>& v, float start, int rate) {
  const size_t s = static_cast<size_t>(start * static_cast<float>(rate));
  float phase = 0;
  for (size_t i = 0; i < static_cast<size_t>(0.3f * static_cast<float>(rate)) && s + i < v.size();
       ++i) {
    const float t = seconds(i, rate);
    phase += kTwoPi * (50 + 90 * std::exp(-t * 35)) / static_cast<float>(rate);
    v[s + i] += 0.9f * std::sin(phase) * std::exp(-t * 9);
  }
}

void hiss(std::vector<float>& v, float start, float length, float decay, float gain, float tone,
          int rate, Noise& n) {
  const size_t s = static_cast<size_t>(start * static_cast<float>(rate));
  float prev = 0;
  for (size_t i = 0; i < static_cast<size_t>(length * static_cast<float>(rate)) && s + i < v.size();
       ++i) {
    const float t = seconds(i, rate);
    const float x = n.next();
    const float high = x - prev;  // a crude high-pass for the hat's sizzle
    prev = x;
    const float body = tone > 0 ? 0.5f * std::sin(kTwoPi * tone * t) : 0.0f;
    v[s + i] += gain * ((tone > 0 ? x : high) + body) * std::exp(-t * decay);
  }
}

std::vector<float> music(int rate, double length, bool level) {
  const float bpm = level ? 112 : 80;
  const float beat = 60 / bpm;
  const float bar = beat * 4;
  float len = static_cast<float>(std::max(length, static_cast<double>(bar * 8)));
  const int bars = static_cast<int>(std::ceil(len / bar));
  len = static_cast<float>(bars) * bar;
  const size_t loopLength = static_cast<size_t>(len * static_cast<float>(rate));
  std::vector<float> v = make(rate, len + 0.8f);  // room for the last notes' tails
  Noise n;
  // A minor, F, C, G (i - VI - III - VII), two bars each in the menu, one in a level.
  const std::array<std::array<int, 3>, 4> chords = {
      {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}};
  const std::array<int, 4> roots = {45, 41, 48, 43};
  // The tunes, in scale steps of A minor pentatonic over 8 eighth notes a bar (-1 rests).
  const std::array<int, 5> penta = {69, 72, 74, 76, 79};
  const std::array<std::array<int, 8>, 4> menuTune = {{{2, -1, 3, -1, 4, 3, 2, -1},
                                                       {1, -1, 2, -1, 0, -1, -1, -1},
                                                       {2, -1, 3, 4, 3, -1, 2, 1},
                                                       {0, -1, 1, -1, -1, -1, -1, -1}}};
  const std::array<std::array<int, 8>, 4> levelHook = {{{0, 0, 2, -1, 3, -1, 2, 4},
                                                        {3, -1, 2, -1, 0, -1, -1, 1},
                                                        {0, 0, 2, -1, 3, -1, 4, -1},
                                                        {3, 2, 0, -1, -1, -1, -1, -1}}};
  for (int b = 0; b < bars; ++b) {
    const float t0 = static_cast<float>(b) * bar;
    const int ch = level ? b % 4 : (b / 2) % 4;
    if (!level || b % 2 == 0)
      for (int k : chords[static_cast<size_t>(ch)])
        note(v, t0, level ? bar * 2 - 0.1f : bar - 0.05f, midi(k), level ? 0.07f : 0.1f, rate,
             false);
    // Bass: the root on the beats (a level walks in eighths with an octave jump).
    const float root = midi(roots[static_cast<size_t>(ch)]);
    if (level) {
      for (int e = 0; e < 8; ++e)
        note(v, t0 + static_cast<float>(e) * beat / 2, beat / 2 * 0.8f,
             e % 4 == 3 ? root * 2 : root, 0.28f, rate, true);
    } else {
      note(v, t0, beat * 1.8f, root, 0.22f, rate, true);
      note(v, t0 + beat * 2, beat * 1.8f, root * 1.5f, 0.16f, rate, true);
    }
    // Melody: every bar in a level; in the menu the tune rests every other phrase.
    const auto& tune =
        level ? levelHook[static_cast<size_t>(b % 4)] : menuTune[static_cast<size_t>(b % 4)];
    if (level || (b / 4) % 2 == 0)
      for (int e = 0; e < 8; ++e)
        if (tune[static_cast<size_t>(e)] >= 0)
          note(v, t0 + static_cast<float>(e) * beat / 2, beat * 0.45f,
               midi(penta[static_cast<size_t>(tune[static_cast<size_t>(e)])]),
               level ? 0.16f : 0.13f, rate, true);
    if (level) {  // drums: kick on 1 and 3 (and the and of 4), snare on 2 and 4, hats in eighths
      for (float k : {0.0f, 2.0f, 3.5f}) kick(v, t0 + k * beat, rate);
      for (float s : {1.0f, 3.0f}) hiss(v, t0 + s * beat, 0.2f, 18, 0.35f, 190, rate, n);
      for (int e = 0; e < 8; ++e)
        hiss(v, t0 + static_cast<float>(e) * beat / 2, 0.05f, 70, e % 2 ? 0.12f : 0.07f, 0, rate,
             n);
    }
  }
  // The tails of the last bar's notes wrap to the loop's start, so it joins cleanly.
  for (size_t i = loopLength; i < v.size(); ++i) v[i - loopLength] += v[i];
  v.resize(loopLength);
  normalise(v, 0.6f);
  return v;
}

}  // namespace

std::vector<float> synthesise(std::string_view rawName, double length, int rate) {
  std::string name(rawName);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const float len = static_cast<float>(std::clamp(length, 0.03, 600.0));
  std::vector<float> v;
  if (name.rfind("call_", 0) == 0)
    v = creatureCall(name.substr(5), rate);
  else if (has(name, "ambience") || has(name, "ambient"))
    v = ambience(rate, length);
  else if (has(name, "music") || has(name, "theme") || has(name, "bgm") || has(name, "loop"))
    v = music(rate, length, has(name, "level") || has(name, "game") || has(name, "hunt"));
  else if (has(name, "click") || has(name, "button"))
    v = blip(rate, 3000, 0.03f, 120);
  else if (has(name, "type") || has(name, "tick") || has(name, "count"))
    v = blip(rate, 1800, 0.025f, 160);
  else if (has(name, "grenade") || has(name, "explo") || has(name, "blast"))
    v = blast(rate, std::min(len, 2.2f));
  else if (has(name, "gun") || has(name, "shot") || has(name, "fire") || has(name, "bullet"))
    v = noiseBurst(rate, std::min(len, 0.45f), 14, 70, 0.6f);
  else if (has(name, "footstep") || has(name, "step"))
    v = footstep(rate, has(name, "heavy"));
  else if (has(name, "hit") || has(name, "impact") || has(name, "punch") || has(name, "thud"))
    v = noiseBurst(rate, std::min(len, 0.25f), 22, 90, 0.9f);
  else if (has(name, "roar"))
    v = creatureCall("lion", rate);
  else if (has(name, "growl") || has(name, "snarl") || has(name, "bear") || has(name, "lion") ||
           has(name, "tiger") || has(name, "cheetah"))
    v = creatureCall(has(name, "growl") || has(name, "snarl") ? "bear" : name, rate);
  else if (has(name, "nitro") || has(name, "engine"))
    v = noiseBurst(rate, std::min(len, 0.8f), 3, 45, 0.5f);
  else
    v = blip(rate, 660, std::min(len, 0.2f), 18);
  if (!has(name, "ambien") && !has(name, "music") && !has(name, "theme") && !has(name, "bgm") &&
      !has(name, "loop"))
    normalise(v);
  return v;
}

}  // namespace savanna::desktop

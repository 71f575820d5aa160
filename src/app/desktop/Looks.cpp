#include "app/desktop/Looks.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace savanna::desktop {

engine::Color hexColor(unsigned rgb, float a) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
          a};
}

namespace {

CreatureLook make(std::string kind, Build b, unsigned body, unsigned accent, float length,
                  float legs, float bulk) {
  CreatureLook l;
  l.kind = std::move(kind);
  l.build = b;
  l.body = hexColor(body);
  l.accent = hexColor(accent);
  l.length = length;
  l.legs = legs;
  l.bulk = bulk;
  return l;
}

const std::array<CreatureLook, 17>& table() {
  static const std::array<CreatureLook, 17> looks = [] {
    std::array<CreatureLook, 17> t;
    size_t i = 0;
    auto add = [&](CreatureLook l) {
      t[i++] = std::move(l);
      return &t[i - 1];
    };
    add(make("white tiger", Build::Quadruped, 0xEDE7DC, 0x2A2622, 2.2f, 0.38f, 0.34f))->stripes =
        true;
    add(make("tiger", Build::Quadruped, 0xD9822B, 0x1E1A16, 2.2f, 0.38f, 0.34f))->stripes = true;
    add(make("lion", Build::Quadruped, 0xC89A52, 0x7A4E22, 2.0f, 0.42f, 0.36f))->mane = true;
    add(make("gorilla", Build::Upright, 0x3B3633, 0x7D7670, 0.8f, 0.35f, 0.7f))->tail = false;
    add(make("rhinoceros", Build::Quadruped, 0x8F8A82, 0xD8CFC0, 1.9f, 0.32f, 0.55f))->horns = true;
    add(make("bear", Build::Quadruped, 0x5B4030, 0x8A6A4F, 1.6f, 0.36f, 0.55f));
    add(make("deer", Build::Quadruped, 0xB5793F, 0xEFE6D6, 1.4f, 0.55f, 0.32f))->horns = true;
    add(make("gazelle", Build::Quadruped, 0xC9965B, 0xEFE6D6, 1.3f, 0.58f, 0.3f))->horns = true;
    add(make("zebra", Build::Quadruped, 0xEDEDED, 0x1E1E1E, 1.6f, 0.5f, 0.36f))->stripes = true;
    add(make("pig", Build::Quadruped, 0xD9A7A0, 0xB98580, 1.6f, 0.3f, 0.55f));
    add(make("goat", Build::Quadruped, 0xA89276, 0xD8CFC0, 1.4f, 0.48f, 0.38f))->horns = true;
    add(make("sheep", Build::Quadruped, 0xE8E1D2, 0x3E3A36, 1.4f, 0.42f, 0.5f));
    add(make("cow", Build::Quadruped, 0xEDE4D8, 0x3E3A36, 1.7f, 0.42f, 0.5f))->horns = true;
    add(make("buffalo", Build::Quadruped, 0x3E3A36, 0xD8CFC0, 1.7f, 0.4f, 0.55f))->horns = true;
    add(make("cheetah", Build::Quadruped, 0xD9A84E, 0x1E1A16, 2.1f, 0.55f, 0.28f))->stripes = true;
    add(make("elephant", Build::Elephant, 0x8C8780, 0xEDE3CF, 1.5f, 0.45f, 0.6f))->trunk = true;
    auto* hunter = add(make("hunter", Build::Upright, 0x9C8B5E, 0x2D2A26, 0.5f, 0.48f, 0.6f));
    hunter->hat = true;
    hunter->tail = false;
    return t;
  }();
  return looks;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

const CreatureLook* lookForText(std::string_view text) {
  std::string t = lower(text);
  for (const CreatureLook& l : table()) {
    if (l.kind.empty()) continue;
    // "deer stag" is matched by its first word too.
    std::string first = l.kind.substr(0, l.kind.find(' '));
    if (t.find(l.kind) != std::string::npos ||
        (l.kind.find(' ') != std::string::npos && first != "white" &&
         t.find(first) != std::string::npos))
      return &l;
  }
  if (t.find("rhino") != std::string::npos) return lookForText("rhinoceros");
  return nullptr;
}

Body bodyFromGuess(const CreatureLook& l, float height) {
  Body b;
  b.kind = l.kind;
  b.upright = l.build == Build::Upright;
  b.body = l.body;
  b.accent = l.accent;
  b.coat = l.stripes ? Coat::Stripes : Coat::Plain;
  const float h = std::max(0.4f, height);
  b.shoulder = b.upright ? h : h * 0.8f;
  b.legs = h * l.legs;
  b.length = b.upright ? h * 0.3f : h * l.length * 0.62f;
  b.width = b.upright ? h * 0.3f : b.length * l.bulk;
  b.head = h * (l.build == Build::Elephant ? 0.36f : 0.26f);
  b.tail = l.tail ? h * 0.35f : 0.0f;
  b.horns = l.horns && l.kind != "deer";
  b.antlers = l.horns && l.kind == "deer";
  b.trunk = b.tusks = l.trunk;
  b.mane = l.mane;
  b.hat = l.hat;
  return b;
}

PropKind propForText(std::string_view text) {
  std::string t = lower(text);
  struct Word {
    const char* word;
    PropKind kind;
  };
  static constexpr Word words[] = {
      {"tree", PropKind::Tree},    {"acacia", PropKind::Tree}, {"rock", PropKind::Rock},
      {"boulder", PropKind::Rock}, {"stone", PropKind::Rock},  {"bush", PropKind::Bush},
      {"grass", PropKind::Grass},  {"water", PropKind::Water}, {"pond", PropKind::Water}};
  for (const Word& w : words)
    if (t.find(w.word) != std::string::npos) return w.kind;
  return PropKind::None;
}

}  // namespace savanna::desktop

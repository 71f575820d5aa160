/*
 * Turns free text into default appearances. A fixed table of creature kinds is searched for a name
 * contained in the text, and the row found is scaled by a height into a full content look; props
 * come from a shorter word list in the same way. Both searches ignore case and take the first row
 * that matches, so row order decides between overlapping names. The table is built once, on first
 * use, and the pointers handed out point into it.
 */
#include "app/desktop/Looks.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace savanna::desktop {

// Takes one byte per channel from 0xRRGGBB and ignores bits above the low 24: 0xD9822B gives 217,
// 130 and 43 over 255, about 0.85, 0.51 and 0.17.
engine::Color hexColor(unsigned rgb, float a) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
          a};
}

namespace {

using content::BodyPlan;
using content::Pattern;

CreatureLook make(std::string kind, BodyPlan plan, unsigned body, unsigned accent, float length,
                  float bulk, uint32_t features = 0, Pattern pattern = Pattern::Plain) {
  CreatureLook l;
  l.kind = std::move(kind);
  l.plan = plan;
  l.body = hexColor(body);
  l.accent = hexColor(accent);
  l.length = length;
  l.bulk = bulk;
  l.features = features;
  l.pattern = pattern;
  return l;
}

const std::array<CreatureLook, 17>& table() {
  // The size must equal the number of add calls below: one more call would write past the array,
  // and one fewer would leave a row with an empty kind, which lookForText skips.
  static const std::array<CreatureLook, 17> looks = [] {
    std::array<CreatureLook, 17> t;
    size_t i = 0;
    // Hands back the stored row, so flags that make does not take, such as the mane, can be set on
    // it.
    auto add = [&](CreatureLook l) {
      t[i++] = std::move(l);
      return &t[i - 1];
    };
    using namespace content;
    // Stands before "tiger", since a text holding "white tiger" also holds "tiger" and the first
    // match wins.
    add(make("white tiger", BodyPlan::BigCat, 0xEDE7DC, 0x2A2622, 2.4f, 0.6f, kWhiteBelly,
             Pattern::Stripes));
    add(make("tiger", BodyPlan::BigCat, 0xD9822B, 0x1E1A16, 2.4f, 0.6f, kWhiteBelly,
             Pattern::Stripes));
    add(make("lion", BodyPlan::BigCat, 0xC89A52, 0x7A4E22, 2.0f, 0.55f, kTuftedTail))->mane = true;
    add(make("gorilla", BodyPlan::Primate, 0x3B3633, 0x7D7670, 0.7f, 0.53f, kGreyBack));
    add(make("rhinoceros", BodyPlan::Pachyderm, 0x8F8A82, 0xD8CFC0, 1.9f, 0.76f, kTwoHorns))
        ->horns = true;
    add(make("bear", BodyPlan::Bear, 0x5B4030, 0x8A6A4F, 1.6f, 0.7f, kHump));
    add(make("deer", BodyPlan::HoofedRunner, 0xB5793F, 0xEFE6D6, 1.3f, 0.38f, kWhiteBelly))
        ->antlers = true;
    add(make("gazelle", BodyPlan::HoofedRunner, 0xC9965B, 0xEFE6D6, 1.3f, 0.4f,
             kLyreHorns | kWhiteBelly))
        ->horns = true;
    add(make("zebra", BodyPlan::HoofedRunner, 0xEDEDED, 0x1E1E1E, 1.5f, 0.43f,
             kUprightMane | kTuftedTail, Pattern::Stripes));
    add(make("pig", BodyPlan::PigLike, 0xD9A7A0, 0xB98580, 1.7f, 0.85f, kSnout | kCurledTail));
    add(make("goat", BodyPlan::HoofedRunner, 0xA89276, 0xD8CFC0, 1.4f, 0.5f, kBeard))->horns = true;
    add(make("sheep", BodyPlan::HoofedRunner, 0xE8E1D2, 0x3E3A36, 1.4f, 0.62f,
             kFleece | kDarkFace));
    add(make("cow", BodyPlan::HeavyGrazer, 0xEDE4D8, 0x3E3A36, 1.45f, 0.57f, kShortHorns,
             Pattern::Patches))
        ->horns = true;
    add(make("buffalo", BodyPlan::HeavyGrazer, 0x3E3A36, 0xD8CFC0, 1.6f, 0.62f, kHornBoss))->horns =
        true;
    add(make("cheetah", BodyPlan::BigCat, 0xD9A84E, 0x1E1A16, 2.1f, 0.44f, kTearLines | kWhiteBelly,
             Pattern::Spots));
    auto* elephant =
        add(make("elephant", BodyPlan::Pachyderm, 0x8C8780, 0xEDE3CF, 1.4f, 0.62f, kWideEars));
    elephant->trunk = elephant->tusks = true;
    add(make("hunter", BodyPlan::Human, 0x9C8B5E, 0x3E3A2E, 0.28f, 0.25f, kHat | kRifle));
    return t;
  }();
  return looks;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower needs a non-negative value, hence unsigned char for bytes above 127.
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
    // "white" alone does not count; otherwise "white goat" would stop at the first row as a tiger.
    if (t.find(l.kind) != std::string::npos ||
        (l.kind.find(' ') != std::string::npos && first != "white" &&
         t.find(first) != std::string::npos))
      return &l;
  }
  // "rhino" is shorter than the table's word, so the search above misses it. The second call ends
  // at once, because "rhinoceros" is a row.
  if (t.find("rhino") != std::string::npos) return lookForText("rhinoceros");
  return nullptr;
}

content::Look lookFromGuess(const CreatureLook& g, float height) {
  content::Look l;
  // Every size below is a multiple of this height, held to at least 0.4. A lion 1.0 tall becomes
  // 2.0 long and 0.55 wide, with legs of 0.5.
  const float h = std::max(0.4f, height);
  l.plan = g.plan;
  l.features = g.features;
  l.pattern = g.pattern;
  l.body = g.body;
  l.accent = g.accent;
  l.height = h;
  l.length = h * g.length;
  l.width = h * g.bulk;
  l.headSize = h * (g.plan == content::BodyPlan::Pachyderm ? 0.34f : 0.28f);
  l.legLength = h * 0.5f;
  l.tailLength =
      g.plan == content::BodyPlan::Human || g.plan == content::BodyPlan::Primate ? 0.0f : h * 0.45f;
  l.upright = g.plan == content::BodyPlan::Human;
  l.horns = g.horns;
  l.antlers = g.antlers;
  l.tusks = g.tusks;
  l.trunk = g.trunk;
  l.mane = g.mane;
  return l;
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
  // Earlier words win: "PondRock" is a Rock, as "rock" precedes "pond" in the list.
  for (const Word& w : words)
    if (t.find(w.word) != std::string::npos) return w.kind;
  return PropKind::None;
}

}  // namespace savanna::desktop

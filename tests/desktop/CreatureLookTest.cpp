// Every creature kind and player character drawn under Mesa's software
// renderer: from the side at 25 m (in the detail it has there), fitted to the
// frame, each kind's silhouette differs from every other kind's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/desktop/FigureStudio.h"
#include "scenes/ContentLoader.h"

namespace savanna::desktop {
namespace {

using Mask = std::vector<bool>;

TEST(CreatureLook, EveryKindHasItsOwnSideSilhouette) {
  std::string error;
  auto content = content::loadContent(SAVANNA_SOURCE_CONTENT_DIR, error);
  ASSERT_TRUE(content) << error;
  std::map<std::string, content::Look> kinds;
  // Creatures and player characters share one map keyed by name, so guns with the same avatar
  // leave a single entry, with the look of the last one.
  for (const auto& c : content->creatures) kinds[std::string(content::kindName(c.kind))] = c.look;
  for (const auto& g : content->characters.guns) kinds[g.avatar] = g.look;
  constexpr int kW = 160, kH = 100;
  FigureStudio studio;
  ASSERT_TRUE(studio.open(kW, kH, error)) << error;
  std::map<std::string, Mask> masks;
  std::map<std::string, std::array<int, 3>> colours;
  for (const auto& [name, look] : kinds) {
    FigureStudio::Shot side{name, look, 0, 0, 90, 0, true, false};
    studio.draw(side, 0, 0, kW, kH);
    std::vector<uint8_t> px = studio.pixels();
    Mask m(static_cast<size_t>(kW * kH));
    std::array<int, 3> sum{};
    int n = 0;
    for (size_t i = 0; i < m.size(); ++i) {
      const uint8_t* p = &px[i * 4];
      // A pixel belongs to the figure when its three channel differences add up to more than 12: 4
      // in each channel is still background, 5, 4 and 4 is not.
      m[i] = std::abs(p[0] - FigureStudio::kBackground[0]) +
                 std::abs(p[1] - FigureStudio::kBackground[1]) +
                 std::abs(p[2] - FigureStudio::kBackground[2]) >
             12;
      if (m[i]) {
        for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c)] += p[c];
        ++n;
      }
    }
    // At least 1001 of the 16000 pixels must be drawn. This also keeps the count from being zero
    // in the averages below and in the overlap ratio further down.
    ASSERT_GT(n, kW * kH / 16) << name << " barely drawn";
    for (int& s : sum) s /= n;
    masks[name] = std::move(m);
    colours[name] = sum;
  }
  for (auto a = masks.begin(); a != masks.end(); ++a)
    for (auto b = std::next(a); b != masks.end(); ++b) {
      // The white tiger is the tiger's colouring: told apart by its coat.
      if ((a->first == "tiger" && b->first == "whiteTiger") ||
          (a->first == "whiteTiger" && b->first == "tiger")) {
        const auto &ca = colours[a->first], &cb = colours[b->first];
        // The mean colours must differ by more than 60 in total: 20 in each channel fails, 21 in
        // each passes.
        EXPECT_GT(std::abs(ca[0] - cb[0]) + std::abs(ca[1] - cb[1]) + std::abs(ca[2] - cb[2]), 60);
        continue;
      }
      int both = 0, either = 0;
      for (size_t i = 0; i < a->second.size(); ++i) {
        both += a->second[i] && b->second[i];
        either += a->second[i] || b->second[i];
      }
      // Shared pixels over the pixels covered by either figure. Two masks of 2000 pixels with 1800
      // in common give 1800 / 2200, about 0.82, and pass; with 1900 in common they give 1900 /
      // 2100, about 0.90, and fail.
      const float overlap = static_cast<float>(both) / static_cast<float>(either);
      EXPECT_LT(overlap, 0.85f) << a->first << " and " << b->first << " share a silhouette";
    }
}

}  // namespace
}  // namespace savanna::desktop

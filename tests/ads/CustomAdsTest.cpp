/*
 * Checks how house-ad banners are chosen, shown, held back and closed. SetUp registers a banner
 * template, makeController gives its path to the controller, and ShowAd creates banners from it,
 * which the tests then count and identify by link. The choice itself is tested with explicit
 * draws, while the tests that go through ShowAd rely on the engine's own draws.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "ads/CustomAdsController.h"
#include "ads/CustomAdsURL.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Image.h"

namespace savanna {
namespace {

constexpr const char* kBannerPath = "PrefabUI/HouseAd";

// The name goes into both the picture and the link, so a banner on screen can be traced back to
// its entry.
CustomAdsData banner(const std::string& name, int weight) {
  return CustomAdsData{name + ".png", "https://example.test/" + name, weight};
}

class CustomAdsTest : public test::AdsTest {
 protected:
  // Builds the smallest banner the tests need: a root with the link script and one picture for
  // that script to fill.
  void SetUp() override {
    engine().registerTemplate(kBannerPath, [](engine::Engine& e, engine::Object* parent) {
      engine::Object* root = e.createObject("HouseAd", parent);
      engine::Image* picture = e.createObject("Picture", root)->addComponent<engine::Image>();
      root->addComponentWith<CustomAdsURL>([&](CustomAdsURL& u) { u.graphicImage = picture; });
      return root;
    });
  }

  CustomAdsController* makeController(std::vector<CustomAdsData> ads) {
    return make<CustomAdsController>(
        [&](CustomAdsController& c) {
          // Must be the path registered in SetUp, or ShowAd has no template to create.
          c.adsDisplayTemplate = kBannerPath;
          c.adsData = std::move(ads);
        },
        "HouseAds");
  }

  // The banners on screen (not yet removed), by link.
  std::vector<CustomAdsURL*> banners() { return engine().findObjectsOfType<CustomAdsURL>(); }
};

// Every draw of the range, so the split is exact rather than sampled.
TEST_F(CustomAdsTest, WeightedChoiceGivesTheFirstEntryOneExtraDraw) {
  struct Case {
    const char* what;
    std::vector<int> weights;
    std::vector<int> expectedWins;
  };
  // A banner wins when the draw is at most the running sum of weights. For 50, 30 and 20 the sums
  // are 50, 80 and 100, so draws 0 to 50 give the first 51 wins, 51 to 80 give the second 30, and
  // 81 to 99 give the third 19. In 10, 0, 10 the middle sum is still 10, which the first banner
  // has already taken.
  const Case cases[] = {
      {"two equal banners", {100, 100}, {101, 99}},
      {"three banners", {50, 30, 20}, {51, 30, 19}},
      {"a zero weight in the middle", {10, 0, 10}, {11, 0, 9}},
      {"a single banner", {7}, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CustomAdsData> ads;
    int total = 0;
    for (int w : c.weights) {
      ads.push_back(banner("b", w));
      total += w;
    }
    std::vector<int> wins(ads.size(), 0);
    for (int draw = 0; draw < total; ++draw) {
      const int chosen = CustomAdsController::chooseBanner(ads, draw);
      // Stops the test here, because a result of -1 would index far outside wins on the next line.
      ASSERT_GE(chosen, 0) << "draw " << draw;
      ++wins[static_cast<size_t>(chosen)];
    }
    EXPECT_EQ(wins, c.expectedWins);
  }
  // The running sum is 0 and the draw is 0, so the first banner already qualifies; an empty list
  // has no index to give and yields -1.
  EXPECT_EQ(CustomAdsController::chooseBanner({banner("a", 0), banner("b", 0)}, 0), 0)
      << "all weights 0: the first banner";
  EXPECT_EQ(CustomAdsController::chooseBanner({}, 0), -1);
}

TEST_F(CustomAdsTest, ShowAdCreatesTheChosenBannerAtTopLevel) {
  CustomAdsController* c = makeController({banner("first", 100), banner("second", 100)});
  std::map<std::string, int> shown;
  for (int i = 0; i < 200; ++i) c->ShowAd();
  ASSERT_EQ(banners().size(), 200u) << "every call creates its own banner";
  for (CustomAdsURL* b : banners()) {
    EXPECT_EQ(b->object().parent(), nullptr);
    ++shown[b->url];
    const std::string name = b->url.substr(b->url.rfind('/') + 1);
    EXPECT_EQ(b->graphicImage->spriteId(), name + ".png");
  }
  EXPECT_EQ(shown.size(), 2u) << "a seeded run still shows both";
}

TEST_F(CustomAdsTest, DrawsStayBelowTheTotalWeight) {
  // With weights 1 and 1 both draws (0 and 1) land on the first banner.
  CustomAdsController* c = makeController({banner("first", 1), banner("second", 1)});
  // A draw of 2 would reach the second banner's running sum, so seeing only the first one shows
  // that the draws stay below the total.
  for (int i = 0; i < 50; ++i) c->ShowAd();
  for (CustomAdsURL* b : banners()) ASSERT_EQ(b->url, "https://example.test/first");

  // With three weights of 1 the draws are 0, 1 and 2: the first banner wins two
  // of them, the second one, and the last none. A range cut short by one never
  // shows the second banner; a range one too long shows the third.
  for (CustomAdsURL* b : banners()) b->Close();
  // The step removes the closed banners, so the tally below counts only those from the new
  // weights.
  engine().step(1.0 / 60);
  c->adsData = {banner("first", 1), banner("second", 1), banner("third", 1)};
  std::map<std::string, int> shown;
  for (int i = 0; i < 60; ++i) c->ShowAd();
  for (CustomAdsURL* b : banners()) ++shown[b->url];
  EXPECT_GT(shown["https://example.test/first"], 0);
  EXPECT_GT(shown["https://example.test/second"], 0);
  // Uses count because indexing the map would insert the missing key.
  EXPECT_EQ(shown.count("https://example.test/third"), 0u);
}

TEST_F(CustomAdsTest, ZeroWeightsShowTheFirstAndNoBannersShowNothing) {
  makeController({banner("first", 0), banner("second", 0)})->ShowAd();
  ASSERT_EQ(banners().size(), 1u);
  EXPECT_EQ(banners()[0]->url, "https://example.test/first");

  // Reuses the controller made above through Instance(). The banner count staying at 1 shows that
  // an empty list creates nothing.
  CustomAdsController::Instance()->adsData.clear();
  CustomAdsController::Instance()->ShowAd();
  EXPECT_EQ(banners().size(), 1u);
}

TEST_F(CustomAdsTest, CountdownShowsEveryOtherCallAndTheNoAdsFlagVetoes) {
  CustomAdsController* c = makeController({banner("only", 100)});
  std::vector<size_t> after;
  for (int i = 0; i < 4; ++i) {
    c->ShowCustomBannerAdIfNoAds();
    after.push_back(banners().size());
  }
  // Calls 1 and 3 show a banner, calls 2 and 4 only count down.
  EXPECT_EQ(after, (std::vector<size_t>{1, 1, 2, 2}));

  // ShowAd is called directly and leaves the countdown alone, so these two banners raise the total
  // from 2 to 4 and the next countdown call is still the fifth.
  for (const char* flag : {"TRUE", "True"}) {  // only the exact text vetoes
    engine().prefs().setString("remove_ads", flag);
    c->ShowAd();
  }
  EXPECT_EQ(banners().size(), 4u);

  engine().prefs().setString("remove_ads", "true");
  // Calls 5 and 7 are due but vetoed, and call 6 would have been skipped anyway.
  for (int i = 0; i < 3; ++i) c->ShowCustomBannerAdIfNoAds();  // calls 5 to 7
  EXPECT_EQ(banners().size(), 4u);
  engine().prefs().deleteKey("remove_ads");
  c->ShowCustomBannerAdIfNoAds();  // call 8: the veto still reset the countdown
  EXPECT_EQ(banners().size(), 4u);
  c->ShowCustomBannerAdIfNoAds();  // call 9
  EXPECT_EQ(banners().size(), 5u);
}

TEST_F(CustomAdsTest, OpeningTheLinkRemovesTheBannerInTheSameStep) {
  CustomAdsController* c = makeController({banner("only", 100)});
  c->ShowAd();
  c->ShowAd();
  ASSERT_EQ(banners().size(), 2u);
  // Both pointers are taken before either banner goes, since the list's positions may change once
  // one is removed.
  CustomAdsURL* opened = banners()[0];
  CustomAdsURL* closed = banners()[1];

  opened->OpenURL();
  // Checked before any step, so the banner must be marked within OpenURL itself.
  EXPECT_TRUE(opened->isDoomed());
  const auto urls = engine().events().ofKind("url.open");
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].subject, "https://example.test/only");

  closed->Close();
  engine().step(1.0 / 60);
  EXPECT_TRUE(banners().empty());
  EXPECT_EQ(engine().events().count("url.open"), 1u) << "closing opens nothing";
}

TEST_F(CustomAdsTest, LaterCopyDestroysItself) {
  CustomAdsController* first = makeController({});
  CustomAdsController* copy = makeController({});
  // No step is run: the copy must already be marked for destruction when its creation returns,
  // with the first controller still the instance.
  EXPECT_TRUE(copy->isDoomed());
  EXPECT_EQ(CustomAdsController::Instance(), first);
  EXPECT_TRUE(first->object().isPersistent());
}

}  // namespace
}  // namespace savanna

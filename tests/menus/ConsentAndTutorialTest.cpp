/*
 * Drives the consent gate and the menu tutorial through a simulated engine, frame by frame, and
 * checks what they leave in preferences, events and object state. The consent tests build a fresh
 * engine per launch, store a policy value first, then add the gate and step. The tutorial tests
 * equip a weapon before the tutorial is created, because the equipped id decides whether it shows.
 * Both parts mix real and game time, so the time scale and the lengths of the runs carry the
 * meaning of many checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MenuTestSupport.h"
#include "menus/MainMenuTutorial.h"
#include "menus/StarterScriptConsent.h"
#include "platform/core/Log.h"
#include "progress/GameLinks.h"

namespace savanna {
namespace {

using test::kFrame;

// The first scene: the gate with its panel, loading screen and bar; the
// managers template and the main menu scene, counting their builds.
struct FirstScene {
  explicit FirstScene(engine::Engine& e) : engine(e) {
    // The callbacks capture this, so a FirstScene has to stay at one address and alive while its
    // engine can still run them. The tests declare it after the engine and leave it in place.
    e.registerTemplate("PluginManagers", [this](engine::Engine& en, engine::Object* parent) {
      ++managersMade;
      return en.createObject("PluginManagers", parent);
    });
    // Sixty preparation steps: one per frame, so the bar is seen to fill.
    e.registerScene(
        "MainMenuUI", [this](engine::Engine&) { ++menuBuilds; },
        std::vector<engine::Engine::PrepareStep>(60, [] {}));
    engine::Object* root = e.createObject("Consent");
    panel = e.createObject("Panel", root, false);
    // Created active, unlike the panel. The accept and launch tests rely on the gate to hide it.
    loadingPanel = e.createObject("Loading", root);
    filler = e.createObject("Bar", root)->addComponent<engine::Image>();
    filler->setFillAmount(0.0f);
    // Added last, when the objects it points at exist. The callback fills the fields of the gate
    // from them.
    gate = root->addComponentWith<StarterScriptConsent>([&](StarterScriptConsent& g) {
      g.pluginMangers = "PluginManagers";
      g.panel = panel;
      g.loadingPanel = loadingPanel;
      g.loadingFiller = filler;
    });
  }

  engine::Engine& engine;
  engine::Object* panel = nullptr;
  engine::Object* loadingPanel = nullptr;
  engine::Image* filler = nullptr;
  StarterScriptConsent* gate = nullptr;
  int managersMade = 0;
  int menuBuilds = 0;
};

class ConsentTest : public ::testing::Test {
 protected:
  // The gate turns debug logging off through a static switch that outlives the engine, so it is
  // turned back on for whichever test runs next.
  void TearDown() override { engine::Log::setDebugEnabled(true); }
};

TEST_F(ConsentTest, PanelIsShownOnEveryLaunchUntilAccepted) {
  struct Case {
    std::optional<std::string> stored;  // "PrivacyPolicy" before the launch
    bool asks;
  };
  const Case cases[] = {{std::nullopt, true},
                        {"consentRequired", true},
                        {"consented", true},  // only the exact text counts
                        {"Consented", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(absent)"));
    engine::Engine e;
    // An absent value is left absent here, so the first case proves that the gate writes
    // "consentRequired" by itself, before any frame has run.
    if (c.stored) e.prefs().setString("PrivacyPolicy", *c.stored);
    FirstScene scene(e);
    EXPECT_EQ(e.prefs().getString("PrivacyPolicy"), c.stored.value_or("consentRequired"));
    EXPECT_FALSE(scene.loadingPanel->activeSelf());
    e.step(kFrame);
    EXPECT_FALSE(engine::Log::debugEnabled());
    EXPECT_TRUE(e.services().screenNeverSleeps());
    EXPECT_EQ(scene.panel->activeSelf(), c.asks);
    EXPECT_EQ(scene.managersMade, c.asks ? 0 : 1);
    // Long enough for a whole load: 0.5 s of waiting plus sixty one-frame steps, about 1 s at 60
    // frames a second, comes to 1.5 s.
    e.runFor(2.0);
    EXPECT_EQ(scene.menuBuilds, c.asks ? 0 : 1);
    // Reset inside the loop as well, or the next case would find logging already off and its check
    // would prove nothing.
    engine::Log::setDebugEnabled(true);
  }
}

TEST_F(ConsentTest, ReadStoresNothingAndAcceptLoadsTheMenuOnRealTime) {
  engine::Engine e;
  GameLinks links;
  links.privacyPolicyUrl = "https://savannahunt.example/privacy";
  GameLinks::set(links);
  FirstScene scene(e);
  e.step(kFrame);
  // Taken after the first frame, so the value the gate stores at launch is part of the snapshot
  // and a later difference can come just from the read button.
  const auto stored = e.prefs().entries();
  scene.gate->ReadBtnClicked();
  scene.gate->ReadBtnClicked();
  EXPECT_EQ(e.prefs().entries(), stored);
  const auto opened = e.events().ofKind("url.open");
  // Each press opens the page again, and the panel stays up because reading is not consent.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].subject, "https://savannahunt.example/privacy");
  EXPECT_TRUE(scene.panel->activeSelf());
  e.runFor(1.0);
  EXPECT_EQ(scene.managersMade, 0);

  e.setTimeScale(0.0);  // real-time waits run on regardless
  scene.gate->AcceptBtnClicked();
  // Pressed twice with no frame between, so the guard against a second load must already hold when
  // the first call returns.
  scene.gate->AcceptBtnClicked();
  EXPECT_EQ(e.prefs().getString("PrivacyPolicy"), "Consented");
  EXPECT_TRUE(scene.loadingPanel->activeSelf());
  EXPECT_FALSE(scene.panel->activeSelf());
  EXPECT_EQ(scene.managersMade, 1) << "a second press starts no second load";
  // 0.45 s is still inside the 0.5 s wait, so no load object exists yet.
  e.runFor(0.45);
  EXPECT_EQ(scene.gate->menuLoad(), nullptr) << "the load starts after 0.5 s";
  // Now 0.75 s after the press, about 0.25 s into the load. At 60 frames a second that is some 15
  // of the 60 steps, which puts the bar clearly between empty and 0.9.
  e.runFor(0.3);
  ASSERT_NE(scene.gate->menuLoad(), nullptr);
  EXPECT_GT(scene.filler->fillAmount(), 0.0f);
  EXPECT_LT(scene.filler->fillAmount(), 0.9f);
  EXPECT_EQ(scene.menuBuilds, 0);
  e.runFor(1.5);
  EXPECT_EQ(scene.menuBuilds, 1);
  EXPECT_EQ(e.activeScene(), "MainMenuUI");
}

class TutorialTest : public test::MenuTest {
 protected:
  MainMenuTutorial* makeTutorial(const std::string& equipped) {
    makeManagers();
    // Must come before the tutorial is added, since the test cases differ by this id alone.
    arsenal()->EquipWeapon(equipped);
    panel = engine().createObject("Tutorial", nullptr, false);
    // Steps start active under an inactive panel, so a later "000" shows that the tutorial
    // switched each one off. They are appended, so a second call in one test needs steps cleared
    // first.
    for (int i = 0; i < 3; ++i) steps.push_back(engine().createObject("Step", panel));
    std::vector<engine::Ref<engine::Object>> refs(steps.begin(), steps.end());
    auto* tutorial = engine().createObject("Tutor")->addComponentWith<MainMenuTutorial>(
        [&](MainMenuTutorial& t) {
          t.TutorialPanel = panel;
          t.AllButtons = refs;
        });
    engine().step(kFrame);
    return tutorial;
  }
  // One digit per step in order, so "010" means the second is on. It reads each step's own flag
  // and ignores whether the panel is hidden.
  std::string shownSteps() const {
    std::string out;
    for (engine::Object* s : steps) out += s->activeSelf() ? '1' : '0';
    return out;
  }

  engine::Object* panel = nullptr;
  std::vector<engine::Object*> steps;
};

TEST_F(TutorialTest, ShownOnlyWhenTheEquippedIdIsNon) {
  // The lower-case "non" is here because the comparison respects case: just "NON" brings the
  // tutorial up.
  for (const char* equipped : {"", "Lion", "non"}) {
    SCOPED_TRACE(equipped);
    makeTutorial(equipped);
    engine().runFor(0.5);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(shownSteps(), "000");
    steps.clear();
  }
}

TEST_F(TutorialTest, StepsAppearOnGameTimeAndStopAtTheLast) {
  MainMenuTutorial* tutorial = makeTutorial("NON");
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(shownSteps(), "000");
  engine().runFor(0.25);
  EXPECT_EQ(shownSteps(), "100");
  // The current step goes at once, while the next one waits for game time to pass.
  tutorial->ShowNextStep();
  EXPECT_EQ(shownSteps(), "000");
  engine().setTimeScale(0.0);
  engine().runFor(0.5);
  EXPECT_EQ(shownSteps(), "000") << "the step waits in game time";
  engine().setTimeScale(1.0);
  engine().runFor(0.25);
  EXPECT_EQ(shownSteps(), "010");
  // Five presses from index 1 would run past the three steps. The index stops at 2 and the last
  // step is the one shown.
  for (int i = 0; i < 5; ++i) tutorial->ShowNextStep();
  engine().runFor(0.25);
  EXPECT_EQ(shownSteps(), "001");
  EXPECT_EQ(tutorial->index, 2);
}

TEST_F(TutorialTest, GrantGivesItsFiveEffectsAndRefreshesTheMenu) {
  MainMenuTutorial* tutorial = makeTutorial("NON");
  makeMenu();
  engine().step(kFrame);
  engine().runFor(0.25);
  // The grant is checked as a difference, so the starting balance does not matter.
  const int before = balance();
  tutorial->ForVideoUnlockAll();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(shownSteps(), "000");
  EXPECT_EQ(prefs().getString("remove_ads"), "true");
  EXPECT_EQ(balance(), before + 10000);
  for (const char* gun : {"Lion", "Tiger", "Bear"}) {
    EXPECT_EQ(arsenal()->GetWeaponStatus(gun), "Purchase") << gun;
  }
  EXPECT_EQ(prefs().getString("unlockedAll"), "true");
  // No frame runs between the grant and these checks, so the menu has to be refreshed within the
  // call itself.
  EXPECT_EQ(coins->text(), std::to_string(before + 10000));
  EXPECT_FALSE(noAds->activeSelf());
}

}  // namespace
}  // namespace savanna

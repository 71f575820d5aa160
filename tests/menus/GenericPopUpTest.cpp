/*
 * Opens pop-ups from a registered template and checks how they are filled, what their main button
 * does and how they close. A press compares the stored action id with the known ones, then closes,
 * opens a link or asks for a video, and an unknown id does nothing. Closing has two clocks: input
 * stops and the animation runs at once, while the object is removed after a little over a second
 * of game time. The tests hold the pop-up through a Ref so that they can see it vanish.
 */
#include "menus/GenericPopUp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PopUpTestSupport.h"
#include "ads/AdsMediationScript.h"
#include "ads/UltimatePluginManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "progress/SoundController.h"

namespace savanna {
namespace {

constexpr double kFrame = 1.0 / 60;

class GenericPopUpTest : public test::PopUpTest {
 protected:
  // Registers the default template. A test that needs another animator position registers again
  // before it opens a pop-up.
  void SetUp() override { registerPopUp(); }

  // Called just by the test that expects ad requests. Without these components a press on
  // WatchVideo goes straight to the "not available" message.
  void makeAdManagers() {
    engine().createObject("Adapter")->addComponent<AdsMediationScript>();
    engine().createObject("Plugins")->addComponent<UltimatePluginManager>();
  }
  void makeSoundController() {
    engine::Object* obj = engine().createObject("Audio");
    // The audio source goes on the same object before the controller, so it is already there when
    // the controller is added.
    obj->addComponent<engine::AudioSource>();
    obj->addComponentWith<SoundController>(
        [](SoundController& s) { s.buttonClickClip = engine::AudioClip::make("click", 0.1); });
  }
  // Counts from the start of the engine, not from the last press, so callers compare it with an
  // earlier value.
  size_t urlsOpened() { return engine().events().count("url.open"); }
};

TEST_F(GenericPopUpTest, FillOperationsSetTextsActionAndExitButton) {
  struct Case {
    bool withExit;  // SetPopUpWithExit instead of SetPopUp
    bool hasExitButton;
    const char* exitCaption;
  };
  // The two fill calls take the same arguments and differ in the exit caption: "EXIT" for
  // SetPopUp, "LATER" for SetPopUpWithExit. The caption is set even when the button is hidden.
  for (const Case& c : {Case{false, true, "EXIT"}, Case{false, false, "EXIT"},
                        Case{true, true, "LATER"}, Case{true, false, "LATER"}}) {
    SCOPED_TRACE(testing::Message() << c.withExit << c.hasExitButton);
    // Opened with another action and the opposite exit flag, so the checks below cannot pass on
    // values left from opening.
    GenericPopUp* p = open("Placeholder", !c.hasExitButton);
    if (c.withExit) {
      p->SetPopUpWithExit("RATE US", "Please rate", "RATE", "RATEUS", c.hasExitButton);
    } else {
      p->SetPopUp("RATE US", "Please rate", "RATE", "RATEUS", c.hasExitButton);
    }
    EXPECT_EQ(p->popUpTitleText->text(), "RATE US");
    EXPECT_EQ(p->MsgText->text(), "Please rate");
    EXPECT_EQ(p->ButtonText->text(), "RATE");
    EXPECT_EQ(p->ExitButtonText->text(), c.exitCaption);
    EXPECT_EQ(p->ButtonAction, "RATEUS");
    EXPECT_EQ(p->ExitButton->activeSelf(), c.hasExitButton);
    const auto opened = engine().events().ofKind("popup.open");
    ASSERT_FALSE(opened.empty());
    // The last event must carry the new title and message, so filling a pop-up reports it as
    // opened with its final texts.
    EXPECT_EQ(opened.back().subject, "RATE US");
    EXPECT_EQ(opened.back().detail, "Please rate");
  }
}

TEST_F(GenericPopUpTest, MainButtonCarriesOutOnlyExactActionIds) {
  struct Case {
    const char* action;
    bool closes;
    const char* url;  // opened, or nullptr
  };
  const Case cases[] = {
      {"OK", true, nullptr},
      {"RATEUS", true, "https://play.google.com/store/apps/details?id=com.savannahunt.game"},
      {"PrivacyPolicy", true, "https://savannahunt.example/privacy"},
      {"ok", false, nullptr},
      {"RateUs", false, nullptr},  // the main menu's menu id, not an action
      {"rateus", false, nullptr},
      {"privacypolicy", false, nullptr},
      {"watchvideo", false, nullptr},
      {"", false, nullptr},
      {"Unknown", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    GenericPopUp* p = open(c.action);
    const size_t urlsBefore = urlsOpened();
    // The click succeeds for unknown ids as well: the button is live and it is the action that
    // finds no match.
    ASSERT_TRUE(mainButton(p)->click());
    EXPECT_EQ(p->isClosing(), c.closes);
    // This also tells "watchvideo" from "WatchVideo", because the exact id would have replaced the
    // message.
    EXPECT_EQ(p->MsgText->text(), "Message");
    if (c.url) {
      // An assertion, because the next line reads the last event and needs one to exist.
      ASSERT_EQ(urlsOpened(), urlsBefore + 1);
      EXPECT_EQ(engine().events().ofKind("url.open").back().subject, c.url);
    } else {
      EXPECT_EQ(urlsOpened(), urlsBefore);
    }
  }
}

TEST_F(GenericPopUpTest, StoreLinkEncodesTheApplicationIdentifier) {
  // Unencoded, "&" would begin a second query parameter and "#" a fragment, cutting the identifier
  // short. They become %26 and %23, "=" becomes %3D, and the dots stay.
  engine().services().setAppIdentifier("com.x&y=1#frag");
  open("RATEUS")->PopUpAction();
  EXPECT_EQ(engine().events().ofKind("url.open").back().subject,
            "https://play.google.com/store/apps/details?id=com.x%26y%3D1%23frag");
}

TEST_F(GenericPopUpTest, WatchVideoWithoutAVideoChangesOnlyTheMessageAndRetries) {
  makeAdManagers();
  GenericPopUp* p = open("WatchVideo");
  p->SetPopUp("Free Cash", "WATCH VIDEO AD TO GET 200 FREE CASH", "WATCH AD", "WatchVideo", true);
  // The second press must ask again, so the request count equals the press number. A failed
  // request may not disable the button or change its action.
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    ASSERT_TRUE(mainButton(p)->click());
    EXPECT_EQ(engine().events().count("ad.request"), static_cast<size_t>(press));
    EXPECT_EQ(engine().events().ofKind("ad.request").back().subject, "FreeCash200");
    EXPECT_FALSE(p->isClosing());
    EXPECT_EQ(p->MsgText->text(), "VIDEO ADS ARE NOT CURRENTLY AVAILABLE TRY LATER");
    EXPECT_EQ(p->popUpTitleText->text(), "Free Cash");
    EXPECT_EQ(p->ButtonText->text(), "WATCH AD");
    EXPECT_EQ(p->ExitButtonText->text(), "EXIT");
    EXPECT_EQ(p->ButtonAction, "WatchVideo");
    EXPECT_TRUE(p->ExitButton->activeSelf());
  }
}

TEST_F(GenericPopUpTest, WatchVideoWithoutThePlacementManagerSaysNotAvailable) {
  // No ad components are made here, so this covers the path where there is nobody to ask. The
  // player sees the same message and the pop-up stays open.
  GenericPopUp* p = open("WatchVideo");
  p->PopUpAction();
  EXPECT_FALSE(p->isClosing());
  EXPECT_EQ(p->MsgText->text(), "VIDEO ADS ARE NOT CURRENTLY AVAILABLE TRY LATER");
}

TEST_F(GenericPopUpTest, ClosingClicksAnimatesAndRemovesAfterGameTime) {
  makeSoundController();
  GenericPopUp* p = open("OK");
  // The raw pointer p is useless once the object is removed. The Ref turns false instead, which
  // makes the removal testable.
  engine::Ref<engine::Object> popUpObject(&p->object());
  auto* animator = p->object().child(0)->getComponent<engine::Animator>();
  engine::Log::Capture log;
  ASSERT_TRUE(exitButton(p)->click());
  EXPECT_TRUE(log.contains("closePopUp"));
  EXPECT_EQ(engine().events().count("sound.oneshot"), 1u);
  EXPECT_TRUE(animator->getBool("closeDialog"));

  // Still there after 1.1 s and gone after 1.3 s, so the removal falls between the two.
  engine().runFor(1.1);
  EXPECT_TRUE(popUpObject);
  engine().runFor(0.2);
  EXPECT_FALSE(popUpObject);
}

TEST_F(GenericPopUpTest, AnimatorIsTheFirstChildsOrTheFirstBelowAndIsOptional) {
  for (auto place : {test::AnimatorPlace::Deeper, test::AnimatorPlace::None}) {
    SCOPED_TRACE(static_cast<int>(place));
    // Registering again under the same fixture changes the template for the next open, so each
    // pass gets its own animator layout.
    registerPopUp(place);
    GenericPopUp* p = open("OK");
    engine::Ref<engine::Object> popUpObject(&p->object());
    auto* animator = p->object().getComponentInChildren<engine::Animator>();
    // Checks the template before the behaviour: if the layout were wrong, the pass would test the
    // other case unnoticed.
    ASSERT_EQ(animator != nullptr, place == test::AnimatorPlace::Deeper);
    p->ClosePopUp();
    if (animator) {
      EXPECT_TRUE(animator->getBool("closeDialog"));
    }
    engine().runFor(1.3);
    EXPECT_FALSE(popUpObject) << "closing without an animator still removes it";
  }
}

// The first child's animator is taken even when the popup object carries one
// too; without one there, the search starts at the popup object itself.
TEST_F(GenericPopUpTest, FirstChildsAnimatorComesBeforeThePopUpsOwn) {
  for (auto place : {test::AnimatorPlace::FirstChild, test::AnimatorPlace::Deeper}) {
    SCOPED_TRACE(static_cast<int>(place));
    registerPopUp(place);
    GenericPopUp* p = open("OK");
    auto* templates = p->object().child(0)->getComponentInChildren<engine::Animator>();
    ASSERT_NE(templates, nullptr);
    // Added after the pop-up was opened and found at closing in the Deeper case, so the animator
    // cannot have been picked at opening.
    auto* own = p->object().addComponent<engine::Animator>();
    p->ClosePopUp();
    const bool firstChild = place == test::AnimatorPlace::FirstChild;
    // Exactly one of the two gets the flag. With FirstChild it is the template's; with Deeper the
    // first child has none of its own, and the search meets the pop-up's animator before the one
    // further down.
    EXPECT_EQ(templates->getBool("closeDialog"), firstChild);
    EXPECT_EQ(own->getBool("closeDialog"), !firstChild);
  }
}

TEST_F(GenericPopUpTest, ClosingWithoutAudioControllerIsSilent) {
  GenericPopUp* p = open("OK");
  engine::Ref<engine::Object> popUpObject(&p->object());
  p->PopUpAction();
  engine().runFor(1.3);
  EXPECT_EQ(engine().events().count("sound.oneshot"), 0u);
  EXPECT_FALSE(popUpObject);
}

// Closed over a frozen screen: the popup stays until game time runs again, but
// it stops taking input at once and its animation plays on real time.
TEST_F(GenericPopUpTest, ClosingAtTimeScaleZeroFreesTheScreenBelowAtOnce) {
  GenericPopUp* p = open("OK");
  engine::Ref<engine::Object> popUpObject(&p->object());
  // Shows first that an open pop-up blocks the button below: the tap lands on the main button,
  // closes the pop-up and leaves underClicks at 0.
  ASSERT_TRUE(tapCentre());
  ASSERT_TRUE(p->isClosing()) << "the tap reached the popup's main button";
  EXPECT_EQ(underClicks, 0);

  GenericPopUp* frozen = open("OK");
  engine::Ref<engine::Object> frozenObject(&frozen->object());
  auto* animator = frozen->object().child(0)->getComponent<engine::Animator>();
  // Lets the first pop-up go while time still runs, so that just the second one covers the screen
  // when time is frozen.
  engine().runFor(1.3);
  ASSERT_FALSE(popUpObject);

  engine().setTimeScale(0);
  frozen->ClosePopUp();
  // Both buttons refuse presses as soon as ClosePopUp returns, with no frame in between.
  EXPECT_FALSE(mainButton(frozen)->click());
  EXPECT_FALSE(exitButton(frozen)->click());
  // The same tap as before now passes through the closing pop-up to the button below.
  ASSERT_TRUE(tapCentre());
  EXPECT_EQ(underClicks, 1);

  engine().runFor(5.0);
  EXPECT_TRUE(frozenObject) << "removal waits for game time";
  EXPECT_TRUE(animator->isInState("Close"));
  // A normalized time of 1 is one full play of the state, reached here with game time at zero.
  EXPECT_GE(animator->currentStateNormalizedTime(), 1.0) << "the animation played through";

  engine().setTimeScale(1);
  // The removal delay starts from nothing here: the 5 s of frozen time did not shorten it, so 1.1
  // s is still too early.
  engine().runFor(1.1);
  EXPECT_TRUE(frozenObject);
  engine().runFor(0.2);
  EXPECT_FALSE(frozenObject);
}

TEST_F(GenericPopUpTest, TwoPopUpsAreIndependent) {
  GenericPopUp* first = open("OK", true, "First");
  GenericPopUp* second = open("OK", true, "Second");
  engine::Ref<engine::Object> firstObject(&first->object());
  // Refers to the component itself, so the checks on the second pop-up run just if it survived the
  // removal of the first.
  engine::Ref<GenericPopUp> secondRef(second);
  first->ClosePopUp();
  engine().runFor(1.3);
  EXPECT_FALSE(firstObject);
  ASSERT_TRUE(secondRef);
  EXPECT_FALSE(second->isClosing());
  EXPECT_TRUE(mainButton(second)->click());
  EXPECT_TRUE(second->isClosing());
}

}  // namespace
}  // namespace savanna

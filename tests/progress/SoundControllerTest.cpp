/*
 * Drives a SoundController through the simulated engine and reads the engine's event log to see
 * which clips sounded, how often and how loudly. Creation sets up the audio channels, and the
 * first engine step starts the menu music, so tests step once before they look at music. Events
 * pile up in the log as a test goes on, which is why checks compare totals rather than the latest
 * sound. A relaunch gives a new engine with an empty log and no controller instance, and pointers
 * taken before it are dead.
 */
#include "progress/SoundController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressTestSupport.h"
#include "platform/core/Object.h"
#include "progress/SoundManager.h"

namespace savanna {
namespace {

// In seconds. The restart test runs 120 of these, which makes 2 s of playback.
constexpr double kFrame = 1.0 / 60;

// GoogleTest builds a new fixture for each test, so each starts with its own engine and the first
// controller it makes is the one that stays.
class SoundControllerTest : public test::ProgressTest {
 protected:
  // A controller on an object that carries its own audio source, every clip set.
  SoundController* makeController(bool withClips = true) {
    // The source goes on before the controller, because the controller adopts the source it finds
    // on its object as both music and click channel. The last part of
    // UnsetClipsOrChannelsPlayNothing shows what happens without one.
    engine::Object* obj = engine().createObject("Audio");
    obj->addComponent<engine::AudioSource>();
    return obj->addComponentWith<SoundController>([&](SoundController& s) {
      if (!withClips) return;
      // The second argument is the length in seconds, and the tests lean on it: a 0.05 s tick is
      // over after a 0.1 s wait, while 60 s of music outlasts every run here.
      s.buttonClickClip = engine::AudioClip::make("click", 0.1);
      s.vehicleChangeClip = engine::AudioClip::make("change", 0.5);
      s.nitroCollectClip = engine::AudioClip::make("collect", 0.5);
      s.mainMenuBg = engine::AudioClip::make("menu", 60);
      s.inGameBg = engine::AudioClip::make("level", 60);
      s.nitroSound = engine::AudioClip::make("nitro", 5);
      s.playerHitByEnemy = engine::AudioClip::make("death", 1);
      s.HitSound = engine::AudioClip::make("hit", 2);
      s.typeSound = engine::AudioClip::make("tick", 0.05);
    });
  }

  // The sounds of one kind ("sound.play" or "sound.oneshot") with one clip, in order.
  std::vector<engine::Event> heard(const std::string& kind, const std::string& clip) {
    std::vector<engine::Event> out;
    // Matching is by clip name, so two clips made with the same name would be counted together.
    for (const engine::Event& e : engine().events().ofKind(kind)) {
      if (e.subject == clip) out.push_back(e);
    }
    return out;
  }
};

TEST_F(SoundControllerTest, CreationSetsUpChannelsAndFirstFramePlaysMenuMusic) {
  SoundController* s = makeController();
  engine::AudioSource* own = s->object().getComponent<engine::AudioSource>();
  EXPECT_EQ(s->musicAudioSource.get(), own);
  EXPECT_EQ(s->btnClickAudioSource.get(), own);
  // The object's own source, shared by music and clicks, plus the five listed below: 1 + 5 = 6.
  EXPECT_EQ(s->object().getComponents<engine::AudioSource>().size(), 6u);
  for (auto* added : {s->hitSoundSource.get(), s->typeSoundSource.get(), s->typeSoundSource2.get(),
                      s->typeSoundSource3.get(), s->nitroSource.get()}) {
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added, own);
  }
  // The nitro channel holds its clip from creation on, so the clips have to be set before the
  // component is set up, as addComponentWith does.
  EXPECT_EQ(s->nitroSource->clip(), s->nitroSound);
  EXPECT_TRUE(heard("sound.play", "menu").empty()) << "the music waits for the first frame";

  engine().step(kFrame);
  // Asserted, not just expected, because the next line reads element 0.
  ASSERT_EQ(heard("sound.play", "menu").size(), 1u);
  EXPECT_FLOAT_EQ(heard("sound.play", "menu")[0].value, 0.7f);
  EXPECT_EQ(SoundController::Instance(), s);
  EXPECT_TRUE(s->object().isPersistent());
}

TEST_F(SoundControllerTest, LaterCopyGoesWithoutPlaying) {
  SoundController* first = makeController();
  SoundController* copy = makeController();
  // A doomed copy can still be inspected until the engine steps, so everything read through `copy`
  // comes before the first step.
  EXPECT_TRUE(copy->isDoomed());
  ASSERT_NE(copy->nitroSource.get(), nullptr) << "the copy still sets up its channels";
  // One frame for the copy to go and one more in which it could still start music; the log must
  // hold the first controller's single play.
  engine().step(kFrame);
  engine().step(kFrame);
  EXPECT_EQ(heard("sound.play", "menu").size(), 1u);
  EXPECT_EQ(engine().findObjectsOfType<SoundController>().size(), 1u);
  EXPECT_EQ(SoundController::Instance(), first);
}

// The click ritual: the settings never silence it, and it is heard at the
// music channel's current volume.
TEST_F(SoundControllerTest, ClickFollowsMusicVolumeWhateverTheSettings) {
  SoundController* s = makeController();
  engine().step(kFrame);
  SoundManager::setSound(0);
  SoundManager::setMusic(0);
  EXPECT_EQ(prefs().getInt("sound", -1), 0);
  EXPECT_EQ(prefs().getInt("music", -1), 0);
  // The stored zeros do not change these answers, so the clicks below are played with 0 in the
  // store and both queries still true.
  ASSERT_TRUE(SoundManager::isSoundOn());
  ASSERT_TRUE(SoundManager::isMusicOn());

  // The first click comes while the menu music has the shared channel at 0.7, the second after the
  // level music has set it to 0.25.
  s->PlayButtonClick();
  s->PlayInGameMusic();
  s->PlayButtonClick();
  const auto clicks = heard("sound.oneshot", "click");
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_FLOAT_EQ(clicks[0].value, 0.7f);
  EXPECT_FLOAT_EQ(clicks[1].value, 0.25f);
  EXPECT_EQ(s->musicAudioSource->clip(), s->inGameBg);
  EXPECT_TRUE(s->musicAudioSource->isPlaying());
  ASSERT_EQ(heard("sound.play", "level").size(), 1u);
  EXPECT_FLOAT_EQ(heard("sound.play", "level")[0].value, 0.25f);
}

TEST_F(SoundControllerTest, TypingTicksAreDroppedWhileTheirOwnChannelSounds) {
  SoundController* s = makeController();
  // No time passes between these five calls, so ticks one, three and four get through and the
  // repeats on channels 1 and 3 do not: 3 in all.
  s->PlaytypeSound();
  s->PlaytypeSound();  // channel 1 still sounds: dropped
  s->PlaytypeSound2();
  s->PlaytypeSound3();
  s->PlaytypeSound3();  // channel 3 still sounds: dropped
  ASSERT_EQ(heard("sound.oneshot", "tick").size(), 3u);

  engine().runFor(0.1);  // longer than a tick
  s->PlaytypeSound();
  EXPECT_EQ(heard("sound.oneshot", "tick").size(), 4u);

  engine().runFor(0.1);
  // Channel 2's earlier tick has ended by now, so the 60 s menu clip on its main voice is the only
  // thing that can hold the next tick back. The total stays at 4.
  s->typeSoundSource2->setClip(s->mainMenuBg);
  s->typeSoundSource2->play();  // the main voice counts as sounding too
  s->PlaytypeSound2();
  EXPECT_EQ(heard("sound.oneshot", "tick").size(), 4u);
}

TEST_F(SoundControllerTest, StopMusicLeavesEffectAndNitroChannels) {
  SoundController* s = makeController();
  engine().step(kFrame);
  s->PlayNitroSound();
  s->PlayHitSound();
  s->StopMusic();
  EXPECT_FALSE(s->musicAudioSource->isPlaying());
  EXPECT_TRUE(s->nitroSource->isPlaying());
  // The hit clip lasts 2 s and no time has passed since it started, so it would still count unless
  // StopMusic had cut it.
  EXPECT_EQ(s->hitSoundSource->playingOneShots(), 1u);
  s->stopNitroSound();
  EXPECT_FALSE(s->nitroSource->isPlaying());
}

TEST_F(SoundControllerTest, EffectsPlayOnceOnTheHitChannel) {
  SoundController* s = makeController();
  s->PlayHitSound();
  s->PlayerDeathSound();
  s->PlayVehicleChangeSound();
  s->PlayNitroCollectSound();
  // All four share one source without cutting each other off, unlike the typing ticks, which are
  // dropped while their channel sounds.
  EXPECT_EQ(s->hitSoundSource->playingOneShots(), 4u) << "one-shots overlap";
  for (const char* clip : {"hit", "death", "change", "collect"}) {
    ASSERT_EQ(heard("sound.oneshot", clip).size(), 1u) << clip;
    EXPECT_FLOAT_EQ(heard("sound.oneshot", clip)[0].value, 1.0f) << clip;
  }
}

TEST_F(SoundControllerTest, UnsetClipsOrChannelsPlayNothing) {
  SoundController* s = makeController(/*withClips=*/false);
  engine().step(kFrame);
  s->PlayMainMenuMusic();
  s->PlayInGameMusic();
  s->PlayButtonClick();
  s->PlayHitSound();
  s->PlayerDeathSound();
  s->PlayVehicleChangeSound();
  s->PlayNitroCollectSound();
  s->PlayNitroSound();
  s->PlaytypeSound();
  s->PlaytypeSound2();
  s->PlaytypeSound3();
  // Counts the whole log, so it also covers the first frame, when the menu music would have
  // started.
  EXPECT_EQ(engine().events().count("sound.play"), 0u);
  EXPECT_EQ(engine().events().count("sound.oneshot"), 0u);

  // `s` dies with the old engine here and must not be used below.
  relaunch();
  EXPECT_EQ(SoundController::Instance(), nullptr);
  // A controller whose object lacks its own source has no music or click channel.
  SoundController* bare = engine().createObject("Bare")->addComponentWith<SoundController>(
      [](SoundController& c) { c.buttonClickClip = engine::AudioClip::make("click", 0.1); });
  // Lets the first-frame work run without a music channel as well, before the calls are made by
  // hand.
  engine().step(kFrame);
  bare->PlayButtonClick();
  bare->PlayMainMenuMusic();
  bare->StopMusic();
  EXPECT_EQ(engine().events().count("sound.oneshot"), 0u);
}

}  // namespace
}  // namespace savanna

namespace savanna {
namespace {

TEST_F(SoundControllerTest, MusicStartsAgainFromTheBeginningWhenItIsAlreadyPlaying) {
  struct Case {
    const char* clip;
    // A pointer to member lets one test body serve both kinds of music.
    void (SoundController::*play)();
  };
  const Case cases[] = {{"menu", &SoundController::PlayMainMenuMusic},
                        {"level", &SoundController::PlayInGameMusic}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    SoundController* s = makeController();
    // The first frame starts the menu music, so it has to pass before the level music is asked
    // for, or it would take the channel back.
    engine().step(kFrame);
    (s->*c.play)();
    engine().run(120, kFrame);
    ASSERT_TRUE(s->musicAudioSource->isPlaying());
    ASSERT_GT(s->musicAudioSource->time(), 1.5);
    // Already 2 for the menu, from the first frame and the first call, and 1 for the level music,
    // so only the increase is compared.
    const size_t before = heard("sound.play", c.clip).size();
    (s->*c.play)();
    EXPECT_EQ(heard("sound.play", c.clip).size(), before + 1);
    EXPECT_LT(s->musicAudioSource->time(), 0.1) << "kept playing where it was";
    EXPECT_TRUE(s->musicAudioSource->isPlaying());
    // Without a new process the next case's controller would be a later copy, which is doomed and
    // plays nothing.
    relaunch();
  }
}

}  // namespace
}  // namespace savanna

/*
 * Tests audio playback without sound hardware: a fake mixer writes each call it gets as a text
 * line, and the tests compare those lines with what the AudioSource reports. Playing state follows
 * engine steps in real time, not the mixer, so a source runs even with no mixer set. A source has
 * one main voice plus overlapping one-shots, and each start takes the next voice id, beginning at
 * 1 in a new engine; the expected lines depend on that numbering, so an added play call shifts
 * later ids.
 */
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace engine {
namespace {

// Steps of 1/8 s are exact in binary, so "length reached" is not left to rounding.
constexpr double kStep = 0.125;

// What the host would see, as lines such as "start 3 Roar v=0.5 loop=0 p=1".
struct MixerLog {
  std::vector<std::string> calls;
  // With start position 0, rfind can match only at the beginning, so this is a prefix test. The
  // prefix isn't delimited: "stop 1" would also count "stop 12".
  [[nodiscard]] size_t countStarting(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

class FakeMixer : public AudioMixer {
 public:
  // The audio system owns the mixer, so the log is shared: a test can still read it after the
  // mixer is replaced, and it outlives the fixture's own pointer for as long as the mixer exists.
  explicit FakeMixer(std::shared_ptr<MixerLog> log) : log_(std::move(log)) {}
  void startVoice(VoiceId v, const AudioClip& clip, float volume, bool loop, float pitch) override {
    log_->calls.push_back("start " + std::to_string(v) + " " + clip.name() + " v=" + fmt(volume) +
                          " loop=" + (loop ? "1" : "0") + " p=" + fmt(pitch));
  }
  void stopVoice(VoiceId v) override { log_->calls.push_back("stop " + std::to_string(v)); }
  void setVoiceVolume(VoiceId v, float volume) override {
    log_->calls.push_back("volume " + std::to_string(v) + " " + fmt(volume));
  }
  void setMasterVolume(float volume) override { log_->calls.push_back("master " + fmt(volume)); }

 private:
  // to_string gives six decimals; the trailing zeros go first, then a bare point, so 0.500000
  // becomes 0.5 and 1.000000 becomes 1.
  static std::string fmt(float f) {
    std::string s = std::to_string(f);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }
  std::shared_ptr<MixerLog> log_;
};

class AudioSourceTest : public ::testing::Test {
 protected:
  // The body runs after the members below are initialised, so the source exists before the mixer
  // is installed. Installing a mixer sends it the master volume, and clearing the log removes that
  // line so tests start from an empty list.
  AudioSourceTest() {
    e.system<AudioSystem>().setMixer(std::make_unique<FakeMixer>(log));
    log->calls.clear();
  }

  Engine e;
  std::shared_ptr<MixerLog> log = std::make_shared<MixerLog>();
  AudioClipRef roar = AudioClip::make("Roar", 1.0);
  AudioClipRef click = AudioClip::make("Click", 0.25);
  Object* lion = e.createObject("Lion", e.createObject("Animals"));
  AudioSource* src =
      lion->addComponentWith<AudioSource>([this](AudioSource& s) { s.setClip(roar); });
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthInRealTimeEvenWhenFrozen) {
  // The second pass freezes game time and expects the same figures: eight steps of 0.125 s end the
  // 1 s clip, after which time() is back at 0.
  for (double scale : {1.0, 0.0}) {
    SCOPED_TRACE(scale);
    e.setTimeScale(scale);
    src->play();
    EXPECT_TRUE(src->isPlaying());
    e.run(7, kStep);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.875);
    e.step(kStep);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0);
  }
}

TEST_F(AudioSourceTest, PitchShortensPlayAndPlayRestarts) {
  src->setPitch(2.0f);
  src->play();
  // time() counts seconds of clip, not real time: three steps at pitch 2 give 0.75. After the
  // restart, the fourth step reaches 1.0 and ends the clip.
  e.run(3, kStep);
  EXPECT_EQ(src->time(), 0.75);
  src->play();  // restart: from the start again, old voice stopped
  EXPECT_EQ(src->time(), 0.0);
  EXPECT_EQ(log->countStarting("stop 1"), 1u);
  e.run(3, kStep);
  EXPECT_TRUE(src->isPlaying());
  e.step(kStep);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, AOneShotAtPitchTwoEndsAtHalfItsLength) {
  src->setPitch(2.0f);
  src->playOneShot(roar);  // 1 s long
  e.run(3, kStep);
  EXPECT_EQ(src->playingOneShots(), 1u);
  e.step(kStep);
  EXPECT_EQ(src->playingOneShots(), 0u) << "0.5 s of real time";
  EXPECT_EQ(log->countStarting("start 1 Roar v=1 loop=0 p=2"), 1u);
}

TEST_F(AudioSourceTest, LoopPlaysUntilStopped) {
  src->setLoop(true);
  src->play();
  e.run(20, kStep);  // 2.5 s of a 1 s clip
  EXPECT_TRUE(src->isPlaying());
  // 2.5 s wraps to 0.5 within the 1 s clip, and the single start line below shows that the mixer
  // isn't called again at each wrap.
  EXPECT_EQ(src->time(), 0.5);
  src->stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(log->calls, (std::vector<std::string>{"start 1 Roar v=1 loop=1 p=1", "stop 1"}));
}

TEST_F(AudioSourceTest, OneShotsOverlapAndLeaveTheMainVoiceAlone) {
  src->playOneShot(click);
  EXPECT_FALSE(src->isPlaying());  // a one-shot is not the main voice
  src->play();
  src->playOneShot(click, 0.5f);
  EXPECT_EQ(src->playingOneShots(), 2u);
  EXPECT_EQ(log->countStarting("stop"), 0u);  // nothing cut off
  // The clicks hold ids 1 and 3 and the main voice 2; the restart stops 2 before it starts 4.
  src->play();                                // restarting the main voice keeps the one-shots
  EXPECT_EQ(src->playingOneShots(), 2u);
  EXPECT_EQ(log->calls.back(), "start 4 Roar v=1 loop=0 p=1");
  EXPECT_EQ(log->calls[log->calls.size() - 2], "stop 2");

  e.run(2, kStep);  // the 0.25 s one-shots are over
  EXPECT_EQ(src->playingOneShots(), 0u);
  EXPECT_TRUE(src->isPlaying());

  src->playOneShot(click);
  log->calls.clear();
  src->stop();  // stops the main voice and the one-shots
  EXPECT_EQ(log->calls, (std::vector<std::string>{"stop 4", "stop 5"}));
  EXPECT_EQ(src->playingOneShots(), 0u);
}

TEST_F(AudioSourceTest, RecordsPlaysAndOneShotsWithClipPathAndVolume) {
  src->setVolume(0.8f);
  src->play();
  src->playOneShot(click, 0.5f);
  const auto plays = e.events().ofKind("sound.play");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].subject, "Roar");
  EXPECT_EQ(plays[0].detail, "Animals/Lion");
  EXPECT_FLOAT_EQ(static_cast<float>(plays[0].value), 0.8f);
  const auto shots = e.events().ofKind("sound.oneshot");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].subject, "Click");
  EXPECT_EQ(shots[0].detail, "Animals/Lion");
  // A one-shot records the product of both volumes, 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(static_cast<float>(shots[0].value), 0.4f);
}

TEST_F(AudioSourceTest, VolumeIsClampedAndReachesPlayingVoices) {
  // NaN needs its own case because it compares false with both bounds, so a plain range check
  // would let it through.
  const struct {
    float in, out;
  } cases[] = {
      {-1.0f, 0.0f}, {0.25f, 0.25f}, {3.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& c : cases) {
    src->setVolume(c.in);
    EXPECT_EQ(src->volume(), c.out) << c.in;
  }
  src->setVolume(0.5f);
  src->play();
  src->playOneShot(click, 0.5f);
  log->calls.clear();
  // Voice 2 keeps its own 0.5 scale, so the new source volume gives it 1 * 0.5. Muting sends 0 to
  // both voices but doesn't stop them.
  src->setVolume(1.0f);
  src->setMute(true);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(log->calls,
            (std::vector<std::string>{"volume 1 1", "volume 2 0.5", "volume 1 0", "volume 2 0"}));
}

TEST_F(AudioSourceTest, NoClipOrInactiveSourceDoesNothing) {
  src->setClip(nullptr);
  src->play();
  src->playOneShot(nullptr);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(log->calls.empty());
  EXPECT_TRUE(e.events().ofKind("sound.play").empty());
  EXPECT_TRUE(e.events().ofKind("sound.oneshot").empty());

  src->setClip(roar);
  // Only the parent is deactivated; the source counts as inactive through it, and the refused
  // calls log its path.
  lion->parent()->setActive(false);
  Log::Capture cap;
  src->play();
  src->playOneShot(click);
  EXPECT_TRUE(cap.contains("Animals/Lion"));
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(log->calls.empty());
}

TEST_F(AudioSourceTest, PlayOnAwakeDeactivationAndDestructionDriveTheMixer) {
  AudioSource* ambience = e.createObject("Wind")->addComponentWith<AudioSource>([this](auto& s) {
    s.setClip(roar);
    s.setLoop(true);
    s.setPlayOnAwake(true);
  });
  EXPECT_TRUE(ambience->isPlaying());
  ambience->object().setActive(false);
  EXPECT_FALSE(ambience->isPlaying());
  ambience->object().setActive(true);  // plays again on enable
  EXPECT_TRUE(ambience->isPlaying());
  EXPECT_EQ(log->calls, (std::vector<std::string>{"start 1 Roar v=1 loop=1 p=1", "stop 1",
                                                  "start 2 Roar v=1 loop=1 p=1"}));

  src->play();
  src->playOneShot(click);
  // Three voices are live: the wind loop, the roar and the click. The one step below is shorter
  // than the 0.25 s click, so none has ended by itself when the deletions take effect.
  log->calls.clear();
  e.destroy(lion);
  e.destroy(&ambience->object());
  e.step(kStep);
  EXPECT_EQ(log->countStarting("stop"), 3u);  // no voice outlives its source
}

TEST(AudioSystemTest, ListenerVolumeIsClampedAndGivenToEachNewMixer) {
  Engine e;
  auto log = std::make_shared<MixerLog>();
  AudioSystem& audio = e.system<AudioSystem>();
  audio.setListenerVolume(2.0f);
  EXPECT_EQ(audio.listenerVolume(), 1.0f);
  // Set before the fake mixer exists; the value is kept and handed over by setMixer, giving the
  // first logged line.
  audio.setListenerVolume(0.25f);
  audio.setMixer(std::make_unique<FakeMixer>(log));
  audio.setListenerVolume(-1.0f);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"master 0.25", "master 0"}));
  audio.setMixer(nullptr);  // back to silence; sources keep working
  AudioSource* s = e.createObject("S")->addComponent<AudioSource>();
  s->setClip(AudioClip::make("Beep", 0.5));
  s->play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(log->calls.size(), 2u);
}

// Stands in for the physics world's contact notifications: the first hit of
// the process plays the first sound, starts the first named-clip animation and
// opens the first canvas, so each of those systems is made inside the
// physics-step phase, with another system still to run after it.
struct ContactFeed : EngineSystem {
  AudioSource* sound = nullptr;
  Animation* anim = nullptr;
  void physicsStep(Engine& e, double) override {
    // A frame can hold several physics steps; the pointer set by the first hit makes the later
    // ones do nothing.
    if (sound) return;
    Object* hit = e.createObject("Hit");
    sound = hit->addComponentWith<AudioSource>(
        [](AudioSource& s) { s.setClip(AudioClip::make("Thud", 1.0)); });
    sound->play();
    anim = hit->addComponentWith<Animation>([](Animation& a) { a.addClip("Flinch", 1.0, false); });
    anim->play("Flinch");
    hit->addComponent<Canvas>();
  }
};

TEST(AudioSystemTest, TheFirstSoundAnimationAndCanvasMayComeFromAContactCallback) {
  Engine e;
  auto& feed = e.system<ContactFeed>();
  (void)Input::of(e);  // listed after the feed
  ASSERT_EQ(e.findSystem<AudioSystem>(), nullptr);
  e.step(0.125);  // several physics steps
  ASSERT_NE(e.findSystem<AudioSystem>(), nullptr);
  ASSERT_NE(e.findSystem<AnimationSystem>(), nullptr);
  ASSERT_NE(e.findSystem<UiSystem>(), nullptr);
  EXPECT_TRUE(feed.sound->isPlaying());
  EXPECT_EQ(e.findSystem<UiSystem>()->canvasesInOrder().size(), 1u);
  e.step(0.125);
  // The physics steps come before the animation phase, so the clip gets both 0.125 s frames.
  EXPECT_EQ(feed.anim->clipTime("Flinch"), 0.25) << "animated in the frame it began and the next";
}

}  // namespace
}  // namespace engine

/*
 * Turns the positions of a listener and a sound into gain, pan and muffle, and checks the result
 * first on the bare function and then inside a running engine. The engine tests play a source,
 * move or destroy objects, and step frames so that AudioSystem catches up. One of them swaps in a
 * mixer that records each placement, so what the engine sent can be read back; the last counts the
 * voices still being placed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Spatial.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"

namespace engine {
namespace {

TEST(Spatial, PanFollowsTheSideAndGainHalvesWithTwiceTheDistance) {
  const Listener ear{{0, 1.6f, 0}, {1, 0, 0}};  // facing +z
  struct Case {
    Vec3 at;
    float pan;
  };
  // Straight ahead, straight behind and straight above all pan to 0, because pan tells left from
  // right and nothing else.
  for (const Case& c : {Case{{-10, 1.6f, 0}, -1}, Case{{10, 1.6f, 0}, 1}, Case{{0, 1.6f, 10}, 0},
                        Case{{0, 1.6f, -10}, 0}, Case{{0, 30, 0}, 0}}) {
    const SpatialParams p = spatialize(ear, c.at, 3, 150);
    EXPECT_NEAR(p.pan, c.pan, 1e-3f) << c.at.x << "," << c.at.y << "," << c.at.z;
  }
  // Both distances lie between the near range of 3 and the far range of 150, so neither the
  // full-volume rule nor the silence rule hides the falloff.
  const float near = spatialize(ear, {0, 1.6f, 10}, 3, 150).gain;
  const float far = spatialize(ear, {0, 1.6f, 20}, 3, 150).gain;
  EXPECT_NEAR(far, near / 2, 1e-4f) << "inverse distance: -6 dB per doubling";
  EXPECT_FLOAT_EQ(spatialize(ear, {0, 1.6f, 2}, 3, 150).gain, 1.0f) << "full within the near range";
  EXPECT_EQ(spatialize(ear, {0, 1.6f, 151}, 3, 150).gain, 0.0f) << "silent past the far range";
  EXPECT_LT(spatialize(ear, {0, 1.6f, 10}, 3, 150).muffle,
            spatialize(ear, {0, 1.6f, 90}, 3, 150).muffle)
      << "a far sound loses its highs";
}

struct SpatialLog : AudioMixer {
  struct Placement {
    VoiceId voice;
    float gain, pan;
  };
  // Shared, because the engine takes ownership of the mixer while the test goes on reading the
  // list.
  std::shared_ptr<std::vector<Placement>> placements = std::make_shared<std::vector<Placement>>();
  void startVoice(VoiceId, const AudioClip&, float, bool, float) override {}
  void stopVoice(VoiceId) override {}
  void setVoiceVolume(VoiceId, float) override {}
  void setMasterVolume(float) override {}
  // Keeps gain and pan and drops the last argument, which these tests don't look at.
  void setVoiceSpatial(VoiceId v, float gain, float pan, float) override {
    placements->push_back({v, gain, pan});
  }
};

TEST(Spatial, ASpatialSourceIsHeardFromItsObjectAsTheMainCameraMoves) {
  Engine e;
  auto mixer = std::make_unique<SpatialLog>();
  // The pointer must be copied before the mixer is moved into the engine, since `mixer` is null
  // afterwards.
  auto log = mixer->placements;
  e.system<AudioSystem>().setMixer(std::move(mixer));
  Object* eye = e.createObject("Eye");
  eye->setTag(Camera::kMainCameraTag);
  eye->addComponent<Camera>();
  Object* lion = e.createObject("Lion");
  // Twelve units along -x is to the left of a camera that looks along +z, so the pan should come
  // out close to -1.
  lion->transform().setPosition({-12, 0, 0});
  auto* voice = lion->addComponent<AudioSource>();
  voice->setSpatial(true);
  Object* menu = e.createObject("Menu");
  auto* click = menu->addComponent<AudioSource>();
  e.step(0.02);  // the listener is taken from the camera

  voice->playOneShot(AudioClip::make("call_lion", 1.0));
  // No step has run since playOneShot, so this entry was written inside that call.
  ASSERT_EQ(log->size(), 1u) << "placed before its first samples play";
  EXPECT_LT(log->back().pan, -0.9f);
  click->playOneShot(AudioClip::make("click", 0.03));
  EXPECT_EQ(log->size(), 1u) << "a plain source plays centred, unplaced";

  lion->transform().setPosition({12, 0, 0});
  e.step(0.02);
  EXPECT_GT(log->back().pan, 0.9f) << "the voice follows its emitter";
  // Half a turn about the up axis swaps the camera's left and right, so a lion that hasn't moved
  // goes from pan near 1 to near -1.
  eye->transform().setRotation(Quat::angleAxis(180, Vec3::up()));
  e.step(0.02);
  EXPECT_LT(log->back().pan, -0.9f) << "and the listener's turn";

  e.destroy(lion);
  // The destruction takes effect at the end of this step, so the count is read after it.
  e.step(0.02);
  EXPECT_EQ(e.system<AudioSystem>().placedVoices(), 0u) << "a source that goes stops its voices";
}

TEST(Spatial, AOneShotIsForgottenOnceItHasEnded) {
  Engine e;
  // This engine has no camera to take a listener from, so one is set by hand.
  e.system<AudioSystem>().setListener(Listener{});
  auto* s = e.createObject("Hunter")->addComponent<AudioSource>();
  s->setSpatial(true);
  s->playOneShot(AudioClip::make("gunshot", 0.1));
  EXPECT_EQ(e.system<AudioSystem>().placedVoices(), 1u);
  // Ten steps of 0.02 s make 0.2 s, twice the 0.1 the clip is made with.
  for (int i = 0; i < 10; ++i) e.step(0.02);
  EXPECT_EQ(e.system<AudioSystem>().placedVoices(), 0u);
}

}  // namespace
}  // namespace engine

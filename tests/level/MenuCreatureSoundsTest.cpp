/*
 * Checks that each menu animal sound restarts its audio source when triggered, even in the middle
 * of playing, and that a trigger without a source does nothing.
 */
#include <gtest/gtest.h>

#include "level/BearSoundControllerMenu.h"
#include "level/CheetahSoundControllerMenu.h"
#include "level/lionSoundControllerMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

using namespace engine;
using namespace savanna;

TEST(MenuCreatureSounds, EachPlaysItsSourceFromTheStartEvenWhilePlaying) {
  Engine e;
  Object* menu = e.createObject("Menu");
  auto source = [&](const char* clip) {
    auto* s = e.createObject(clip, menu)->addComponent<AudioSource>();
    s->setClip(AudioClip::make(clip, 3.0));
    return s;
  };
  auto* lion = menu->addComponentWith<lionSoundControllerMenu>(
      [&](auto& l) { l.lionRoar = source("Roar"); });
  auto* bear = menu->addComponentWith<BearSoundControllerMenu>(
      [&](auto& b) { b.BearGrowl = source("BearGrowl"); });
  auto* cheetah = menu->addComponentWith<CheetahSoundControllerMenu>(
      [&](auto& c) { c.cheetahSounds = source("CheetahGrowl"); });

  lion->playLionRoar();
  // Sixty steps of 1/60 s make 1 s, well inside the 3 s clip, so the source is still playing and a
  // restart shows as a jump back from about 1 s to 0.
  e.run(60, 1.0 / 60.0);
  ASSERT_TRUE(lion->lionRoar->isPlaying());
  EXPECT_GT(lion->lionRoar->time(), 0.9);
  lion->playLionRoar();
  EXPECT_LT(lion->lionRoar->time(), 0.01) << "started again from the beginning";
  bear->playBearGrowl();
  cheetah->playCheetahGrowl();
  // Two roars, one bear growl and one cheetah growl.
  EXPECT_EQ(e.events().count("sound.play"), 4u);
  EXPECT_TRUE(bear->BearGrowl->isPlaying() && cheetah->cheetahSounds->isPlaying());

  cheetah->cheetahSounds = nullptr;  // no source: nothing happens
  cheetah->playCheetahGrowl();
  EXPECT_EQ(e.events().count("sound.play"), 4u);
}

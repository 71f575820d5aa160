/*
 * Loses levels on purpose, by heavy damage and by letting the clock run out, and reads the reason
 * and advice that the failure dialog shows.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "level/FailureAdvice.h"
#include "level/GameManager.h"
#include "level/PlayerHealth.h"
#include "progress/MissionManager.h"

namespace scenestest {
namespace {

using savanna::FailureAdvice;
using savanna::GameManager;

// Runs until the level's failure dialog shows; false if it never does.
bool untilFailed(Game& g, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (g.find("HUD/FailDialog")) return true;
    g.frames(1);
  }
  // Looks once more, because the dialog may have come up in the last frame the loop ran.
  return g.find("HUD/FailDialog") != nullptr;
}

TEST(FailureDialog, SaysTheCharacterWasKilledAndAfterThreeLossesNamesTheNextCharacter) {
  Game g;
  toMainMenu(g);
  playSelectedLevel(g);
  for (int loss = 1; loss <= 3; ++loss) {
    engine::Object* player = GameManager::Instance()->PlayerObject.get();
    ASSERT_TRUE(player);
    player->getComponent<savanna::PlayerHealth>()->DamagePlayer(500);
    ASSERT_TRUE(untilFailed(g, 20 * 60)) << "loss " << loss;
    EXPECT_EQ(g.text("HUD/FailDialog/Reason"), FailureAdvice::kKilled);
    if (loss < 3) {
      EXPECT_FALSE(g.find("HUD/FailDialog/Advice")) << "no advice after " << loss << " losses";
      ASSERT_TRUE(g.tap("HUD/FailDialog/RestartButton"));
      // Restarting takes some frames; going on while the old dialog is still up would make
      // untilFailed report the next loss at once.
      for (int i = 0; i < 600 && g.find("HUD/FailDialog"); ++i) g.frames(1);
      g.frames(5);
    }
  }
  // rfind from position 0 tests the beginning only, so whatever follows the bracket is left open.
  EXPECT_EQ(g.text("HUD/FailDialog/Advice").rfind("TRY THE TIGER FROM THE STORE (", 0), 0u)
      << g.text("HUD/FailDialog/Advice");
  EXPECT_EQ(g.errors(), "");
}

TEST(FailureDialog, SaysTheTimeRanOutOnATimedLevel) {
  Game g;
  toMainMenu(g);
  // The third level of the first mission runs against the clock (2:30).
  g.e.prefs().setInt("Savanna Trail", 2);
  playSelectedLevel(g);
  ASSERT_EQ(savanna::MissionManager::Instance()->SelectedLevel, 2);
  // At 60 frames a second the limit is 200 s, beyond the level's 150 s clock.
  ASSERT_TRUE(untilFailed(g, 200 * 60));
  EXPECT_EQ(g.text("HUD/FailDialog/Reason"), FailureAdvice::kTimeUp);
}

}  // namespace
}  // namespace scenestest

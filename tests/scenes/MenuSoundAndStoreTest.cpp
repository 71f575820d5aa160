// The menus and the store as a player meets them in the built scenes: the
// music and the clicks, purchases seen on every screen, the offers and the
// popups that the screens open on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/core/EventRecord.h"
#include "progress/AnimalsStoreController.h"
#include "progress/StoreManager.h"

namespace scenestest {
namespace {

using savanna::AnimalsStoreController;
using savanna::StoreManager;

// Consent has to be accepted before the wait for the menu scene. A failed assertion here returns
// from this helper only; the calling test carries on with the failure recorded.
void toMainMenu(Game& g) {
  ASSERT_TRUE(g.tap("ConsentCanvas/ConsentPanel/AcceptButton"));
  ASSERT_TRUE(g.runUntilScene("MainMenuUI"));
}

// Returns copies, so the events found stay usable after the record is cleared. No match gives an
// empty vector, which callers must rule out before calling back().
std::vector<engine::Event> sounds(Game& g, std::string_view kind, std::string_view clip) {
  std::vector<engine::Event> out;
  for (const engine::Event& ev : g.e.events().ofKind(kind)) {
    if (ev.subject == clip) out.push_back(ev);
  }
  return out;
}

TEST(MenuSound, MenuMusicThenLevelMusicAndAClickOnEveryPress) {
  Game g;
  toMainMenu(g);
  std::vector<engine::Event> menu = sounds(g, "sound.play", "menuMusic");
  ASSERT_FALSE(menu.empty()) << "no menu music";
  // The latest matching event is the one judged, and its value is narrowed to float so that it
  // compares with 0.7f at the same precision.
  EXPECT_FLOAT_EQ(static_cast<float>(menu.back().value), 0.7f);

  // Emptied so that the count of one below covers this press alone.
  g.e.events().clear();
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/SettingsButton"));
  std::vector<engine::Event> clicks = sounds(g, "sound.oneshot", "click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<float>(clicks[0].value), 0.7f) << "heard at the menu's music volume";
  ASSERT_TRUE(g.tap("MenuCanvas/SettingsPanel/CloseButton"));

  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Grid/PlayButton"));
  // Cleared before the scene changes, so that any level music found was started from here on.
  g.e.events().clear();
  ASSERT_TRUE(g.runUntilScene("GamePlay-Light"));
  g.frames(2);
  std::vector<engine::Event> level = sounds(g, "sound.play", "levelMusic");
  ASSERT_FALSE(level.empty()) << "no level music";
  EXPECT_FLOAT_EQ(static_cast<float>(level.back().value), 0.25f);
  g.e.events().clear();
  ASSERT_TRUE(g.tap("HUD/Controls/PauseButton"));
  clicks = sounds(g, "sound.oneshot", "click");
  ASSERT_EQ(clicks.size(), 1u);
  // The same click now carries the level music's 0.25 instead of the menu's 0.7.
  EXPECT_FLOAT_EQ(static_cast<float>(clicks[0].value), 0.25f);
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest

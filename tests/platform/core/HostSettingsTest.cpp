/*
 * Exercises the typed name-and-value store that the engine's services expose, along with its
 * change listeners. A read gives the stored value if the type matches and the caller's default
 * otherwise. A set that changes a value calls the listeners in the order they subscribed, and they
 * may unsubscribe or set values during the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/HostSettings.h"

using engine::HostSettings;

TEST(HostSettings, TypedValuesWithTheCallersDefaultForAnythingElse) {
  HostSettings s;
  s.setBool("invertLook", true);
  s.setInt("width", 1600);
  s.setFloat("lookSpeed", 1.5f);
  s.setString("quality", "low");
  EXPECT_TRUE(s.getBool("invertLook"));
  EXPECT_EQ(s.getInt("width"), 1600);
  EXPECT_FLOAT_EQ(s.getFloat("lookSpeed"), 1.5f);
  EXPECT_EQ(s.getString("quality"), "low");
  // Another type than the one stored, or nothing stored: the default.
  EXPECT_EQ(s.getInt("lookSpeed", 7), 7);
  // No conversion takes place even between number types: the stored int 1600 does not answer a
  // float read.
  EXPECT_FLOAT_EQ(s.getFloat("width", 0.25f), 0.25f);
  EXPECT_EQ(s.getString("invertLook", "x"), "x");
  EXPECT_FALSE(s.getBool("missing"));
  EXPECT_TRUE(s.has("width"));
  EXPECT_FALSE(s.has("missing"));
}

TEST(HostSettings, ListenersHearEachRealChangeInOrder) {
  HostSettings s;
  std::vector<std::string> heard;
  int first = s.subscribe([&](const std::string& n) { heard.push_back("1:" + n); });
  // Reading the value inside the callback shows that it is stored before the listeners are told.
  s.subscribe([&](const std::string& n) { heard.push_back("2:" + n + "=" + s.getString(n)); });
  s.setString("quality", "high");
  s.setString("quality", "high");  // unchanged: no one is told
  s.load("tutorialDone", true);    // the host's own fill: no one is told
  s.unsubscribe(first);
  s.setString("quality", "low");
  EXPECT_EQ(heard, (std::vector<std::string>{"1:quality", "2:quality=high", "2:quality=low"}));
}

TEST(HostSettings, AListenerMayLeaveOrSetWhileBeingTold) {
  HostSettings s;
  int told = 0, id = 0;
  // The id is captured by reference because subscribe returns it only after the lambda has been
  // built; the callback reads it when it is called.
  id = s.subscribe([&](const std::string&) {
    ++told;
    s.unsubscribe(id);
  });
  // The second listener clamps what was set; the change it makes is told again.
  std::vector<int> seen;
  // Setting 50 calls this with 50, which sets 10 and so calls it again with 10; that is not above
  // 10, so the chain ends. The first listener has already left by then and counts one call.
  s.subscribe([&](const std::string& n) {
    seen.push_back(s.getInt(n));
    if (s.getInt(n) > 10) s.setInt(n, 10);
  });
  s.setInt("volume", 50);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(seen, (std::vector<int>{50, 10}));
  EXPECT_EQ(s.getInt("volume"), 10);
}

TEST(HostSettings, AnEngineStartsWithEmptySettingsAndTouchAsTheLastInput) {
  engine::Engine e;
  EXPECT_FALSE(e.services().hostSettings().has("tutorialDone"));
  EXPECT_EQ(e.services().lastInput(), engine::InputKind::Touch);
  e.services().setLastInput(engine::InputKind::Keyboard);
  EXPECT_EQ(e.services().lastInput(), engine::InputKind::Keyboard);
}

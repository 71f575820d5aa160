/*
 * Checks the content loader from both sides: the shipped folder must load and have the shape the
 * game relies on, and damaged copies of it must be refused with one exact message. Each damaged
 * copy is a ContentCopy that the helpers set, setRaw and erase edit through JSON pointers before
 * loadContent reads it. Loading yields either content or an error text that names the file, the
 * path inside it and the problem. The expected messages quote shipped values, so editing the
 * content can mean editing the table here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include <sys/stat.h>

#include "ContentFixture.h"
#include "scenes/ContentLoader.h"

namespace scenestest {
namespace {

using nlohmann::json;
using savanna::content::Content;
using savanna::content::kindName;
using savanna::content::loadContent;

TEST(ShippedContent, LoadsAndHasTheShapeTheGameNeeds) {
  std::string error;
  // Loads the folder itself instead of using shippedContent(), which hands out empty content after
  // a failure; here the test stops with the loader's message.
  auto content = loadContent(shippedContentDir(), error);
  ASSERT_TRUE(content) << error;
  const Content& c = *content;

  // Two main missions of ten levels or more, then the survival and bonus missions.
  ASSERT_GE(c.missions.size(), 4u);
  for (size_t m = 0; m < 2; ++m) EXPECT_GE(c.missions[m].levels.size(), 10u);
  EXPECT_NE(c.levelsOf("Survival Mission"), nullptr);
  // Asserted because the next line dereferences the result, while the survival lookup above is
  // first dereferenced further down.
  ASSERT_NE(c.levelsOf("Bonus Mission"), nullptr);
  EXPECT_EQ(c.levelsOf("Bonus Mission")->levels.size(), 1u);

  // The two main missions are different hunts, not one hunt with other rewards.
  const auto& a = c.levels[0].levels;
  // Levels are compared by position, so the first level of one mission is set against the first of
  // the other, up to the end of the shorter list.
  const auto& b = c.levels[1].levels;
  int same = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    // The sizes are compared first, as this form of std::equal takes the second range to be as
    // long as the first and would read past a shorter one. Order counts: the same kinds listed in
    // another order make a different hunt.
    bool equal =
        a[i].hunt.size() == b[i].hunt.size() &&
        std::equal(a[i].hunt.begin(), a[i].hunt.end(), b[i].hunt.begin(),
                   [](auto& x, auto& y) { return x.kind == y.kind && x.count == y.count; });
    same += equal ? 1 : 0;
  }
  EXPECT_EQ(same, 0);

  // The first mission's opening: one timed level, and one with two kinds, one
  // of them required twice or more.
  bool timed = false, mixed = false;
  // The flags build up over the first three levels, so one level may satisfy both or two levels
  // one each.
  for (size_t i = 0; i < 3; ++i) {
    const auto& lv = a[i];
    timed = timed || lv.timed;
    // Three of a single kind would not do: the list needs two entries or more, and one of them a
    // count of at least 2.
    mixed = mixed || (lv.hunt.size() >= 2 && std::any_of(lv.hunt.begin(), lv.hunt.end(),
                                                         [](auto& e) { return e.count >= 2; }));
  }
  EXPECT_TRUE(timed);
  EXPECT_TRUE(mixed);

  // Survival levels ask for hunters against the clock.
  for (const auto& lv : c.levelsOf("Survival Mission")->levels) {
    EXPECT_TRUE(lv.timed);
    // One hunter entry is enough, so a survival level may ask for other kinds as well.
    EXPECT_TRUE(std::any_of(lv.hunt.begin(), lv.hunt.end(),
                            [](auto& e) { return e.kind == savanna::content::kHunterKind; }));
  }

  // "Lion" and five more characters, one for each avatar.
  ASSERT_GE(c.characters.guns.size(), 6u);
  EXPECT_EQ(c.characters.guns[0].name, "Lion");
  // A set drops repeats and order, so further guns may share an avatar, but each of the six must
  // turn up and no seventh may.
  std::set<std::string> avatars;
  for (const auto& g : c.characters.guns) avatars.insert(g.avatar);
  EXPECT_EQ(avatars, (std::set<std::string>{"lion", "tiger", "whiteTiger", "gorilla", "rhinoceros",
                                            "bear"}));

  // An exact number, unlike the lower bounds above, so adding a driving layout means changing this
  // line.
  EXPECT_EQ(c.driving.size(), 16u);
  EXPECT_FALSE(c.dailyRewards.empty());
  EXPECT_FALSE(c.banners.empty());
}

TEST(ShippedContent, TerrainHashFollowsTheGroundOnly) {
  ContentCopy copy;
  json levels = copy.read("levels.json");
  // A limit on animals shown is no part of the ground, so this level's hash must stay as it was.
  levels["/missions/0/levels/0/maxOthersOnScreen"_json_pointer] = 5;
  // Trees are part of the terrain. The 3 has to differ from the shipped number, or the hash would
  // rightly stay the same and the check below would fail.
  levels["/missions/0/levels/1/terrain/trees"_json_pointer] = 3;
  copy.write("levels.json", levels);
  std::string error;
  auto changed = loadContent(copy.dir(), error);
  // Both edits have to leave the content valid, since a refused folder yields no hashes to
  // compare.
  ASSERT_TRUE(changed) << error;
  const Content& shipped = shippedContent();
  EXPECT_EQ(changed->levels[0].levels[0].terrainHash, shipped.levels[0].levels[0].terrainHash);
  EXPECT_NE(changed->levels[0].levels[1].terrainHash, shipped.levels[0].levels[1].terrainHash);
  // Two untouched levels differ as well, so the hash tells one shipped ground from another and not
  // merely an edited file from an unedited one.
  EXPECT_NE(shipped.levels[0].levels[0].terrainHash, shipped.levels[0].levels[1].terrainHash);
}

// One way to break the content and the message that must come of it.
struct Broken {
  const char* what;
  // Every lambda in the table takes `auto&`; storing it here fixes that parameter to ContentCopy.
  std::function<void(ContentCopy&)> breakIt;
  std::string expected;  // what follows the folder in the message
};

// Reads, changes and rewrites the whole file, so several calls in one case add up. Assigning
// through a pointer creates a member that is not there yet, which the "huntt" case needs.
void set(ContentCopy& c, const std::string& file, const char* pointer, const json& value) {
  json j = c.read(file);
  j[json::json_pointer(pointer)] = value;
  c.write(file, j);
}

// Puts `raw` as written (a number no double holds, say) at `pointer`.
void setRaw(ContentCopy& c, const std::string& file, const char* pointer, const std::string& raw) {
  set(c, file, pointer, "@raw@");
  // The number cannot go through a json value, so a text marker holds its place and is swapped in
  // the dumped file. The 7 covers the five characters of @raw@ and its two quotes, which leaves a
  // bare number. Make this the last edit to a file: after a number such as 1e309, read() would
  // throw.
  std::string text = c.read(file).dump(2);
  text.replace(text.find("\"@raw@\""), 7, raw);
  c.writeText(file, text);
}

// `parent` points to the container and `key` says what leaves it: a number is an array index, text
// is a member name. Removing index 11 from the twelve levels of "Savanna Trail" leaves 11, as that
// case's message says.
void erase(ContentCopy& c, const std::string& file, const char* parent, const json& key) {
  json j = c.read(file);
  // A reference into `j`, so erasing through it changes the document that is written back below.
  json& p = j[json::json_pointer(parent)];
  if (key.is_number()) {
    p.erase(key.get<size_t>());
  } else {
    p.erase(key.get<std::string>());
  }
  c.write(file, j);
}

TEST(ContentValidation, EachBrokenInputNamesFilePathAndProblem) {
  // Pointers count from 0, so /levels/3/hunt/1 is the second entry of the fourth level's hunt.
  // Many cases work only against shipped values: a reward of 150 fails because the level before it
  // already gives 150, and making both zebra points single-instance leaves room for 2 of the 3
  // zebras required. Where an edit breaks more than one rule, the expected text also fixes which
  // one is reported.
  const std::vector<Broken> cases = {
      {"unknown kind in a hunt list",
       [](auto& c) { set(c, "levels.json", "/missions/0/levels/3/hunt/1/kind", "zebraa"); },
       "levels.json: /missions/0/levels/3/hunt/1/kind: unknown creature kind \"zebraa\""},
      {"a mission named like a game key",
       [](auto& c) { set(c, "missions.json", "/missions/1/name", "TotalCoins"); },
       "missions.json: /missions/1/name: \"TotalCoins\" is already a preference key of the game"},
      {"a gun named like a mission",
       [](auto& c) { set(c, "characters.json", "/guns/2/name", "Savanna Trail"); },
       "characters.json: /guns/2/name: \"Savanna Trail\" is already the name of a mission"},
      {"a gun named like the equipped-gun key",
       [](auto& c) { set(c, "characters.json", "/guns/3/name", "_Equiped"); },
       "characters.json: /guns/3/name: \"_Equiped\" is already a preference key of the game"},
      {"a gun named like the calendar's keys",
       [](auto& c) { set(c, "characters.json", "/guns/4/name", "DailyReward.lastClaimDate"); },
       "characters.json: /guns/4/name: \"DailyReward.lastClaimDate\" is already a preference key "
       "of the game"},
      {"a free gun besides Lion", [](auto& c) { set(c, "characters.json", "/guns/1/price", 0); },
       "characters.json: /guns/1/price: every gun but \"Lion\" costs at least 1"},
      {"Lion not first", [](auto& c) { set(c, "characters.json", "/guns/0/name", "Puma"); },
       "characters.json: /guns/0/name: the first gun must be \"Lion\""},
      {"a reward that does not rise",
       [](auto& c) { set(c, "missions.json", "/missions/0/levels/2/reward", 150); },
       "missions.json: /missions/0/levels/2/reward: rewards rise from level to level: 150 is not "
       "above 150"},
      {"a required count the spawn points cannot reach",
       [](auto& c) {
         set(c, "levels.json", "/missions/0/levels/0/spawns/0/singleInstance", true);
         set(c, "levels.json", "/missions/0/levels/0/spawns/1/singleInstance", true);
       },
       "levels.json: /missions/0/levels/0/hunt/0: 3 zebra required, but the level can only ever "
       "hold 2"},
      {"a required kind without a spawn point",
       [](auto& c) {
         set(c, "levels.json", "/missions/0/levels/0/spawns/0/type", "others");
         set(c, "levels.json", "/missions/0/levels/0/spawns/0/kind", "cow");
         set(c, "levels.json", "/missions/0/levels/0/spawns/1/type", "others");
         set(c, "levels.json", "/missions/0/levels/0/spawns/1/kind", "cow");
       },
       "levels.json: /missions/0/levels/0/hunt/0: no levelAnimals point spawns \"zebra\""},
      {"an others point of a required kind",
       [](auto& c) { set(c, "levels.json", "/missions/0/levels/0/spawns/2/kind", "zebra"); },
       "levels.json: /missions/0/levels/0/spawns/2/kind: an others point never spawns a required "
       "kind, and \"zebra\" is in the hunt list"},
      {"a spawn point off the terrain",
       [](auto& c) {
         set(c, "levels.json", "/missions/0/levels/0/spawns/0/position", {500, 0});
       },
       "levels.json: /missions/0/levels/0/spawns/0/position: (500, 0) lies outside the terrain "
       "(-71..71, -71..71)"},
      {"a spawn point in the water",
       [](auto& c) {
         // The centre is copied from the file, so the point is sure to land in the water. The
         // message still quotes it as (-33.7, 10.4), so moving that water means changing the text
         // too.
         json levels = c.read("levels.json");
         json center = levels["/missions/0/levels/0/terrain/water/0/center"_json_pointer];
         levels["/missions/0/levels/0/spawns/1/position"_json_pointer] = center;
         c.write("levels.json", levels);
       },
       "levels.json: /missions/0/levels/0/spawns/1/position: (-33.7, 10.4) lies in water area 0 "
       "of the terrain"},
      {"an on-screen limit of 0",
       [](auto& c) { set(c, "levels.json", "/missions/0/levels/0/maxRequiredOnScreen", 0); },
       "levels.json: /missions/0/levels/0/maxRequiredOnScreen: 0 is outside 1..20"},
      {"a count written as text",
       [](auto& c) { set(c, "levels.json", "/missions/0/levels/0/hunt/0/count", "3"); },
       "levels.json: /missions/0/levels/0/hunt/0/count: expected a whole number"},
      {"a misspelt member",
       [](auto& c) { set(c, "levels.json", "/missions/0/levels/0/huntt", json::array()); },
       "levels.json: /missions/0/levels/0/huntt: unknown member \"huntt\""},
      {"a hunt list the message does not describe",
       [](auto& c) { set(c, "levels.json", "/missions/0/levels/0/hunt/0/count", 4); },
       "levels.json: /missions/0/levels/0/hunt/0: the objective message \"Hunt 3 zebras\" does not "
       "say 4 zebra"},
      {"more required kinds than objective panels",
       [](auto& c) {
         // Five known kinds, one more than the limit of 4. The list also stops matching the
         // message "Hunt 3 zebras", yet the length is what must be reported, so that check has to
         // come first.
         json h = json::array();
         for (const char* k : {"zebra", "cow", "goat", "sheep", "pig"})
           h.push_back({{"kind", k}, {"count", 1}});
         set(c, "levels.json", "/missions/0/levels/0/hunt", h);
       },
       "levels.json: /missions/0/levels/0/hunt: expected 1 to 4 entries, found 5"},
      {"a survival clock that differs from the menu's",
       [](auto& c) { set(c, "levels.json", "/missions/2/levels/0/timeLimit", 90); },
       "levels.json: /missions/2/levels/0/timeLimit: the clock of 90 s differs from the mission's "
       "survival time of 120 s"},
      {"a level missing from a mission",
       [](auto& c) { erase(c, "levels.json", "/missions/0/levels", 11); },
       "levels.json: /missions/0/levels: 11 levels, but missions.json gives \"Savanna Trail\" 12"},
      {"levels for a mission the catalogue lacks",
       [](auto& c) { set(c, "levels.json", "/missions/3/mission", "Bonus Missions"); },
       "levels.json: /missions/3/mission: unknown mission \"Bonus Missions\""},
      {"a hunted kind with no creature entry",
       [](auto& c) { erase(c, "creatures.json", "/creatures", 12); },
       "levels.json: /missions/0/levels/11/hunt/0/kind: no entry in creatures.json for "
       "\"elephant\""},
      {"placed hunters on a level that does not hunt them",
       [](auto& c) {
         set(c, "levels.json", "/missions/0/levels/0/hunters",
             json::array({{{"position", {5, 5}}}}));
       },
       "levels.json: /missions/0/levels/0/hunters: placed hunters count as required kills, and "
       "\"hunter\" is not in the hunt list (an others point brings hunters as a mere threat)"},
      {"a bonus mission of two levels",
       [](auto& c) {
         json j = c.read("missions.json");
         // A reference into `j`, so the level pushed below ends up in the document that is
         // written.
         json& lv = j["/missions/3/levels"_json_pointer];
         // A copy, not a reference, so its reward can change without touching the first level's.
         json second = lv[0];
         // An exact copy would repeat the first reward and break the rule that rewards rise, when
         // the number of levels is what this case is about.
         second["reward"] = 5000;
         lv.push_back(second);
         // levels.json still holds one level for this mission, so the two files disagree as well;
         // the expected message blames the catalogue's own rule.
         c.write("missions.json", j);
       },
       "missions.json: /missions/3/levels: the bonus mission has exactly one level"},
      {"a survival level in the hunting scene",
       [](auto& c) { set(c, "missions.json", "/missions/2/levels/1/scene", "GamePlay-Light"); },
       "missions.json: /missions/2/levels/1/scene: levels of \"Survival Mission\" play in "
       "\"ArabicScene\", not \"GamePlay-Light\""},
      {"an unknown daily-reward unit",
       [](auto& c) { set(c, "dailyRewards.json", "/days/0/unit", "cash"); },
       "dailyRewards.json: /days/0/unit: \"cash\" is not one of \"CASH\", \"GRENADE\""},
      {"a plain-text privacy address",
       [](auto& c) { set(c, "links.json", "/privacyPolicyUrl", "http://example.com/p"); },
       "links.json: /privacyPolicyUrl: expected an \"https://\" address, found "
       "\"http://example.com/p\""},
      {"an application identifier with spaces",
       [](auto& c) { set(c, "links.json", "/applicationId", "Savanna Hunt"); },
       "links.json: /applicationId: expected a reverse-domain identifier such as "
       "\"com.example.game\", found \"Savanna Hunt\""},
      {"driving layouts out of order",
       [](auto& c) { set(c, "driving.json", "/layouts/3/name", "Level5"); },
       "driving.json: /layouts/3/name: expected \"Level4\", found \"Level5\""},
      {"a bad colour",
       [](auto& c) { set(c, "creatures.json", "/creatures/1/look/body", "#EDEDEZ"); },
       "creatures.json: /creatures/1/look/body: expected a colour \"#RRGGBB\", found \"#EDEDEZ\""},
      {"an unknown body plan",
       [](auto& c) { set(c, "characters.json", "/guns/0/look/plan", "dragon"); },
       "characters.json: /guns/0/look/plan: \"dragon\" is not one of \"bigCat\", "
       "\"hoofedRunner\", \"heavyGrazer\", \"pachyderm\", \"pigLike\", \"primate\", \"bear\", "
       "\"human\""},
      {"an unknown look feature",
       [](auto& c) { set(c, "creatures.json", "/creatures/1/look/features/1", "wings"); },
       "creatures.json: /creatures/1/look/features/1: unknown feature \"wings\""},
      {"a hunter without a gun",
       [](auto& c) { set(c, "creatures.json", "/creatures/5/stats/attacks/0/ranged", false); },
       "creatures.json: /creatures/5/stats/attacks: hunters fire bursts: their first attack must "
       "be ranged"},
      {"a predator that cannot attack",
       [](auto& c) { set(c, "creatures.json", "/creatures/10/stats/attacks", json::array()); },
       "creatures.json: /creatures/10/stats/attacks: a creature that fights back needs at least "
       "one attack"},
      {"banners that all weigh nothing",
       [](auto& c) {
         set(c, "banners.json", "/banners/0/priority", 0);
         set(c, "banners.json", "/banners/1/priority", 0);
       },
       "banners.json: /banners: every banner has weight 0; give one a priority above 0"},
      {"a missing required member",
       [](auto& c) { erase(c, "levels.json", "/missions/1/levels/4", "start"); },
       "levels.json: /missions/1/levels/4: missing member \"start\""},
      {"a file that is not JSON",
       [](auto& c) { c.writeText("dailyRewards.json", "{ \"days\": [ }"); },
       "dailyRewards.json: /days/0: not valid JSON: parse error at line 1, column 13: syntax error "
       "while parsing value - unexpected '}'; expected '[', '{', or a literal"},
      {"a trailing comma",
       [](auto& c) { c.writeText("links.json", "{ \"storeHost\": \"https://x\", }"); },
       "links.json: /storeHost: not valid JSON: parse error at line 1, column 29: syntax error "
       "while parsing object key - unexpected '}'; expected string literal"},
      {"a number too large for a double in levels",
       [](auto& c) { setRaw(c, "levels.json", "/missions/0/levels/2/timeLimit", "1e309"); },
       "levels.json: /missions/0/levels/2/timeLimit: number overflow parsing '1e309' (too large "
       "for a number)"},
      {"a number too large for a double in creatures",
       [](auto& c) { setRaw(c, "creatures.json", "/creatures/0/stats/walkSpeed", "-1e400"); },
       "creatures.json: /creatures/0/stats/walkSpeed: number overflow parsing '-1e400' (too large "
       "for a number)"},
      {"a number too large for a double inside a list",
       [](auto& c) {
         // The last /1 is the second coordinate of the position, so the reported path has to reach
         // into a list and not stop at the member that holds it.
         setRaw(c, "levels.json", "/missions/0/levels/0/spawns/1/position/1", "1e999");
       },
       "levels.json: /missions/0/levels/0/spawns/1/position/1: number overflow parsing '1e999' "
       "(too large for a number)"},
      {"a count beyond every integer type",
       [](auto& c) {
         // This is 2^64 - 1, which still parses as an unsigned 64-bit number, so the range check
         // answers instead of the overflow message. Taken as a signed value it would become -1;
         // the message has to show it in full.
         setRaw(c, "levels.json", "/missions/0/levels/0/hunt/0/count", "18446744073709551615");
       },
       "levels.json: /missions/0/levels/0/hunt/0/count: 18446744073709551615 is outside 1..100"},
      {"a file that is a FIFO",
       [](auto& c) {
         // mkfifo fails on a path that exists, so the copied file has to go first.
         std::filesystem::remove(c.dir() / "missions.json");
         // Opening a FIFO to read normally waits for a writer, and none ever comes here, so a
         // loader that simply opened it would hang the test. Mode 0600 lets the owner read it,
         // which leaves the file's type as the reason for refusal. A failed ASSERT leaves only
         // this lambda, not the whole test.
         ASSERT_EQ(::mkfifo((c.dir() / "missions.json").c_str(), 0600), 0);
       },
       "missions.json: cannot open the file"},
      {"a missing file", [](auto& c) { std::filesystem::remove(c.dir() / "banners.json"); },
       "banners.json: cannot open the file"},
  };
  for (const Broken& b : cases) {
    SCOPED_TRACE(b.what);
    // A new copy for each case keeps one case's damage out of the next, and the folder is removed
    // at the end of each round.
    ContentCopy copy;
    b.breakIt(copy);
    std::string error;
    auto content = loadContent(copy.dir(), error);
    // Expected, not asserted, so one failing case does not hide those after it; the trace above
    // names the case.
    EXPECT_FALSE(content);
    EXPECT_EQ(error, (copy.dir() / b.expected).string());
  }
}

}  // namespace
}  // namespace scenestest

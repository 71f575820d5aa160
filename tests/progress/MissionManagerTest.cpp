/*
 * Checks the mission catalogue's set-up, selection and lookups against the preference store, which
 * keeps each mission's unlocked level index under the mission's own name. Creating a manager runs
 * its set-up: missing progress is written as 0, the older key may be imported, a mission is
 * selected if none is stored, and SelectedLevel is taken from the selected mission's progress.
 * Tests therefore fill the store before creation when set-up should see the values, and afterwards
 * when it should not. Stored preferences survive relaunch, so cases that need a blank store clear
 * it themselves.
 */
#include "progress/MissionManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressTestSupport.h"

namespace savanna {
namespace {

using Mission = MissionManager::Mission;

// Builds a mission whose arrays all have the given length and whose values differ by level and by
// array, so a lookup with a wrong index or array gives a wrong answer. Level 3 of mission "A" has
// scene "A-scene3", reward 400, XP 40, goal "A-goal3" and objective 240.
Mission mission(std::string name, int levels) {
  Mission m;
  m.MissionName = std::move(name);
  for (int i = 0; i < levels; ++i) {
    const std::string n = std::to_string(i);
    m.SceneName.push_back(m.MissionName + "-scene" + n);
    m.reward.push_back(100 * (i + 1));
    m.Xp.push_back(10 * (i + 1));
    m.MSG.push_back(m.MissionName + "-goal" + n);
    m.ObjectiveTimeOrKill.push_back(60 * (i + 1));
  }
  return m;
}

class MissionManagerTest : public test::ProgressTest {
 protected:
  MissionManager* makeCatalogue(std::vector<Mission> missions = {mission("A", 5),
                                                                 mission("B", 3)}) {
    // The list is moved in while the object is being made, because set-up needs the missions to
    // write their keys. The callback may run only once, as it leaves the parameter moved from.
    return make<MissionManager>([&](MissionManager& m) { m.TotalMissions = std::move(missions); },
                                "Catalogue");
  }
};

TEST_F(MissionManagerTest, FreshInstallWritesProgressSelectionAndImportMarker) {
  MissionManager* m = makeCatalogue();
  // A default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(prefs().getInt("A", -1), 0);
  EXPECT_EQ(prefs().getInt("B", -1), 0);
  EXPECT_EQ(prefs().getString("CurrentUnLockedMission"), "A");
  EXPECT_EQ(prefs().getString("UpdateReferenceSet"), "True");
  EXPECT_EQ(m->SelectedLevel, 0);
  EXPECT_EQ(m->CurrentMenu, "MainMenu");
  EXPECT_EQ(MissionManager::Instance(), m);
}

// The older "Objective" key is imported into the first mission only while the
// marker does not hold exactly "True"; whenever the key exists its value
// replaces the first mission's, even a 0.
TEST_F(MissionManagerTest, OlderObjectiveKeyIsImportedOnceWhileMarkerIsNotTrue) {
  struct Case {
    const char* marker;  // nullptr: no marker stored
    int objective;       // -1: no older key stored
    int expectedA;
  };
  const Case cases[] = {
      {nullptr, 3, 3}, {"True", 3, 1},  {"true", 3, 3},
      {"", 3, 3},      {nullptr, 0, 0}, {nullptr, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.marker ? c.marker : "(absent)") << " objective " << c.objective);
    relaunch();
    prefs().deleteAll();
    if (c.objective >= 0) prefs().setInt("Objective", c.objective);
    // Starting from 1 makes the outcome readable: 3 or 0 means the older value was imported, 1
    // means it was not.
    prefs().setInt("A", 1);
    if (c.marker) prefs().setString("UpdateReferenceSet", c.marker);
    MissionManager* m = makeCatalogue();
    EXPECT_EQ(prefs().getInt("A"), c.expectedA);
    // The selection has to be derived after the import, or it would still show the 1 stored
    // before.
    EXPECT_EQ(m->SelectedLevel, c.expectedA);
    EXPECT_EQ(prefs().getString("UpdateReferenceSet"), "True");
    EXPECT_EQ(prefs().hasKey("Objective"), c.objective >= 0) << "the older key is never written";
    if (c.objective >= 0) {
      EXPECT_EQ(prefs().getInt("Objective"), c.objective);
    }
  }
}

TEST_F(MissionManagerTest, ImportDoesNotRepeatOnLaterCreationsOrLaunches) {
  prefs().setInt("Objective", 3);
  makeCatalogue();
  ASSERT_EQ(prefs().getInt("A"), 3);
  // The older key still holds 3, so a repeated import would set the player back from 4 to 3.
  prefs().setInt("A", 4);  // the player went on

  MissionManager* copy = makeCatalogue();  // a reloaded scene brings a second copy
  EXPECT_EQ(prefs().getInt("A"), 4);
  EXPECT_EQ(copy->SelectedLevel, 4) << "a doomed copy still derives its selection";

  relaunch();
  makeCatalogue();
  EXPECT_EQ(prefs().getInt("A"), 4);
}

TEST_F(MissionManagerTest, SecondStartKeepsProgressAndSelectsHighestUnlockedLevel) {
  prefs().setString("UpdateReferenceSet", "True");
  prefs().setString("CurrentUnLockedMission", "B");
  prefs().setInt("A", 2);
  prefs().setInt("B", 1);
  MissionManager* m = makeCatalogue({mission("A", 5), mission("B", 3), mission("C", 2)});
  EXPECT_EQ(prefs().getInt("A"), 2);
  EXPECT_EQ(prefs().getString("CurrentUnLockedMission"), "B");
  EXPECT_EQ(prefs().getInt("C", -1), 0) << "a mission added later starts locked at level 0";
  // This is the progress of B, the stored selection; taking the first mission instead would give
  // 2.
  EXPECT_EQ(m->SelectedLevel, 1);
}

TEST_F(MissionManagerTest, SecondCopyDestroysItselfAfterItsSetUp) {
  MissionManager* first = makeCatalogue();
  MissionManager* copy = makeCatalogue({mission("A", 5), mission("D", 2)});
  EXPECT_EQ(prefs().getInt("D", -1), 0) << "the copy's set-up runs before it goes";
  EXPECT_TRUE(copy->isDoomed());
  // Until this step the copy is only doomed and may still be read; afterwards its pointer must not
  // be used.
  engine().step(1.0 / 60);
  EXPECT_EQ(engine().findObjectsOfType<MissionManager>().size(), 1u);
  EXPECT_EQ(MissionManager::Instance(), first);
  EXPECT_TRUE(first->object().isPersistent());
}

TEST_F(MissionManagerTest, SurvivesSceneReloadsAndTheSceneCopyGoes) {
  engine().registerScene("Menu", [this](engine::Engine&) { makeCatalogue(); });
  engine().loadScene("Menu");
  engine().step(1.0 / 60);
  MissionManager* first = MissionManager::Instance();
  ASSERT_NE(first, nullptr);
  // A new manager starts at "MainMenu", so finding this value after the reload proves that the
  // original object survived.
  first->CurrentMenu = "LevelSelection";
  engine().loadScene("Menu");
  engine().step(1.0 / 60);
  engine().step(1.0 / 60);
  ASSERT_EQ(engine().findObjectsOfType<MissionManager>().size(), 1u);
  EXPECT_EQ(MissionManager::Instance(), first);
  EXPECT_EQ(first->CurrentMenu, "LevelSelection");
}

TEST_F(MissionManagerTest, InstanceIsNullWithoutCatalogue) {
  EXPECT_EQ(MissionManager::Instance(), nullptr);
}

TEST_F(MissionManagerTest, SetNextLevelAdvancesSelectionAndProgress) {
  struct Case {
    int unlocked, selected, levels;
    int expectedSelected, expectedUnlocked;
  };
  // A step forward needs a next level and a selection no higher than the unlocked index. In the
  // first row 2 becomes 3 in both places; in the second the selection goes from 1 to 2 while the
  // stored 3 is kept. In the third, 4 + 1 reaches the level count of 5, so nothing moves.
  const Case cases[] = {
      {2, 2, 5, 3, 3},  // completed the highest unlocked level
      {3, 1, 5, 2, 3},  // replayed an earlier level: the store stays
      {4, 4, 5, 4, 4},  // the mission's last level: nothing changes
      {0, 0, 1, 0, 0},  // a one-level mission
      {1, 3, 5, 3, 1},  // a selection beyond the unlocked index changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "u=" << c.unlocked << " s=" << c.selected);
    relaunch();
    prefs().deleteAll();
    MissionManager* m = makeCatalogue({mission("A", c.levels)});
    // Written after creation on purpose: set-up would have made the selection equal to the stored
    // index, and the rows where the two differ could not be built.
    prefs().setInt("A", c.unlocked);
    m->SelectedLevel = c.selected;
    m->SetNextLevel();
    EXPECT_EQ(m->SelectedLevel, c.expectedSelected);
    EXPECT_EQ(prefs().getInt("A"), c.expectedUnlocked);
  }
}

TEST_F(MissionManagerTest, SelectingAMissionSelectsItsUnlockedIndex) {
  MissionManager* m = makeCatalogue();
  // Also stored after creation, so the 2 expected below shows that selecting a mission reads its
  // progress afresh.
  prefs().setInt("B", 2);
  m->SelectedLevel = 0;
  m->SetSelectedMission("B");
  EXPECT_EQ(m->SelectedLevel, 2);
  EXPECT_EQ(m->GetSelectedMission(), "B");
  EXPECT_EQ(m->GetMissionType(), "B");

  // An unknown name is returned as stored by GetSelectedMission, but it has no progress and no
  // catalogue entry, so the level falls to 0 and the lookups answer empty.
  m->SetSelectedMission("Nowhere");  // stored unchecked
  EXPECT_EQ(m->GetSelectedMission(), "Nowhere");
  EXPECT_EQ(m->SelectedLevel, 0);
  EXPECT_EQ(m->GetMissionType(), "");
  EXPECT_EQ(m->GetSceneName(), "");
}

TEST_F(MissionManagerTest, LookupsKeepTheLastMatchAndAnswerEmptyOutsideTheArrays) {
  Mission shadowed = mission("A", 2);
  Mission later = mission("A", 4);
  later.SceneName = {"late0", "late1", "late2", "late3"};
  later.reward = {5, 6};  // shorter than MSG: levels 2 and 3 have no reward
  MissionManager* m = makeCatalogue({shadowed, mission("B", 3), later});

  EXPECT_EQ(m->GetTotalLevel("A"), 4);
  EXPECT_EQ(m->GetSceneName("A", 1), "late1");
  EXPECT_EQ(m->GetCurrentObjective("A", 3), "A-goal3");
  // The later "A" has 6 at this level, while the earlier one would have answered 200.
  EXPECT_EQ(m->GetReward("A", 1), 6);
  EXPECT_EQ(m->GetXP("A", 2), 30);
  EXPECT_EQ(m->ObjectiveTimerOrTotalKill("A", 3), 240);
  m->SelectedLevel = 2;
  EXPECT_EQ(m->GetSceneName(), "late2");

  struct Case {
    const char* name;
    int level;
  };
  // Covers an unknown name, a name differing only in case, a negative level, the level equal to
  // the array length, and one far beyond it.
  for (const Case& c :
       {Case{"Nowhere", 0}, Case{"a", 0}, Case{"A", -1}, Case{"A", 4}, Case{"B", 1000}}) {
    SCOPED_TRACE(testing::Message() << c.name << " level " << c.level);
    EXPECT_EQ(m->GetSceneName(c.name, c.level), "");
    EXPECT_EQ(m->GetCurrentObjective(c.name, c.level), "");
    EXPECT_EQ(m->GetReward(c.name, c.level), 0);
    EXPECT_EQ(m->GetXP(c.name, c.level), 0);
    EXPECT_EQ(m->ObjectiveTimerOrTotalKill(c.name, c.level), 0);
  }
  // Level 2 exists for this mission, but its reward array holds two entries, so each lookup must
  // check the length of the array it reads.
  EXPECT_EQ(m->GetReward("A", 2), 0) << "beyond a shorter array";
  EXPECT_EQ(m->GetTotalLevel("Nowhere"), 0);
}

TEST_F(MissionManagerTest, AnyLevelOneClearedLooksAtCatalogueMissionsOnly) {
  MissionManager* m = makeCatalogue();
  // A high value under a name outside the catalogue must not count. An index of 1 under B is
  // enough, since it means level 0 was completed.
  prefs().setInt("Elsewhere", 5);
  EXPECT_FALSE(m->CheckToSeeIfAnyLevelOneCleared());
  prefs().setInt("B", 1);
  EXPECT_TRUE(m->CheckToSeeIfAnyLevelOneCleared());
}

TEST_F(MissionManagerTest, EmptyCatalogueCreatesWithoutSelectingOrImporting) {
  prefs().setInt("Objective", 3);
  MissionManager* m = makeCatalogue({});
  EXPECT_FALSE(prefs().hasKey("CurrentUnLockedMission"));
  // With the marker left unset, the older value can still be imported once a catalogue has a
  // mission to receive it.
  EXPECT_FALSE(prefs().hasKey("UpdateReferenceSet")) << "the import waits for a first mission";
  EXPECT_EQ(m->SelectedLevel, 0);
  EXPECT_EQ(m->GetSceneName(), "");
  // There is no selected mission here, so the call must return without indexing into the empty
  // list.
  m->SetNextLevel();
  EXPECT_EQ(m->SelectedLevel, 0);
}

}  // namespace
}  // namespace savanna

namespace savanna {
namespace {

// The selection is written only when the key is absent: a stored value of any
// kind, even an empty string, is kept.
TEST_F(MissionManagerTest, AStoredSelectionIsKeptWhateverItHolds) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // store as an argument.
    void (*store)(engine::PrefStore&);
    std::string expected;  // read as a string afterwards
    bool stillInt;
  };
  const Case cases[] = {
      {"empty string", [](engine::PrefStore& p) { p.setString("CurrentUnLockedMission", ""); }, "",
       false},
      {"another mission", [](engine::PrefStore& p) { p.setString("CurrentUnLockedMission", "B"); },
       "B", false},
      {"an int", [](engine::PrefStore& p) { p.setInt("CurrentUnLockedMission", 7); }, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.store(prefs());
    makeCatalogue();
    // Reading a key as the other type gives the default. The int case thus reads "?" as a string
    // and 7 as an int, while the string cases read -1 as an int; together the two checks show that
    // neither value nor type was replaced.
    EXPECT_EQ(prefs().getString("CurrentUnLockedMission", "?"), c.stillInt ? "?" : c.expected);
    EXPECT_EQ(prefs().getInt("CurrentUnLockedMission", -1), c.stillInt ? 7 : -1);
    // The store outlives a relaunch, so it is emptied here to keep this case's keys from the next
    // one.
    prefs().deleteAll();
    relaunch();
  }
}

}  // namespace
}  // namespace savanna

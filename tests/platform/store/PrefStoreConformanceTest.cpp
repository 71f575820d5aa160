// The behaviour every preference store backend shares, run against each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/SqlitePrefStore.h"

namespace engine {
namespace {

// Takes the directory and ignores it, so the fixture can open either backend with the same call.
struct MemoryBackend {
  static std::unique_ptr<PrefStore> open(const test::TempDir&) {
    return std::make_unique<MemoryPrefStore>();
  }
  // Makes reopen() do nothing: the contents live in the store object and would be lost with it.
  static constexpr bool kPersists = false;
};

struct SqliteBackend {
  // Opening the same directory again is expected to find the data written before; reopen() relies
  // on that.
  static std::unique_ptr<PrefStore> open(const test::TempDir& dir) {
    return SqlitePrefStore::open(dir.path());
  }
  static constexpr bool kPersists = true;
};

// googletest builds a new fixture for each test, so each one starts with its own directory and
// store. Tests reach the store through this->s(), since names from a base class that depends on a
// template parameter are not found unqualified.
template <typename Backend>
class PrefStoreConformance : public ::testing::Test {
 protected:
  // For the file backend: closes and opens the file again, so every check after
  // it reads what was really stored. The memory store keeps its contents.
  void reopen() {
    if (!Backend::kPersists) return;
    // Closed before the second open. With the assignment alone, the new store would be opened
    // while the old one still held the file.
    store_.reset();
    store_ = Backend::open(dir_);
  }

  PrefStore& s() { return *store_; }

  // Declared before the store, so it exists when the store is opened and is destroyed after the
  // store has closed.
  test::TempDir dir_;
  std::unique_ptr<PrefStore> store_ = Backend::open(dir_);
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
// googletest calls GetName with each backend type to build the readable part of the suite's name.
class BackendNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    // Whatever is not the memory backend is called Sqlite, so a third backend needs its own branch
    // here.
    return std::is_same_v<T, MemoryBackend> ? "Memory" : "Sqlite";
  }
};
TYPED_TEST_SUITE(PrefStoreConformance, Backends, BackendNames);

using Kind = PrefKind;

// Writes one fixed value per kind. The test below expects exactly these values back, so the two
// must be changed together.
void write(PrefStore& s, const std::string& key, Kind kind) {
  switch (kind) {
    case Kind::Int:
      s.setInt(key, 42);
      break;
    case Kind::Float:
      s.setFloat(key, 2.5f);
      break;
    case Kind::String:
      s.setString(key, "lion");
      break;
  }
}

TYPED_TEST(PrefStoreConformance, ReadsGiveTheValueOnlyForTheKindItWasWrittenWith) {
  EXPECT_EQ(this->s().getInt("missing"), 0);
  EXPECT_EQ(this->s().getFloat("missing"), 0.0f);
  EXPECT_EQ(this->s().getString("missing"), "");
  EXPECT_EQ(this->s().getInt("missing", -7), -7);
  EXPECT_EQ(this->s().getFloat("missing", 9.5f), 9.5f);
  EXPECT_EQ(this->s().getString("missing", "dflt"), "dflt");

  // Each kind is stored under its own name as the key, which lets the loop after the reopen tell
  // what was written where.
  for (Kind kind : {Kind::Int, Kind::Float, Kind::String}) {
    write(this->s(), std::string(prefKindName(kind)), kind);
  }
  this->reopen();
  for (Kind written : {Kind::Int, Kind::Float, Kind::String}) {
    const std::string key(prefKindName(written));
    SCOPED_TRACE("written as " + key);
    // Of the three reads of a key, one matches the written kind and gives the value; the other two
    // must give their fallback. A key written as Int reads as 42, 9.5 and "dflt".
    EXPECT_EQ(this->s().getInt(key, -7), written == Kind::Int ? 42 : -7);
    EXPECT_EQ(this->s().getFloat(key, 9.5f), written == Kind::Float ? 2.5f : 9.5f);
    EXPECT_EQ(this->s().getString(key, "dflt"), written == Kind::String ? "lion" : "dflt");
    EXPECT_TRUE(this->s().hasKey(key)) << "hasKey ignores the kind";
  }
  EXPECT_FALSE(this->s().hasKey("missing"));
}

TYPED_TEST(PrefStoreConformance, ValuesComeBackBitForBit) {
  const std::vector<int> ints = {0, -1, 1, std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max()};
  // A float holds 24 significant bits, so the last entry is already 16777216 before it is stored;
  // the test compares with that rounded value.
  const std::vector<float> floats = {0.1f,
                                     -0.0f,
                                     1e-45f,  // smallest subnormal
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     16777217.0f};
  // The string with a NUL inside is built with its length, 5 + 1 + 3 = 9; from a plain literal it
  // would end at "inner".
  const std::vector<std::string> strings = {"",
                                            "plain",
                                            "it's \"quoted\"; -- not sql",
                                            "gnu \xF0\x9F\xA6\x93 savanna \xC3\xA9t\xC3\xA9",
                                            "line\nbreak\ttab",
                                            std::string("inner\0nul", 9),
                                            std::string(100000, 'x')};
  // Builds keys such as i0, f3 or s6; the leading letter keeps the three lists from overwriting
  // each other.
  const auto key = [](char kind, std::size_t i) { return kind + std::to_string(i); };
  for (std::size_t i = 0; i < ints.size(); ++i) {
    this->s().setInt(key('i', i), ints[i]);
  }
  for (std::size_t i = 0; i < floats.size(); ++i) {
    this->s().setFloat(key('f', i), floats[i]);
  }
  for (std::size_t i = 0; i < strings.size(); ++i) {
    this->s().setString(key('s', i), strings[i]);
  }
  this->reopen();
  for (std::size_t i = 0; i < ints.size(); ++i) {
    // The fallback of 12345 is in neither number list, and "?" below is not among the strings, so
    // a lost entry cannot pass as a stored one.
    EXPECT_EQ(this->s().getInt(key('i', i), 12345), ints[i]);
  }
  for (std::size_t i = 0; i < floats.size(); ++i) {
    const float got = this->s().getFloat(key('f', i), 12345.0f);
    EXPECT_EQ(got, floats[i]) << i;
    // -0.0 and 0.0 compare equal, so a lost sign would slip through the check above.
    EXPECT_EQ(std::signbit(got), std::signbit(floats[i])) << i;
  }
  for (std::size_t i = 0; i < strings.size(); ++i) {
    EXPECT_EQ(this->s().getString(key('s', i), "?"), strings[i]) << i;
  }
}

TYPED_TEST(PrefStoreConformance, KeysAreStoredAsDataNeverAsSql) {
  const std::vector<std::string> keys = {
      "",
      "'; DROP TABLE prefs; --",
      "\"); DELETE FROM prefs; --",
      "semi;colon",
      "?1",
      "key with spaces",
      "\xE2\x80\x9Cunicode\xE2\x80\x9D \xF0\x9F\xA6\x81",
      "UPPER",
      "upper",  // keys are case-sensitive
      std::string(5000, 'k'),
  };
  // The value is the key's index, so two keys confused with each other show up as a wrong number.
  for (std::size_t i = 0; i < keys.size(); ++i) this->s().setInt(keys[i], static_cast<int>(i));
  // The empty key, as an empty view without storage.
  this->s().setString(std::string_view(), "empty");
  this->reopen();
  for (std::size_t i = 1; i < keys.size(); ++i) {
    EXPECT_EQ(this->s().getInt(keys[i], -1), static_cast<int>(i)) << keys[i].substr(0, 40);
  }
  EXPECT_EQ(this->s().getString(""), "empty");
  EXPECT_TRUE(this->s().hasKey(std::string_view()));

  const auto entries = this->s().entries();
  std::vector<std::string> listed;
  for (const auto& e : entries) listed.push_back(e.key);
  std::vector<std::string> expected = keys;
  // std::string compares bytes as unsigned values, which gives the order entries() must have:
  // UPPER before upper, and the key that starts with a non-ASCII byte last.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);

  this->s().deleteKey("'; DROP TABLE prefs; --");
  EXPECT_FALSE(this->s().hasKey("'; DROP TABLE prefs; --"));
  // Exactly one entry fewer: the SQL text in the key removed its own row and nothing else.
  EXPECT_EQ(this->s().entries().size(), keys.size() - 1);
}

TYPED_TEST(PrefStoreConformance, WritingAnotherKindReplacesValueAndKind) {
  this->s().setInt("volume", 7);
  this->s().setString("volume", "loud");
  this->reopen();
  // The number written first must be gone, so the read falls back to -1 although the key exists.
  EXPECT_EQ(this->s().getInt("volume", -1), -1);
  EXPECT_EQ(this->s().getString("volume"), "loud");
  this->s().setFloat("volume", 0.75f);
  EXPECT_EQ(this->s().getString("volume", "none"), "none");
  EXPECT_EQ(this->s().getFloat("volume"), 0.75f);
  // A single entry shows that the kinds replaced each other under one key instead of piling up
  // side by side.
  EXPECT_EQ(this->s().entries(), (std::vector<PrefStore::Entry>{{"volume", Kind::Float, "0.75"}}));
}

TYPED_TEST(PrefStoreConformance, EntriesAreSortedByKeyBytesWithTextForEachKind) {
  // Written out of order, so the sorting is the store's work. The first byte, 0xC3, is above all
  // ASCII letters, and B (0x42) comes before a (0x61).
  this->s().setString("\xC3\xA9lan", "non-ascii sorts last");
  this->s().setFloat("b", 0.1f);
  this->s().setInt("a", -5);
  this->s().setString("B", "capitals sort first");
  this->s().setFloat("c", -std::numeric_limits<float>::infinity());
  this->reopen();
  const std::vector<PrefStore::Entry> expected = {
      {"B", Kind::String, "capitals sort first"},
      {"a", Kind::Int, "-5"},
      {"b", Kind::Float, "0.1"},
      {"c", Kind::Float, "-inf"},
      {"\xC3\xA9lan", Kind::String, "non-ascii sorts last"},
  };
  EXPECT_EQ(this->s().entries(), expected);
}

TYPED_TEST(PrefStoreConformance, DeleteKeyRemovesOnlyThatKey) {
  this->s().setInt("a", 1);
  this->s().setFloat("b", 2.0f);
  this->s().setString("c", "3");
  this->s().deleteKey("b");
  {
    // The capture surrounds this one call, so messages from the reopen below do not count.
    Log::Capture cap;
    this->s().deleteKey("never-written");
    EXPECT_TRUE(cap.lines().empty()) << "removing a missing key is not an error";
  }
  this->reopen();
  EXPECT_FALSE(this->s().hasKey("b"));
  EXPECT_EQ(this->s().getFloat("b", -1.0f), -1.0f);
  EXPECT_EQ(this->s().getInt("a"), 1);
  EXPECT_EQ(this->s().getString("c"), "3");
}

TYPED_TEST(PrefStoreConformance, DeleteAllEmptiesTheStoreWhichStaysUsable) {
  for (int i = 0; i < 50; ++i) this->s().setInt("k" + std::to_string(i), i);
  this->s().deleteAll();
  EXPECT_TRUE(this->s().entries().empty());
  EXPECT_FALSE(this->s().hasKey("k3"));
  // Written to the same open store, so emptying it must leave it ready for use; after the reopen
  // this is the sole entry.
  this->s().setString("after", "yes");
  this->reopen();
  EXPECT_EQ(this->s().entries(), (std::vector<PrefStore::Entry>{{"after", Kind::String, "yes"}}));
}

TYPED_TEST(PrefStoreConformance, NanIsRefusedAndTheOldValueKept) {
  // A valid value comes first, so the test can tell a refused write from one that replaced or
  // removed the entry.
  this->s().setFloat("gamma", 1.5f);
  Log::Capture cap;
  this->s().setFloat("gamma", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(cap.contains("NaN"));
  EXPECT_TRUE(cap.contains("gamma"));
  EXPECT_EQ(this->s().getFloat("gamma"), 1.5f);
}

TYPED_TEST(PrefStoreConformance, CommittedTransactionKeepsEveryWrite) {
  this->s().setInt("old", 1);
  {
    auto tx = this->s().transaction();
    EXPECT_TRUE(this->s().inTransaction());
    this->s().setInt("a", 1);
    this->s().setFloat("b", 2.0f);
    this->s().setString("c", "three");
    // A removal belongs to the transaction as much as the writes do and must also survive the
    // reopen.
    this->s().deleteKey("old");
    EXPECT_EQ(this->s().getString("c"), "three") << "writes are visible inside the transaction";
    EXPECT_TRUE(tx.commit());
    // Committing closes the handle while it is still in scope, so its destructor has nothing left
    // to roll back.
    EXPECT_FALSE(tx.open());
    EXPECT_FALSE(tx.commit()) << "a second commit does nothing";
  }
  EXPECT_FALSE(this->s().inTransaction());
  this->reopen();
  EXPECT_EQ(this->s().getInt("a"), 1);
  EXPECT_EQ(this->s().getFloat("b"), 2.0f);
  EXPECT_EQ(this->s().getString("c"), "three");
  EXPECT_FALSE(this->s().hasKey("old"));
}

TYPED_TEST(PrefStoreConformance, UncommittedTransactionLeavesNothing) {
  this->s().setInt("kept", 1);
  this->s().setString("overwritten", "before");
  // A snapshot of keys, kinds and values, so the comparisons below catch any leftover and not just
  // the keys touched.
  const auto before = this->s().entries();
  // Both ways of abandoning a transaction run on the same store; the second pass depends on the
  // first having restored it.
  for (bool explicitRollback : {false, true}) {
    SCOPED_TRACE(explicitRollback ? "rollback()" : "destructor");
    {
      auto tx = this->s().transaction();
      this->s().setInt("new", 5);
      this->s().setInt("overwritten", 6);
      this->s().deleteKey("kept");
      // Even emptying the store must be undone, together with the write that follows it.
      this->s().deleteAll();
      this->s().setFloat("after-delete-all", 1.0f);
      if (explicitRollback) {
        tx.rollback();
        EXPECT_FALSE(tx.open());
      }
    }
    EXPECT_EQ(this->s().entries(), before);
  }
  this->reopen();
  EXPECT_EQ(this->s().entries(), before);
}

TYPED_TEST(PrefStoreConformance, NestedTransactionsBecomeFinalOnlyWithTheOutermost) {
  struct Case {
    bool commitInner;
    bool commitOuter;
    std::vector<std::string> keys;  // what the store holds afterwards
  };
  // Committing the inner level hands its writes to the outer one. In the third row they are lost
  // with it, though their own commit succeeded.
  const std::vector<Case> cases = {
      {true, true, {"base", "inner", "outer"}},
      {false, true, {"base", "outer"}},
      {true, false, {"base"}},
      {false, false, {"base"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "inner " << c.commitInner << " outer " << c.commitOuter);
    // All cases share one store, so each begins by clearing what the last one left.
    this->s().deleteAll();
    this->s().setInt("base", 0);
    {
      auto outer = this->s().transaction();
      this->s().setInt("outer", 1);
      {
        auto inner = this->s().transaction();
        this->s().setInt("inner", 2);
        // Without a commit the inner handle rolls back its own level when the block ends, and the
        // outer level stays open.
        if (c.commitInner) {
          EXPECT_TRUE(inner.commit());
        }
      }
      EXPECT_TRUE(this->s().hasKey("outer"))
          << "ending the inner level keeps the outer one's writes";
      EXPECT_EQ(this->s().hasKey("inner"), c.commitInner);
      if (c.commitOuter) {
        EXPECT_TRUE(outer.commit());
      }
    }
    std::vector<std::string> keys;
    // entries() is sorted by key, which is why the expected lists are written in alphabetical
    // order.
    for (const auto& e : this->s().entries()) keys.push_back(e.key);
    EXPECT_EQ(keys, c.keys);
  }
}

TYPED_TEST(PrefStoreConformance, AFailedWriteRollsBackTheWholeTransaction) {
  this->s().setInt("base", 0);
  Log::Capture cap;
  {
    auto outer = this->s().transaction();
    this->s().setInt("a", 1);
    {
      auto inner = this->s().transaction();
      this->s().setInt("b", 2);
      // The refused NaN counts as a failed write and takes down both levels, including the two
      // good writes before it.
      this->s().setFloat("bad", std::numeric_limits<float>::quiet_NaN());
      this->s().setInt("c", 3);  // dropped: the transaction is already lost
      EXPECT_FALSE(inner.commit());
    }
    EXPECT_FALSE(this->s().hasKey("a")) << "rolled back at once, not at the end";
    // The outer level did nothing wrong itself, but its commit must report that its writes are
    // gone.
    EXPECT_FALSE(outer.commit());
  }
  EXPECT_TRUE(cap.contains("transaction rolled back"));
  // This entry was written before the transaction began, so the rollback leaves it alone.
  EXPECT_EQ(this->s().entries(), (std::vector<PrefStore::Entry>{{"base", Kind::Int, "0"}}));
  // The next transaction starts clean.
  {
    auto tx = this->s().transaction();
    this->s().setInt("d", 4);
    EXPECT_TRUE(tx.commit());
  }
  EXPECT_EQ(this->s().getInt("d"), 4);
}

TYPED_TEST(PrefStoreConformance, AScopeSavesItsBlockWholeAndJoinsAnEnclosingOne) {
  this->s().setInt("coins", 100);
  {
    // A Scope has no commit call here: leaving the block normally commits, and leaving it by an
    // exception rolls back.
    PrefStore::Scope purchase(this->s());
    EXPECT_TRUE(this->s().inTransaction());
    this->s().setInt("coins", 50);
    this->s().setString("gun", "owned");
  }
  EXPECT_FALSE(this->s().inTransaction());
  this->reopen();
  EXPECT_EQ(this->s().getInt("coins"), 50) << "committed when the block ends";
  EXPECT_EQ(this->s().getString("gun"), "owned");

  // Inside an outer transaction the scope's writes wait for the outer decision.
  {
    auto outer = this->s().transaction();
    {
      PrefStore::Scope inner(this->s());
      this->s().setInt("coins", 0);
    }
    // The scope has ended and its write is visible, but it is not yet final while the outer
    // transaction is open.
    EXPECT_EQ(this->s().getInt("coins"), 0);
    outer.rollback();
  }
  EXPECT_EQ(this->s().getInt("coins"), 50) << "the outer rollback undoes the joined scope";

  // An exception leaving the block rolls it back.
  try {
    PrefStore::Scope purchase(this->s());
    this->s().setInt("coins", 1);
    // Unwinding destroys the scope before the handler runs, so the transaction has ended by the
    // time the checks below are reached.
    throw std::runtime_error("interrupted");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(this->s().inTransaction());
  this->reopen();
  // Still the value saved by the first scope; neither the joined 0 nor the interrupted 1 reached
  // the stored data.
  EXPECT_EQ(this->s().getInt("coins"), 50);
}

}  // namespace
}  // namespace engine

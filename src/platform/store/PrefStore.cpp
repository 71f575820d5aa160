/*
 * Implements the typed calls and the transaction rules on top of the storage hooks that a backend
 * supplies. A write passes admitWrite(), goes to the backend and reports to afterWrite(), which
 * dooms the open transaction on failure. depth_ counts open Transaction objects and backendDepth_
 * the levels the backend holds, and the two part once a transaction is doomed. The doomed state
 * lasts until the outermost level closes.
 */
#include "platform/store/PrefStore.h"

#include <cassert>
#include <charconv>
#include <cmath>

#include "platform/core/Log.h"

namespace engine {

std::string_view prefKindName(PrefKind kind) {
  switch (kind) {
    case PrefKind::Int:
      return "int";
    case PrefKind::Float:
      return "float";
    case PrefKind::String:
      return "string";
  }
  // Reached only by a value that is none of the enumerators.
  return "string";
}

std::optional<PrefKind> prefKindFromName(std::string_view name) {
  if (name == "int") return PrefKind::Int;
  if (name == "float") return PrefKind::Float;
  if (name == "string") return PrefKind::String;
  return std::nullopt;
}

PrefStore::~PrefStore() {
  // The backend's own destructor has already dropped whatever was open; the
  // Transaction objects left behind would point at a dead store.
  if (depth_ > 0) Log::error("prefs: store destroyed while a transaction was still open");
}

std::string PrefStore::getString(std::string_view key, std::string_view def) {
  if (auto value = readString(key)) return std::move(*value);
  return std::string(def);
}

namespace {
// Keys can be any length; messages stay readable.
std::string shownKey(std::string_view key) {
  constexpr std::size_t kMax = 80;
  std::string out = "'";
  // Counts bytes: a key of 80 is shown whole, one of 81 loses its last byte and gets the dots.
  out.append(key.substr(0, kMax));
  if (key.size() > kMax) out.append("...");
  out.append("'");
  return out;
}
}  // namespace

void PrefStore::setInt(std::string_view key, int value) {
  if (admitWrite()) afterWrite(writeInt(key, value), "save", key);
}

void PrefStore::setFloat(std::string_view key, float value) {
  if (!admitWrite()) return;
  if (std::isnan(value)) {
    // SQLite turns NaN into NULL, and no reader could tell it from garbage;
    // refusing keeps every backend alike and keeps the old value readable.
    Log::error("prefs: refused to store NaN under key " + shownKey(key) +
               "; the previous value is kept");
    // Counts as a failed write, so a NaN inside a transaction rolls all of it back.
    afterWrite(false, "save", key);
    return;
  }
  afterWrite(writeFloat(key, value), "save", key);
}

void PrefStore::setString(std::string_view key, std::string_view value) {
  if (admitWrite()) afterWrite(writeString(key, value), "save", key);
}

bool PrefStore::setEntry(const Entry& e) {
  const char* first = e.text.data();
  const char* last = first + e.text.size();
  switch (e.kind) {
    case PrefKind::Int: {
      int v = 0;
      const auto r = std::from_chars(first, last, v);
      // The whole text must be a number: "12x" parses as 12 but stops before the end and is
      // rejected, as are empty and out-of-range texts.
      if (r.ec != std::errc() || r.ptr != last) return false;
      setInt(e.key, v);
      // True means that the text was understood; a write that fails is not reported here.
      return true;
    }
    case PrefKind::Float: {
      float v = 0.0f;
      // formatFloat's text reads back to the same float.
      const auto r = std::from_chars(first, last, v);
      if (r.ec != std::errc() || r.ptr != last) return false;
      setFloat(e.key, v);
      return true;
    }
    case PrefKind::String:
      setString(e.key, e.text);
      return true;
  }
  return false;
}

void PrefStore::deleteKey(std::string_view key) {
  if (admitWrite()) afterWrite(erase(key), "delete", key);
}

void PrefStore::deleteAll() {
  // eraseAll() comes before the depth test so that it also runs outside a transaction.
  if (admitWrite() && !eraseAll() && depth_ > 0) doom("could not delete all keys");
}

void PrefStore::afterWrite(bool ok, std::string_view what, std::string_view key) {
  if (ok || depth_ == 0) return;
  doom("could not " + std::string(what) + " key " + shownKey(key));
}

void PrefStore::doom(std::string_view reason) {
  // Only the first failure is logged and rolls back; by then the backend holds no levels.
  if (doomed_) return;
  doomed_ = true;
  // If level 3 cannot start, backendDepth_ is 2 and both levels are abandoned; if level 1 cannot,
  // there is nothing to abandon.
  if (backendDepth_ > 0) abandonLevels();
  backendDepth_ = 0;
  Log::error("prefs: transaction rolled back (" + std::string(reason) +
             "); writes until it ends are dropped");
}

int PrefStore::openLevel() {
  const int level = depth_ + 1;
  if (!doomed_) {
    if (beginLevel(level)) {
      backendDepth_ = level;
    } else {
      doom("could not start it");
    }
  }
  // A level counts even when doomed, so that each Transaction still closes with a matching number.
  depth_ = level;
  return level;
}

bool PrefStore::closeLevel(int level, bool commit) {
  if (level != depth_) {
    // Only reachable by keeping a Transaction alive past its scope (e.g. on the heap).
    assert(!"prefs: transactions must end innermost first");
    Log::error("prefs: a transaction ended while an inner one was still open; ignored");
    return false;
  }
  bool committed = false;
  // After a doom the backend has no level to close, so only the counting below runs and the result
  // is false.
  if (!doomed_ && backendDepth_ == level) {
    if (commit) {
      committed = commitLevel(level);
      if (committed) {
        backendDepth_ = level - 1;
      } else {
        doom("could not commit it");
      }
    } else if (rollbackLevel(level)) {
      backendDepth_ = level - 1;
    } else {
      doom("could not roll back one level");
    }
  }
  depth_ = level - 1;
  // Writes are admitted again only here; clearing the flag at an inner level would let later
  // writes through without the ones already rolled back.
  if (depth_ == 0) doomed_ = false;
  return committed;
}

std::string PrefStore::formatFloat(float value) {
  // The shortest text of a float fits easily in 32 characters, so the result needs no error check;
  // 0.1f gives "0.1".
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

PrefStore::Transaction::Transaction(PrefStore& store) : store_(&store), level_(store.openLevel()) {}

PrefStore::Transaction::~Transaction() {
  if (level_ != 0) store_->closeLevel(level_, false);
}

bool PrefStore::Transaction::commit() {
  if (level_ == 0) return false;
  const int level = level_;
  // Cleared before closing, so that the destructor or a second call does not close the level
  // again, even when the commit fails.
  level_ = 0;
  return store_->closeLevel(level, true);
}

void PrefStore::Transaction::rollback() {
  if (level_ == 0) return;
  const int level = level_;
  level_ = 0;
  store_->closeLevel(level, false);
}

}  // namespace engine

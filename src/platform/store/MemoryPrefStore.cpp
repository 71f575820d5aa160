/*
 * Keeps preferences in a sorted map whose variant values remember their kind. Typed reads find the
 * key and then ask for exactly that kind, and writes replace value and kind together. Each
 * transaction level pushes a full copy of the map, so a commit only drops the copy and a rollback
 * moves it back.
 */
#include "platform/store/MemoryPrefStore.h"

#include <utility>

namespace engine {

MemoryPrefStore::~MemoryPrefStore() = default;

std::optional<int> MemoryPrefStore::readInt(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // Kinds are not converted: a key holding the float 1.0 reads as nothing here, not as 1.
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<float> MemoryPrefStore::readFloat(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const float* v = std::get_if<float>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<std::string> MemoryPrefStore::readString(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return std::nullopt;
}

bool MemoryPrefStore::contains(std::string_view key) {
  return values_.find(key) != values_.end();
}

std::vector<PrefStore::Entry> MemoryPrefStore::list() {
  // std::string compares as unsigned bytes, the same order SQLite's BINARY collation gives.
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) {
    if (const int* i = std::get_if<int>(&value)) {
      out.push_back({key, PrefKind::Int, std::to_string(*i)});
    } else if (const float* f = std::get_if<float>(&value)) {
      out.push_back({key, PrefKind::Float, formatFloat(*f)});
    } else {
      // std::get cannot throw here, since int and float have been ruled out.
      out.push_back({key, PrefKind::String, std::get<std::string>(value)});
    }
  }
  return out;
}

void MemoryPrefStore::put(std::string_view key, Value value) {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    // The lookup works on the view itself; a std::string key is built only for a new entry.
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

bool MemoryPrefStore::writeInt(std::string_view key, int value) {
  put(key, value);
  return true;
}

bool MemoryPrefStore::writeFloat(std::string_view key, float value) {
  put(key, value);
  return true;
}

bool MemoryPrefStore::writeString(std::string_view key, std::string_view value) {
  put(key, std::string(value));
  return true;
}

bool MemoryPrefStore::erase(std::string_view key) {
  const auto it = values_.find(key);
  // A missing key still counts as success, otherwise deleting it would roll back an open
  // transaction.
  if (it != values_.end()) values_.erase(it);
  return true;
}

bool MemoryPrefStore::eraseAll() {
  values_.clear();
  return true;
}

bool MemoryPrefStore::beginLevel(int /*level*/) {
  snapshots_.push_back(values_);
  return true;
}

bool MemoryPrefStore::commitLevel(int /*level*/) {
  // The writes stay in values_, and an enclosing level's copy can still undo them. Needs a
  // matching beginLevel(), as popping an empty vector is undefined.
  snapshots_.pop_back();
  return true;
}

bool MemoryPrefStore::rollbackLevel(int /*level*/) {
  values_ = std::move(snapshots_.back());
  snapshots_.pop_back();
  return true;
}

void MemoryPrefStore::abandonLevels() {
  if (snapshots_.empty()) return;
  // The first copy predates the outermost level; later copies already contain writes of the levels
  // around them.
  values_ = std::move(snapshots_.front());
  snapshots_.clear();
}

}  // namespace engine

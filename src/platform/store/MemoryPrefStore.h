// A preference store held in memory, behaving exactly like the file-backed one;
// for tests of game code and for running without a writable data directory.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/store/PrefStore.h"

namespace engine {

class MemoryPrefStore final : public PrefStore {
 public:
  MemoryPrefStore() = default;
  ~MemoryPrefStore() override;

 protected:
  std::optional<int> readInt(std::string_view key) override;
  std::optional<float> readFloat(std::string_view key) override;
  std::optional<std::string> readString(std::string_view key) override;
  bool contains(std::string_view key) override;
  std::vector<Entry> list() override;

  bool writeInt(std::string_view key, int value) override;
  bool writeFloat(std::string_view key, float value) override;
  bool writeString(std::string_view key, std::string_view value) override;
  bool erase(std::string_view key) override;
  bool eraseAll() override;

  bool beginLevel(int level) override;
  bool commitLevel(int level) override;
  bool rollbackLevel(int level) override;
  void abandonLevels() override;

 private:
  // The variant's index follows PrefKind.
  using Value = std::variant<int, float, std::string>;
  using Map = std::map<std::string, Value, std::less<>>;

  void put(std::string_view key, Value value);

  Map values_;
  std::vector<Map> snapshots_;  // the contents as each open transaction level began
};

}  // namespace engine

// The preference store: typed int / float / string values under string keys.
//
// Reading a missing key, or a key written with another kind, returns the
// caller's default. hasKey() ignores the kind. Writing a key with a new kind
// replaces both the value and the kind. Outside a Transaction every write is
// committed before it returns. Nothing here throws during play: a backend that
// fails logs an engine::Log::error and the call returns the default or does
// nothing.
//
// A store is used from one thread at a time.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PrefKind { Int, Float, String };

// "int", "float" or "string": the names the kinds have in files and printouts.
[[nodiscard]] std::string_view prefKindName(PrefKind kind);
// The kind named `name`, or nothing for an unknown name.
[[nodiscard]] std::optional<PrefKind> prefKindFromName(std::string_view name);

class PrefStore {
 public:
  // One stored value, as the automation driver prints it: `text` is the decimal
  // int, the shortest float text that reads back to the same float, or the string.
  struct Entry {
    std::string key;
    PrefKind kind;
    std::string text;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // Scoped transaction: the writes made while it is open happen whole or not at
  // all. The destructor rolls back unless commit() was called. Transactions
  // nest; an inner one ends before the outer one, and its writes become final
  // only when the outermost one commits. If any write inside fails (or the
  // backend cannot start or finish a level), the whole outermost transaction is
  // rolled back at once, later writes inside it are dropped, and every commit()
  // up to the outermost one returns false.
  // A Transaction must not outlive its store.
  class Transaction {
   public:
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Makes the writes final (or, when nested, part of the enclosing level).
    // False when they were rolled back instead; the reason has been logged.
    bool commit();
    // Undoes the writes made since this transaction began.
    void rollback();
    // True until commit() or rollback().
    [[nodiscard]] bool open() const { return level_ != 0; }

   private:
    friend class PrefStore;
    explicit Transaction(PrefStore& store);
    PrefStore* store_;
    int level_;
  };

  // One operation of the game (a purchase, a claim, a level's end): the writes
  // made from here to the end of the enclosing block are saved together or not
  // at all, committed when the block ends and rolled back when an exception
  // leaves it. Used inside another Scope or Transaction it joins that one, so
  // the outermost decides. `PrefStore::Scope whole(prefs);`
  class Scope {
   public:
    explicit Scope(PrefStore& store)
        : transaction_(store.transaction()), exceptions_(std::uncaught_exceptions()) {}
    ~Scope() {
      if (std::uncaught_exceptions() > exceptions_) {
        transaction_.rollback();
      } else {
        transaction_.commit();
      }
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Transaction transaction_;
    int exceptions_;
  };

  virtual ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  [[nodiscard]] int getInt(std::string_view key, int def = 0) { return readInt(key).value_or(def); }
  [[nodiscard]] float getFloat(std::string_view key, float def = 0.0f) {
    return readFloat(key).value_or(def);
  }
  [[nodiscard]] std::string getString(std::string_view key, std::string_view def = "");
  // True when the key holds a value of any kind.
  [[nodiscard]] bool hasKey(std::string_view key) { return contains(key); }
  // Every entry, sorted by the bytes of the key.
  [[nodiscard]] std::vector<Entry> entries() { return list(); }

  void setInt(std::string_view key, int value);
  // NaN is refused with an error (the previous value stays); infinities are stored.
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  // Removing a missing key does nothing.
  void deleteKey(std::string_view key);
  void deleteAll();

  [[nodiscard]] Transaction transaction() { return Transaction(*this); }
  // True while at least one Transaction is open.
  [[nodiscard]] bool inTransaction() const { return depth_ > 0; }

  // The text an Entry carries for a float.
  [[nodiscard]] static std::string formatFloat(float value);

 protected:
  PrefStore() = default;

  // Backends answer reads with the stored value, or nothing when the key is
  // missing, holds another kind, or cannot be read (after logging why).
  virtual std::optional<int> readInt(std::string_view key) = 0;
  virtual std::optional<float> readFloat(std::string_view key) = 0;
  virtual std::optional<std::string> readString(std::string_view key) = 0;
  virtual bool contains(std::string_view key) = 0;
  virtual std::vector<Entry> list() = 0;

  // Writes return false when the change could not be made (after logging why).
  virtual bool writeInt(std::string_view key, int value) = 0;
  virtual bool writeFloat(std::string_view key, float value) = 0;
  virtual bool writeString(std::string_view key, std::string_view value) = 0;
  virtual bool erase(std::string_view key) = 0;
  virtual bool eraseAll() = 0;

  // Transaction levels count from 1 (the outermost). Each returns false when the
  // backend could not do it (after logging why).
  virtual bool beginLevel(int level) = 0;
  virtual bool commitLevel(int level) = 0;
  virtual bool rollbackLevel(int level) = 0;
  // Rolls back every level the backend holds open, outermost included.
  virtual void abandonLevels() = 0;

 private:
  int openLevel();
  bool closeLevel(int level, bool commit);
  // Rolls back the whole open transaction after `reason`; writes are dropped until it ends.
  void doom(std::string_view reason);
  [[nodiscard]] bool admitWrite() const { return !doomed_; }
  void afterWrite(bool ok, std::string_view what, std::string_view key);

  int depth_ = 0;         // open Transaction objects
  int backendDepth_ = 0;  // levels the backend holds open (fewer once doomed)
  bool doomed_ = false;
};

}  // namespace engine

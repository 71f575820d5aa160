// The preference store kept on disk: one SQLite file, `prefs.db`, in the game's
// data directory.
//
// Layout: table prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL),
// kind one of 'int' / 'float' / 'string' with the value stored as INTEGER / REAL /
// TEXT; the layout's version is in PRAGMA user_version. The file uses the WAL
// journal with synchronous=NORMAL: a committed write survives the game being
// killed; a power cut may lose the last few.
//
// Every read asks the file, so another process (or a restart) sees current
// values. Failures during play are logged as errors naming the file and never
// thrown.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/PrefStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// What a store's open did with a damaged file it found. (At namespace scope:
// clang cannot default-construct a nested struct with member initializers
// through std::optional before the enclosing class is complete.)
struct SqliteRecovery {
  std::filesystem::path keptAs;  // where the damaged file now is
  std::string reason;            // what was wrong with it
  int salvaged = 0;              // values read from it into this store
};

class SqlitePrefStore final : public PrefStore {
 public:
  // The layout version this build reads and writes.
  static constexpr int kSchemaVersion = 1;
  static constexpr std::string_view kFileName = "prefs.db";

  struct Options {
    // How long a write waits for another process holding the file.
    int busyTimeoutMs = 3000;
    // Clock for the UTC timestamps in the names of files moved aside; the
    // system clock when empty.
    std::function<std::chrono::system_clock::time_point()> clock;
  };

  // Why open() gave up. A host that cannot use the store may carry on with an
  // in-memory one (telling the player that progress will not be kept).
  class OpenError : public std::runtime_error {
   public:
    enum class Cause {
      // The data directory cannot be written (its modes, or a read-only file
      // system): SQLite needs to make its side files there.
      ReadOnlyDirectory,
      // Anything else: a newer layout, a path that is not a directory, a lock
      // that did not clear, an unreadable file.
      Unusable,
    };
    OpenError(Cause cause, const std::string& message)
        : std::runtime_error(message), cause_(cause) {}
    [[nodiscard]] Cause cause() const { return cause_; }

   private:
    Cause cause_;
  };

  // Opens `dataDir`/prefs.db, creating the directory (and missing parents) with
  // mode 0700 and the file with mode 0600; an existing directory keeps its
  // mode. Group and other access bits on an existing file are removed.
  //  - A file that is not a usable preference database (bad header, failed
  //    integrity check, a size that is not a whole number of pages, empty with
  //    no -wal to replay, prefs table without its columns) is renamed to
  //    prefs.db.corrupt-<UTC stamp like 20261223T103000Z>, its -wal / -shm /
  //    -journal files follow under the new name, a warning names both paths,
  //    and a new store starts with the rows of the kept file that still read
  //    (see recovery()).
  //  - A file of an older layout is first copied to
  //    prefs.db.v<old>-backup-<UTC stamp>, then upgraded.
  //  - If a chosen name is taken, "-<n>" is appended.
  //  - A read-only file opens for reading, with a warning.
  // Several processes may open one directory at once, also a fresh one: each
  // waits (up to the busy timeout) for the others' set-up instead of failing.
  // Throws OpenError, with a message naming the file, when the store cannot be
  // used: a layout newer than this build knows (the file is left untouched), a
  // directory that cannot be created, a file locked or unreadable, a -wal or
  // -shm file that cannot be written (every write would fail); and, with
  // the cause ReadOnlyDirectory and a message naming the directory, when the
  // data directory is read-only.
  [[nodiscard]] static std::unique_ptr<SqlitePrefStore> open(const std::filesystem::path& dataDir);
  [[nodiscard]] static std::unique_ptr<SqlitePrefStore> open(const std::filesystem::path& dataDir,
                                                             const Options& options);
  ~SqlitePrefStore() override;

  // The entries of `dataDir`/prefs.db, read without writing anything, not even
  // the side files SQLite would make (for a data directory that cannot be
  // written). Commits still only in a -wal file are not seen. Throws OpenError
  // naming the file when it cannot be read as a preference database.
  [[nodiscard]] static std::vector<Entry> readEntries(const std::filesystem::path& dataDir);

  // What open() did with a damaged file it found.
  using Recovery = SqliteRecovery;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // Set when this open found the file damaged and kept it aside.
  [[nodiscard]] const std::optional<Recovery>& recovery() const { return recovery_; }
  // True when the file could only be opened for reading; every write then logs an error.
  [[nodiscard]] bool readOnly() const { return readOnly_; }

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
  enum Stmt {
    kSelect,
    kHas,
    kUpsert,
    kDelete,
    kDeleteAll,
    kList,
    kBegin,
    kCommit,
    kRollback,
    kSavepoint,
    kRelease,
    kRollbackTo,
    kStmtCount
  };

  SqlitePrefStore(sqlite3* db, std::filesystem::path path, bool readOnly);

  // Binds the kind and key of an upsert; false (logged) when the key cannot be bound.
  bool bindUpsert(std::string_view key, std::string_view kind);
  // Steps a statement that returns no rows and resets it.
  bool run(Stmt which, std::string_view action, std::optional<std::string_view> key = {});
  // Positions the select on `key`; true when a row is there (the caller resets).
  bool seek(std::string_view key);
  // Logs SQLite's last error for `action` (on `key`, when given) with the file's path.
  void logFailure(std::string_view action, std::optional<std::string_view> key = {});

  sqlite3* db_;
  std::filesystem::path path_;
  std::string pathText_;
  bool readOnly_;
  std::array<sqlite3_stmt*, kStmtCount> stmts_{};
  std::optional<Recovery> recovery_;
};

}  // namespace engine

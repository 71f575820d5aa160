#include "platform/store/SqlitePrefStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "platform/core/Log.h"
#include "platform/store/PrivateFiles.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL)";

// SQLite appends these to a database's name for the files that belong to it.
constexpr std::array<const char*, 3> kSideSuffixes = {"-wal", "-shm", "-journal"};

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

SqlitePrefStore::OpenError openError(const fs::path& file, std::string_view what) {
  return {SqlitePrefStore::OpenError::Cause::Unusable,
          "prefs: cannot open " + file.string() + ": " + std::string(what)};
}

std::string systemMessage(int err) {
  return std::strerror(err);
}

std::string sqliteMessage(sqlite3* db) {
  const int code = sqlite3_extended_errcode(db);
  std::string message = sqlite3_errmsg(db);
  // "disk I/O error" alone does not tell a full disk from a missing permission.
  const int primary = code & 0xff;
  const int err = sqlite3_system_errno(db);
  if (err != 0 && (primary == SQLITE_IOERR || primary == SQLITE_FULL ||
                   primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY)) {
    message += ": " + systemMessage(err);
  }
  return message + " (SQLite code " + std::to_string(code) + ")";
}

// The codes SQLite gives for a file whose bytes are wrong, as opposed to one it
// could not reach (locked, missing permission, I/O error).
bool isDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

std::string utcStamp(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return std::string(buf, n);
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
  return fs::path(file.string() + std::string(suffix));
}

bool pathTaken(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// `file`.<tag>, or `file`.<tag>-<n> when that name (or one of its side files) is taken.
fs::path freeAsideName(const fs::path& file, const std::string& tag) {
  const std::string base = file.string() + "." + tag;
  for (int n = 0;; ++n) {
    fs::path candidate(n == 0 ? base : base + "-" + std::to_string(n));
    bool taken = pathTaken(candidate);
    for (const char* suffix : kSideSuffixes) {
      taken = taken || pathTaken(withSuffix(candidate, suffix));
    }
    if (!taken) return candidate;
  }
}

void makeDirectories(const fs::path& dir) {
  std::string error;
  if (!makePrivateDirectories(dir, error)) throw openError(dir, error);
}

// Makes sure the file exists with owner-only access before SQLite opens it, so
// that the mode never depends on the umask. SQLite gives the -wal and -shm files
// the database file's mode.
void prepareFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const int rc = ::fchmod(fd, 0600);
    const int err = errno;
    ::close(fd);
    if (rc != 0) throw openError(file, "cannot set mode 0600: " + systemMessage(err));
    return;
  }
  if (const int err = errno; err != EEXIST) {
    throw openError(file, "cannot create the file: " + systemMessage(err));
  }
  struct stat st {};
  // Only group/other bits are removed: a file the player made read-only stays read-only.
  if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) {
    if (::chmod(file.c_str(), st.st_mode & 0700) != 0) {
      const int err = errno;
      Log::warning("prefs: cannot restrict access to " + file.string() + ": " + systemMessage(err));
    }
  }
}

// A -wal or -shm file this process cannot write (left read-only by an earlier
// run or another user) would make every later write fail.
void checkSideFiles(const fs::path& file) {
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path side = withSuffix(file, suffix);
    struct stat st {};
    if (::stat(side.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const bool ownerCannotWrite = st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0;
    if (ownerCannotWrite || ::access(side.c_str(), W_OK) != 0) {
      throw openError(file, "its side file " + side.string() +
                                " cannot be written; make it writable (chmod u+w) or, with no "
                                "game running, move it away");
    }
  }
}

void restrictSideFiles(const fs::path& file) {
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path side = withSuffix(file, suffix);
    struct stat st {};
    if (::stat(side.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) {
      if (::chmod(side.c_str(), 0600) != 0) {
        const int err = errno;
        Log::warning("prefs: cannot restrict access to " + side.string() + ": " +
                     systemMessage(err));
      }
    }
  }
}

struct Verdict {
  enum class State { Undecided, Fresh, Current, Older, Newer, Damaged };
  State state = State::Undecided;
  int version = 0;
  bool hasKindColumn = false;  // Older only
  std::string reason;          // Damaged only
};

Verdict damaged(std::string reason) {
  Verdict v;
  v.state = Verdict::State::Damaged;
  v.reason = std::move(reason);
  return v;
}

// Looks at the raw header before SQLite touches the file: a newer layout is
// refused without SQLite ever writing to it (not even rolling back a leftover
// journal), and a file that is not a database at all never reaches SQLite.
Verdict inspectHeader(const fs::path& file) {
  // Anything but a file is for the open itself to refuse.
  std::error_code statError;
  if (!fs::is_regular_file(fs::status(file, statError))) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  unsigned char header[100];
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const std::streamsize got = in.gcount();
  if (got == 0) {
    // Only a database whose first pages are all still in its WAL may be empty;
    // an empty file alone is a save that lost its contents, not a new one.
    std::error_code ec;
    const auto walSize = fs::file_size(withSuffix(file, "-wal"), ec);
    if (!ec && walSize > 0) return {};
    return damaged("empty: 0 bytes");
  }
  if (got < static_cast<std::streamsize>(sizeof header)) {
    return damaged("truncated: " + std::to_string(got) + " bytes, shorter than a database header");
  }
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return damaged("not a SQLite database");
  const std::uint32_t pageField = (std::uint32_t{header[16]} << 8) | header[17];
  const std::uint64_t pageSize = pageField == 1 ? 65536 : pageField;
  std::error_code ec;
  const std::uint64_t bytes = fs::file_size(file, ec);
  // SQLite writes whole pages; a file cut short reads its missing bytes as
  // zeros and can show a changed value without any other sign.
  if (!ec && pageSize >= 512 && bytes % pageSize != 0) {
    return damaged("truncated: " + std::to_string(bytes) + " bytes is not a whole number of " +
                   std::to_string(pageSize) + "-byte pages");
  }

  const std::int32_t version = static_cast<std::int32_t>(
      (std::uint32_t{header[60]} << 24) | (std::uint32_t{header[61]} << 16) |
      (std::uint32_t{header[62]} << 8) | std::uint32_t{header[63]});
  if (version > SqlitePrefStore::kSchemaVersion) {
    Verdict v;
    v.state = Verdict::State::Newer;
    v.version = version;
    return v;
  }
  return {};
}

// An empty file may be one another process has just created and is setting
// up (a matter of milliseconds); one left empty for a while is not. Waits,
// up to `timeoutMs`, until the file has contents or has been empty that long.
// No lock is taken: closing a descriptor of the file would drop SQLite's own
// locks on it in the same process.
void waitForCreator(const fs::path& file, int timeoutMs) {
  constexpr auto kSettled = std::chrono::seconds(2);
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || st.st_size != 0) return;
    std::error_code ec;
    if (fs::file_size(withSuffix(file, "-wal"), ec) > 0 && !ec) return;
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) +
            std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    if (std::chrono::system_clock::now() - modified >= kSettled) return;
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs)) return;
    ::usleep(2000);
  }
}

DbHandle connect(const fs::path& file, const SqlitePrefStore::Options& options) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(
      file.c_str(), &raw,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) {
    throw openError(file, raw ? sqliteMessage(raw) : std::string("out of memory"));
  }
  sqlite3_busy_timeout(db.get(), options.busyTimeoutMs);
  // Until the file is known to be ours and current, closing must not write to it.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return db;
}

// Runs a query; calls `row` for each result row. Returns SQLite's final code.
template <typename RowFn>
int query(sqlite3* db, const char* sql, RowFn&& row) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  StmtHandle stmt(raw);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) row(stmt.get());
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string columnText(sqlite3_stmt* s, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, col)))
              : std::string();
}

// Reads the layout the file holds, without writing to it (see inspect()).
Verdict inspectLayout(sqlite3* db, const fs::path& file) {
  const auto failed = [&](int rc, const char* what) -> Verdict {
    if (isDamage(rc)) return damaged(sqliteMessage(db));
    throw openError(file, std::string(what) + ": " + sqliteMessage(db));
  };

  int version = 0;
  int rc = query(db, "PRAGMA user_version",
                 [&](sqlite3_stmt* s) { version = sqlite3_column_int(s, 0); });
  if (rc != SQLITE_OK) return failed(rc, "cannot read it");
  if (version > SqlitePrefStore::kSchemaVersion) {
    Verdict v;
    v.state = Verdict::State::Newer;
    v.version = version;
    return v;
  }
  if (version < 0) return damaged("layout version " + std::to_string(version) + " is not valid");

  std::string check;
  rc = query(db, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
    if (check.empty()) check = columnText(s, 0);
  });
  if (rc != SQLITE_OK) return failed(rc, "cannot check it");
  if (check != "ok") return damaged("integrity check failed: " + check);

  int objects = 0;
  rc = query(db, "SELECT count(*) FROM sqlite_master",
             [&](sqlite3_stmt* s) { objects = sqlite3_column_int(s, 0); });
  if (rc != SQLITE_OK) return failed(rc, "cannot read its tables");
  std::set<std::string> columns;
  rc = query(db, "PRAGMA table_info(prefs)",
             [&](sqlite3_stmt* s) { columns.insert(columnText(s, 1)); });
  if (rc != SQLITE_OK) return failed(rc, "cannot read its tables");

  Verdict v;
  v.version = version;
  const bool hasKey = columns.count("key") != 0;
  const bool hasKind = columns.count("kind") != 0;
  const bool hasValue = columns.count("value") != 0;
  if (version == 0 && objects == 0) {
    v.state = Verdict::State::Fresh;
  } else if (columns.empty()) {
    return damaged("it holds no prefs table");
  } else if (!hasKey || !hasValue || (version >= 1 && !hasKind)) {
    return damaged("its prefs table lacks the key, kind or value column");
  } else if (version < SqlitePrefStore::kSchemaVersion) {
    v.state = Verdict::State::Older;
    v.hasKindColumn = hasKind;
  } else {
    v.state = Verdict::State::Current;
  }
  return v;
}

fs::path moveAside(const fs::path& file, std::chrono::system_clock::time_point now,
                   const std::string& reason) {
  const fs::path aside = freeAsideName(file, "corrupt-" + utcStamp(now));
  // Side files go first: a -wal left beside a new, empty prefs.db would be
  // replayed into it by SQLite. They keep the pairing under the new name, so the
  // set-aside copy opens with its journal.
  std::string moved;
  for (const char* suffix : kSideSuffixes) {
    const fs::path side = withSuffix(file, suffix);
    if (!pathTaken(side)) continue;
    const fs::path target = withSuffix(aside, suffix);
    if (std::rename(side.c_str(), target.c_str()) != 0) {
      const int err = errno;
      throw openError(file, "it is damaged (" + reason + ") and " + side.string() +
                                " cannot be moved aside: " + systemMessage(err));
    }
    moved += ", " + side.string() + " to " + target.string();
  }
  if (std::rename(file.c_str(), aside.c_str()) != 0) {
    const int err = errno;
    throw openError(
        file, "it is damaged (" + reason + ") and cannot be moved aside: " + systemMessage(err));
  }
  Log::warning("prefs: " + file.string() + " is damaged (" + reason + "); moved it to " +
               aside.string() + moved + "; starting with the values that still read from it");
  return aside;
}

// A URI that opens `file` read-only with no locks, no journal and nothing
// written next to it.
std::string immutableUri(const fs::path& file) {
  std::string uri = "file:";
  for (const char c : file.string()) {
    if (c == '%' || c == '?' || c == '#') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      uri += hex;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// The rows that read from a database image held in memory. A scan stopped by
// a damaged page resumes past it, so rows behind it are kept too.
std::vector<PrefStore::Entry> salvageImage(const std::string& bytes, std::size_t pageSize) {
  std::vector<PrefStore::Entry> out;
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(raw);
    return out;
  }
  DbHandle db(raw);
  auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (!image) return out;
  std::memcpy(image, bytes.data(), bytes.size());
  // A page count in the header beyond the pages there would make every read fail.
  const auto pages = static_cast<std::uint32_t>(bytes.size() / pageSize);
  for (int i = 0; i < 4; ++i) image[28 + i] = static_cast<unsigned char>(pages >> (24 - 8 * i));
  // A database in memory cannot be in WAL mode; the pages read the same either way.
  image[18] = image[19] = 1;
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  if (sqlite3_deserialize(db.get(), "main", image, size, size,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
      SQLITE_OK) {
    return out;
  }
  sqlite3_stmt* rawStmt = nullptr;
  if (sqlite3_prepare_v2(db.get(),
                         "SELECT rowid, key, kind, value FROM prefs NOT INDEXED WHERE rowid > ?1 "
                         "ORDER BY rowid",
                         -1, &rawStmt, nullptr) != SQLITE_OK) {
    return out;
  }
  StmtHandle stmt(rawStmt);
  std::set<std::string> seen;
  // The store's rows get rowids from 1 up.
  sqlite3_int64 after = 0;
  constexpr int kMaxSkips = 48;
  for (int skips = 0, jump = 1; skips <= kMaxSkips;) {
    sqlite3_bind_int64(stmt.get(), 1, after);
    int step;
    bool any = false;
    while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      any = true;
      after = sqlite3_column_int64(stmt.get(), 0);
      jump = 1;
      const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 2));
      const auto kind = prefKindFromName(kindText ? kindText : "");
      const int type = sqlite3_column_type(stmt.get(), 3);
      PrefStore::Entry e{columnText(stmt.get(), 1), kind.value_or(PrefKind::String), {}};
      bool usable = kind.has_value() && !e.key.empty() && !seen.count(e.key);
      if (kind == PrefKind::Int) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt.get(), 3);
        usable = usable && type == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
                 v <= std::numeric_limits<int>::max();
        e.text = std::to_string(v);
      } else if (kind == PrefKind::Float) {
        usable = usable && (type == SQLITE_FLOAT || type == SQLITE_INTEGER);
        e.text = PrefStore::formatFloat(static_cast<float>(sqlite3_column_double(stmt.get(), 3)));
      } else {
        usable = usable && type == SQLITE_TEXT;
        e.text = columnText(stmt.get(), 3);
      }
      if (usable) {
        seen.insert(e.key);
        out.push_back(std::move(e));
      }
    }
    sqlite3_reset(stmt.get());
    if (step == SQLITE_DONE) break;
    // A damaged page: look further on, in growing steps.
    if (!any) ++skips;
    if (after > std::numeric_limits<sqlite3_int64>::max() - jump) break;
    after += jump;
    jump = jump < (1 << 20) ? jump * 2 : jump;
  }
  std::sort(out.begin(), out.end(),
            [](const PrefStore::Entry& a, const PrefStore::Entry& b) { return a.key < b.key; });
  return out;
}

// The rows of a damaged file that still read, from copies in memory (the file
// is never written). A last page cut short is completed twice, with zeros and
// with ones: a row that touches the missing bytes reads differently in the two
// and is dropped, so no value comes back that the file never held.
std::vector<PrefStore::Entry> salvageRows(const fs::path& file) {
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (bytes.size() < 100) return {};
  const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::uint32_t pageField = (std::uint32_t{header[16]} << 8) | header[17];
  const std::size_t pageSize = pageField == 1 ? 65536 : pageField;
  if (pageSize < 512) return {};
  const std::size_t missing = (pageSize - bytes.size() % pageSize) % pageSize;
  if (missing == 0) return salvageImage(bytes, pageSize);
  const auto zeros = salvageImage(bytes + std::string(missing, '\0'), pageSize);
  const auto ones = salvageImage(bytes + std::string(missing, '\xff'), pageSize);
  std::vector<PrefStore::Entry> out;
  std::set_intersection(zeros.begin(), zeros.end(), ones.begin(), ones.end(),
                        std::back_inserter(out),
                        [](const PrefStore::Entry& a, const PrefStore::Entry& b) {
                          return std::tie(a.key, a.kind, a.text) < std::tie(b.key, b.kind, b.text);
                        });
  return out;
}

int exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Reads the layout inside one read transaction, so that every statement sees
// the same state of the file even while another process is setting it up.
Verdict inspect(sqlite3* db, const fs::path& file) {
  if (exec(db, "BEGIN") != SQLITE_OK) {
    throw openError(file, "cannot read it: " + sqliteMessage(db));
  }
  struct EndRead {
    sqlite3* db;
    ~EndRead() {
      if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    }
  } end{db};
  return inspectLayout(db, file);
}

// Switches the file to the WAL journal. The switch needs the file to itself and
// does not wait on its own, so it is retried while another connection holds it,
// up to the busy timeout. Returns SQLite's code; `mode` gets the mode in force.
int switchToWal(sqlite3* db, int busyTimeoutMs, std::string& mode) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
  for (;;) {
    mode.clear();
    const int rc =
        query(db, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = columnText(s, 0); });
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) return rc;
    if (std::chrono::steady_clock::now() >= deadline) return rc;
    ::usleep(2000);
  }
}

// Runs `sql` as one write transaction, unless the layout version is no longer
// `fromVersion` once the file is locked (another process got there first). On
// failure rolls back and throws.
// Runs `sql` as one write transaction, unless the layout version is no longer
// `fromVersion` once the file is locked (another process got there first).
// Returns whether `sql` ran. On failure rolls back and throws.
bool execTransaction(sqlite3* db, const fs::path& file, const char* what, int fromVersion,
                     const std::string& sql) {
  if (exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) {
    throw openError(file, std::string("cannot ") + what + ": " + sqliteMessage(db));
  }
  int version = fromVersion;
  const int rc = query(db, "PRAGMA user_version",
                       [&](sqlite3_stmt* s) { version = sqlite3_column_int(s, 0); });
  const bool needed = rc != SQLITE_OK || version == fromVersion;
  if ((needed && exec(db, sql.c_str()) != SQLITE_OK) || exec(db, "COMMIT") != SQLITE_OK) {
    const std::string message = sqliteMessage(db);
    if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    throw openError(file, std::string("cannot ") + what + ": " + message);
  }
  return needed;
}

// Copies the file, as one consistent snapshot, to a free backup name; returns it.
fs::path backUp(sqlite3* db, const fs::path& file, int version,
                std::chrono::system_clock::time_point now) {
  const fs::path target =
      freeAsideName(file, "v" + std::to_string(version) + "-backup-" + utcStamp(now));
  prepareFile(target);
  sqlite3* rawDest = nullptr;
  const int openRc = sqlite3_open_v2(target.c_str(), &rawDest,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  DbHandle dest(rawDest);
  std::string error;
  if (openRc != SQLITE_OK) {
    error = rawDest ? sqliteMessage(rawDest) : "out of memory";
  } else if (sqlite3_backup* backup = sqlite3_backup_init(dest.get(), "main", db, "main")) {
    const int stepRc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (stepRc != SQLITE_DONE) error = sqliteMessage(dest.get());
  } else {
    error = sqliteMessage(dest.get());
  }
  dest.reset();
  if (!error.empty()) {
    // Only our own half-written copy is removed; the original is untouched.
    std::error_code ec;
    fs::remove(target, ec);
    throw openError(file, "cannot back it up to " + target.string() +
                              " before upgrading its layout (the file was not changed): " + error);
  }
  return target;
}

std::string migrationSql(const Verdict& v) {
  const std::string version = std::to_string(SqlitePrefStore::kSchemaVersion);
  // Renaming the old table first (instead of the new one last) keeps the
  // CREATE statement stored in the file exactly as written.
  std::string sql = "ALTER TABLE prefs RENAME TO prefs_old;";
  sql += kCreateTable;
  sql += ";";
  if (v.hasKindColumn) {
    sql +=
        "INSERT INTO prefs(key, kind, value) SELECT key, kind, value FROM prefs_old "
        "WHERE key IS NOT NULL AND kind IS NOT NULL AND value IS NOT NULL;";
  } else {
    // The first builds kept untyped values; the stored type decides the kind.
    // Integers too wide for an int stay readable as strings.
    sql +=
        "INSERT INTO prefs(key, kind, value) SELECT key,"
        " CASE WHEN typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647"
        "   THEN 'int' WHEN typeof(value) = 'real' THEN 'float' ELSE 'string' END,"
        " CASE WHEN typeof(value) IN ('integer', 'real')"
        "   AND (typeof(value) = 'real' OR value BETWEEN -2147483648 AND 2147483647)"
        "   THEN value ELSE CAST(value AS TEXT) END"
        " FROM prefs_old WHERE key IS NOT NULL AND value IS NOT NULL;";
  }
  sql += "DROP TABLE prefs_old;";
  sql += "PRAGMA user_version = " + version + ";";
  return sql;
}

constexpr std::array<const char*, 12> kStatementSql = {
    "SELECT kind, value FROM prefs WHERE key = ?1",
    "SELECT 1 FROM prefs WHERE key = ?1",
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "SELECT key, kind, value FROM prefs ORDER BY key",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    // One name serves every nesting level: SQLite releases and rolls back to the newest.
    "SAVEPOINT pref_level",
    "RELEASE pref_level",
    "ROLLBACK TO pref_level",
};

int bindText(sqlite3_stmt* s, int index, std::string_view text) {
  // A default-constructed string_view has no data pointer, which SQLite would store as NULL.
  return sqlite3_bind_text64(s, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

bool kindIs(sqlite3_stmt* s, std::string_view name) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  return text && static_cast<std::size_t>(sqlite3_column_bytes(s, 0)) == name.size() &&
         std::memcmp(text, name.data(), name.size()) == 0;
}

}  // namespace

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const fs::path& dataDir) {
  return open(dataDir, Options{});
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const fs::path& dataDir,
                                                       const Options& options) {
  using State = Verdict::State;
  makeDirectories(dataDir);
  const fs::path file = dataDir / kFileName;
  // SQLite makes its side files next to the database, also to read it.
  if (::faccessat(AT_FDCWD, dataDir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    const int err = errno;
    if (err == EACCES || err == EPERM || err == EROFS) {
      throw OpenError(OpenError::Cause::ReadOnlyDirectory,
                      "prefs: cannot open " + file.string() + ": the data directory " +
                          dataDir.string() + " is read-only (" + systemMessage(err) + ")");
    }
  }
  const auto now = options.clock ? options.clock() : std::chrono::system_clock::now();

  DbHandle db;
  std::optional<Recovery> recovery;
  Verdict verdict = inspectHeader(file);
  if (verdict.state == State::Damaged) {
    waitForCreator(file, options.busyTimeoutMs);
    verdict = inspectHeader(file);
  }
  if (verdict.state == State::Undecided) {
    if (::access(file.c_str(), W_OK) == 0 || ::access(file.c_str(), F_OK) != 0) {
      checkSideFiles(file);
    }
    prepareFile(file);
    db = connect(file, options);
    verdict = inspect(db.get(), file);
  }
  if (verdict.state == State::Newer) {
    throw openError(file, "its layout version is " + std::to_string(verdict.version) +
                              " but this build knows versions up to " +
                              std::to_string(kSchemaVersion) +
                              "; it was left untouched (run a newer build, or move it away "
                              "to start over)");
  }
  if (verdict.state == State::Damaged) {
    db.reset();
    recovery.emplace();
    recovery->keptAs = moveAside(file, now, verdict.reason);
    recovery->reason = verdict.reason;
    prepareFile(file);
    db = connect(file, options);
    verdict = Verdict{};
    verdict.state = State::Fresh;
  }

  const bool readOnly = sqlite3_db_readonly(db.get(), "main") == 1;
  if (readOnly && verdict.state != State::Current) {
    throw openError(file, "it is read-only, so its layout cannot be set up");
  }
  // Another process may be upgrading the same file: the copy is dropped again
  // below when the upgrade turns out to be done already.
  fs::path backup;
  if (verdict.state == State::Older) backup = backUp(db.get(), file, verdict.version, now);

  // From here on the file is ours; closing may fold the WAL back into it.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  std::string mode;
  const int rc = switchToWal(db.get(), options.busyTimeoutMs, mode);
  if (rc != SQLITE_OK || mode != "wal") {
    const std::string why = rc != SQLITE_OK ? sqliteMessage(db.get()) : "journal mode is " + mode;
    if (!readOnly) throw openError(file, "cannot switch it to the WAL journal: " + why);
  }
  if (exec(db.get(), "PRAGMA synchronous = NORMAL") != SQLITE_OK) {
    throw openError(file, "cannot set synchronous mode: " + sqliteMessage(db.get()));
  }

  if (verdict.state == State::Fresh) {
    execTransaction(db.get(), file, "create its table", 0,
                    std::string(kCreateTable) +
                        "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
  } else if (verdict.state == State::Older) {
    if (execTransaction(db.get(), file, "upgrade its layout", verdict.version,
                        migrationSql(verdict))) {
      Log::warning("prefs: upgrading " + file.string() + " from layout version " +
                   std::to_string(verdict.version) + "; the old file is kept at " +
                   backup.string());
    } else {
      // Another process upgraded it meanwhile (and kept its own copy).
      std::error_code ec;
      fs::remove(backup, ec);
    }
  }
  restrictSideFiles(file);
  if (readOnly) {
    Log::warning("prefs: " + file.string() + " is read-only; changes will not be saved");
  }

  std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(db.release(), file, readOnly));
  for (std::size_t i = 0; i < kStmtCount; ++i) {
    if (sqlite3_prepare_v3(store->db_, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT,
                           &store->stmts_[i], nullptr) != SQLITE_OK) {
      throw openError(file, std::string("cannot prepare \"") + kStatementSql[i] +
                                "\": " + sqliteMessage(store->db_));
    }
  }
  if (recovery) {
    const auto rows = salvageRows(recovery->keptAs);
    auto whole = store->transaction();
    for (const Entry& e : rows) store->setEntry(e);
    if (whole.commit()) recovery->salvaged = static_cast<int>(rows.size());
    Log::warning("prefs: recovered " + std::to_string(recovery->salvaged) + " values from " +
                 recovery->keptAs.string());
    store->recovery_ = std::move(recovery);
  }
  return store;
}

std::vector<PrefStore::Entry> SqlitePrefStore::readEntries(const fs::path& dataDir) {
  const fs::path file = dataDir / kFileName;
  const Verdict header = inspectHeader(file);
  if (header.state == Verdict::State::Damaged) throw openError(file, header.reason);
  if (!fs::exists(file)) throw openError(file, "there is no such file");
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(
      immutableUri(file).c_str(), &raw,
      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) throw openError(file, raw ? sqliteMessage(raw) : "out of memory");
  const Verdict layout = inspectLayout(db.get(), file);
  if (layout.state != Verdict::State::Current) {
    throw openError(file, layout.state == Verdict::State::Damaged
                              ? layout.reason
                              : "its layout version is " + std::to_string(layout.version) +
                                    ", not " + std::to_string(kSchemaVersion));
  }
  std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(db.release(), file, true));
  for (std::size_t i = 0; i < kStmtCount; ++i) {
    if (sqlite3_prepare_v3(store->db_, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT,
                           &store->stmts_[i], nullptr) != SQLITE_OK) {
      throw openError(file, std::string("cannot prepare \"") + kStatementSql[i] +
                                "\": " + sqliteMessage(store->db_));
    }
  }
  return store->entries();
}

SqlitePrefStore::SqlitePrefStore(sqlite3* db, fs::path path, bool readOnly)
    : db_(db), path_(std::move(path)), pathText_(path_.string()), readOnly_(readOnly) {
  static_assert(kStatementSql.size() == kStmtCount);
}

SqlitePrefStore::~SqlitePrefStore() {
  for (sqlite3_stmt* s : stmts_) sqlite3_finalize(s);
  // Rolls back an open transaction and, as the last connection, folds the WAL into the file.
  sqlite3_close_v2(db_);
}

void SqlitePrefStore::logFailure(std::string_view action, std::optional<std::string_view> key) {
  std::string message = "prefs: could not " + std::string(action);
  if (key) {
    message += " key '" + std::string(key->substr(0, 80)) + (key->size() > 80 ? "...'" : "'");
  }
  message += " in " + pathText_ + ": " + sqliteMessage(db_);
  Log::error(message);
}

bool SqlitePrefStore::seek(std::string_view key) {
  sqlite3_stmt* s = stmts_[kSelect];
  if (bindText(s, 1, key) != SQLITE_OK) {
    logFailure("read", key);
    return false;
  }
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) logFailure("read", key);
  return false;
}

std::optional<int> SqlitePrefStore::readInt(std::string_view key) {
  std::optional<int> out;
  sqlite3_stmt* s = stmts_[kSelect];
  if (seek(key) && kindIs(s, "int") && sqlite3_column_type(s, 1) == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(s, 1);
    // Only another program could have stored a wider number; it is no int of ours.
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
      out = static_cast<int>(v);
    }
  }
  sqlite3_reset(s);
  return out;
}

std::optional<float> SqlitePrefStore::readFloat(std::string_view key) {
  std::optional<float> out;
  sqlite3_stmt* s = stmts_[kSelect];
  if (seek(key) && kindIs(s, "float")) {
    const int type = sqlite3_column_type(s, 1);
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
      out = static_cast<float>(sqlite3_column_double(s, 1));
    }
  }
  sqlite3_reset(s);
  return out;
}

std::optional<std::string> SqlitePrefStore::readString(std::string_view key) {
  std::optional<std::string> out;
  sqlite3_stmt* s = stmts_[kSelect];
  if (seek(key) && kindIs(s, "string") && sqlite3_column_type(s, 1) == SQLITE_TEXT) {
    out = columnText(s, 1);
  }
  sqlite3_reset(s);
  return out;
}

bool SqlitePrefStore::contains(std::string_view key) {
  sqlite3_stmt* s = stmts_[kHas];
  bool found = false;
  if (bindText(s, 1, key) != SQLITE_OK) {
    logFailure("look up", key);
  } else {
    const int rc = sqlite3_step(s);
    found = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) logFailure("look up", key);
  }
  sqlite3_reset(s);
  return found;
}

std::vector<PrefStore::Entry> SqlitePrefStore::list() {
  std::vector<Entry> out;
  sqlite3_stmt* s = stmts_[kList];
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    Entry e;
    e.key = columnText(s, 0);
    const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    const auto kind = prefKindFromName(
        kindText ? std::string_view(kindText, static_cast<std::size_t>(sqlite3_column_bytes(s, 1)))
                 : std::string_view());
    const int type = sqlite3_column_type(s, 2);
    bool usable = kind.has_value();
    if (kind == PrefKind::Int) {
      const sqlite3_int64 v = sqlite3_column_int64(s, 2);
      usable = type == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
               v <= std::numeric_limits<int>::max();
      e.text = std::to_string(v);
    } else if (kind == PrefKind::Float) {
      usable = type == SQLITE_FLOAT || type == SQLITE_INTEGER;
      e.text = formatFloat(static_cast<float>(sqlite3_column_double(s, 2)));
    } else if (kind == PrefKind::String) {
      usable = type == SQLITE_TEXT;
      e.text = columnText(s, 2);
    }
    if (!usable) {
      // Rows only another program could have written; the getters ignore them too.
      Log::warning("prefs: skipping key '" + e.key + "' in " + pathText_ +
                   ": its kind and value do not match");
      continue;
    }
    e.kind = *kind;
    out.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) logFailure("list the keys");
  sqlite3_reset(s);
  return out;
}

bool SqlitePrefStore::bindUpsert(std::string_view key, std::string_view kind) {
  sqlite3_stmt* s = stmts_[kUpsert];
  if (bindText(s, 1, key) == SQLITE_OK &&
      sqlite3_bind_text(s, 2, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC) ==
          SQLITE_OK) {
    return true;
  }
  logFailure("save", key);
  return false;
}

bool SqlitePrefStore::run(Stmt which, std::string_view action,
                          std::optional<std::string_view> key) {
  sqlite3_stmt* s = stmts_[which];
  const bool ok = sqlite3_step(s) == SQLITE_DONE;
  if (!ok) logFailure(action, key);
  sqlite3_reset(s);
  return ok;
}

bool SqlitePrefStore::writeInt(std::string_view key, int value) {
  if (!bindUpsert(key, "int")) return false;
  sqlite3_bind_int(stmts_[kUpsert], 3, value);
  return run(kUpsert, "save", key);
}

bool SqlitePrefStore::writeFloat(std::string_view key, float value) {
  if (!bindUpsert(key, "float")) return false;
  sqlite3_bind_double(stmts_[kUpsert], 3, static_cast<double>(value));
  return run(kUpsert, "save", key);
}

bool SqlitePrefStore::writeString(std::string_view key, std::string_view value) {
  if (!bindUpsert(key, "string")) return false;
  if (bindText(stmts_[kUpsert], 3, value) != SQLITE_OK) {
    logFailure("save", key);
    return false;
  }
  return run(kUpsert, "save", key);
}

bool SqlitePrefStore::erase(std::string_view key) {
  if (bindText(stmts_[kDelete], 1, key) != SQLITE_OK) {
    logFailure("delete", key);
    return false;
  }
  return run(kDelete, "delete", key);
}

bool SqlitePrefStore::eraseAll() {
  return run(kDeleteAll, "delete all keys");
}

bool SqlitePrefStore::beginLevel(int level) {
  return run(level == 1 ? kBegin : kSavepoint, "begin a transaction");
}

bool SqlitePrefStore::commitLevel(int level) {
  return run(level == 1 ? kCommit : kRelease, "commit a transaction");
}

bool SqlitePrefStore::rollbackLevel(int level) {
  if (level == 1) return run(kRollback, "roll back a transaction");
  // ROLLBACK TO keeps the savepoint open; RELEASE closes it.
  return run(kRollbackTo, "roll back a transaction") && run(kRelease, "roll back a transaction");
}

void SqlitePrefStore::abandonLevels() {
  // SQLite may already have rolled the whole transaction back after a failed write.
  if (!sqlite3_get_autocommit(db_)) run(kRollback, "roll back a transaction");
}

}  // namespace engine

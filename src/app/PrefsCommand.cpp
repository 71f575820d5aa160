/*
 * Checks a preference request in full before touching the store, then locks the data directory,
 * opens the store and reads or writes it. Listing and getting work from the entries read at
 * opening, while setting and resetting run inside one transaction that counts only once it
 * commits. Values go to `out` and complaints to `err`, so the output can be piped.
 */
#include "app/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <vector>

#include "app/DataDir.h"
#include "platform/core/Log.h"
#include "platform/store/SqlitePrefStore.h"

namespace savanna::app {

namespace {

// The whole text must be used up: "12" is read, while "12x", " 12" and "+12" are refused, as
// from_chars skips neither spaces nor a plus sign. A value out of range fails too.
template <class T>
bool parseNumber(const std::string& s, T& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

int runPrefsCommand(const std::optional<std::filesystem::path>& dataDirOption,
                    const PrefsRequest& req, std::ostream& out, std::ostream& err) {
  const std::string& a = req.action;
  size_t want = a == "get" ? 1 : a == "set" ? 3 : 0;
  if (a != "list" && a != "get" && a != "set" && a != "reset") {
    err << "savanna prefs: unknown action \"" << a
        << "\" (list, get KEY, set KEY KIND VALUE, reset --yes)\n";
    return 2;
  }
  if (req.args.size() != want) {
    err << "savanna prefs " << a << ": expected " << want << " argument(s), got " << req.args.size()
        << "\n";
    return 2;
  }
  if (a == "reset" && !req.yes) {
    err << "savanna prefs reset: this deletes every saved value; run it again with --yes\n";
    return 2;
  }
  if ((a == "get" || a == "set") && req.args[0].empty()) {
    err << "savanna prefs " << a << ": the key is empty\n";
    return 2;
  }
  std::optional<engine::PrefKind> kind;
  int intValue = 0;
  float floatValue = 0.0f;
  if (a == "set") {
    kind = engine::prefKindFromName(req.args[1]);
    if (!kind) {
      err << "savanna prefs set: unknown kind \"" << req.args[1] << "\" (int, float or string)\n";
      return 2;
    }
    // Parsed before the data directory is looked for, so a mistyped number is refused without
    // taking the lock.
    const std::string& v = req.args[2];
    if (*kind == engine::PrefKind::Int && !parseNumber(v, intValue)) {
      err << "savanna prefs set: \"" << v << "\" is not an int\n";
      return 2;
    }
    // from_chars reads "nan" as a valid float, so it needs a test of its own; "inf" passes.
    if (*kind == engine::PrefKind::Float &&
        (!parseNumber(v, floatValue) || std::isnan(floatValue))) {
      err << "savanna prefs set: \"" << v << "\" is not a float\n";
      return 2;
    }
  }

  auto dir = resolveDataDir(dataDirOption);
  if (!dir) {
    err << "savanna prefs: no data directory: set --data-dir, XDG_DATA_HOME or HOME\n";
    return 2;
  }
  // Declared before the store so that it is destroyed after it.
  DataDirLock lock;
  std::string why;
  // Only Busy stops the command; any other result lets it go on to open the store.
  if (lock.acquire(*dir, why) == DataDirLock::Result::Busy) {
    err << "savanna prefs: " << why << "\n";
    return 1;
  }
  std::unique_ptr<engine::SqlitePrefStore> store;
  std::vector<engine::PrefStore::Entry> entries;
  try {
    store = engine::SqlitePrefStore::open(*dir);
    entries = store->entries();
  } catch (const engine::SqlitePrefStore::OpenError& e) {
    // A folder that may be read but not written still shows what it holds.
    const bool reading = a == "list" || a == "get";
    // `store` may stay null beyond this test, so it lets through only list and get, which need
    // nothing but `entries`.
    if (!reading || e.cause() != engine::SqlitePrefStore::OpenError::Cause::ReadOnlyDirectory) {
      err << "savanna prefs: " << e.what() << "\n";
      return 1;
    }
    try {
      // A folder without a store file counts as an empty store: list prints nothing and get finds
      // no key.
      if (std::filesystem::exists(*dir / engine::SqlitePrefStore::kFileName))
        entries = engine::SqlitePrefStore::readEntries(*dir);
    } catch (const std::exception& unreadable) {
      err << "savanna prefs: " << unreadable.what() << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    err << "savanna prefs: " << e.what() << "\n";
    return 1;
  }

  if (a == "list") {
    for (const auto& e : entries)
      out << e.key << '\t' << engine::prefKindName(e.kind) << '\t' << e.text << '\n';
  } else if (a == "get") {
    const std::string& key = req.args[0];
    for (const auto& e : entries) {
      if (e.key == key) {
        out << e.text << '\n';
        return 0;
      }
    }
    err << "savanna prefs get: no key \"" << key << "\"\n";
    return 1;
  } else {
    // The store logs why a write failed; the command says it and fails.
    engine::Log::Capture why(true);
    auto write = store->transaction();
    if (a == "set") {
      const std::string& key = req.args[0];
      // Read again inside the transaction, so the kind is compared with what the write would
      // replace. A new key matches no entry and may take any kind; an int set to another int needs
      // no force.
      for (const auto& e : store->entries()) {
        if (e.key == key && e.kind != *kind && !req.force) {
          const std::string_view want = engine::prefKindName(*kind);
          const std::string_view have = engine::prefKindName(e.kind);
          err << "savanna prefs set: \"" << key << "\" is " << (have == "int" ? "an " : "a ")
              << have << " (" << e.text
              << ") and the game reads it as one, so it was left unchanged "
              << "(add --force to make it " << (want == "int" ? "an " : "a ") << want << ")\n";
          // Nothing has been written yet, so leaving without a commit loses nothing.
          return 1;
        }
      }
      switch (*kind) {
        case engine::PrefKind::Int:
          store->setInt(key, intValue);
          break;
        case engine::PrefKind::Float:
          store->setFloat(key, floatValue);
          break;
        case engine::PrefKind::String:
          store->setString(key, req.args[2]);
          break;
      }
    } else {
      store->deleteAll();
    }
    if (!write.commit()) {
      err << "savanna prefs " << a << ": nothing was changed in " << store->path().string();
      for (const auto& line : why.lines()) {
        // Only the first error logged is quoted; with none, the message ends at the path.
        if (line.level == engine::LogLevel::Error) {
          err << "\n  " << line.text;
          break;
        }
      }
      err << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace savanna::app

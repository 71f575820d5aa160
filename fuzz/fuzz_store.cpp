// The preference store reading rows it did not write: each input is a list of
// rows (key, kind, value of any SQLite type) put straight into a store file,
// which is then opened and read back in every way the game reads.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/store/SqlitePrefStore.h"

namespace {

namespace fs = std::filesystem;

// Splits off bytes up to the next NUL (or the end).
std::string_view field(std::string_view& in) {
  // With no NUL left, `end` is npos, so the field is the whole rest and `in` becomes empty. For
  // "ab", NUL, "cd" the first call returns "ab" and leaves "cd".
  size_t end = in.find('\0');
  std::string_view f = in.substr(0, end);
  in = end == std::string_view::npos ? std::string_view{} : in.substr(end + 1);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Log::Capture quiet;
  // The process id keeps fuzzers running side by side out of each other's store.
  static const fs::path dir =
      fs::temp_directory_path() / ("savanna-fuzz-store-" + std::to_string(::getpid()));
  std::error_code ec;
  // Each input needs an empty directory: with an old file in place CREATE TABLE would fail and
  // earlier rows would mix with the new ones.
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  {
    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "prefs.db").c_str(), &db) != SQLITE_OK) return 0;
    // `value` is declared without a type, so SQLite applies no conversion and keeps each value in
    // the storage class it was bound with.
    const std::string schema =
        "PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT "
        "NULL, value NOT NULL); PRAGMA user_version=" +
        std::to_string(engine::SqlitePrefStore::kSchemaVersion);
    sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    // A repeated key replaces the earlier row, so the last one in the input wins.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES(?, ?, ?)", -1, &put, nullptr);
    std::string_view in(reinterpret_cast<const char*>(data), size);
    static const char* const kKinds[] = {"int", "float", "string", "", "INT", "blob"};
    // A row is two selector bytes and two NUL-ended fields; a single byte left over is ignored.
    // Selectors 1 and 2 give the kind "float" with a text value, a mismatch the store has to cope
    // with.
    for (int row = 0; row < 32 && in.size() >= 2; ++row) {
      const uint8_t kind = static_cast<uint8_t>(in[0]);
      const uint8_t type = static_cast<uint8_t>(in[1]);
      in.remove_prefix(2);
      std::string_view key = field(in);
      std::string_view value = field(in);
      sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(put, 2, kKinds[kind % 6], -1, SQLITE_STATIC);
      switch (type % 4) {
        case 0: {
          int64_t v = 0;
          // A value shorter than eight bytes leaves the rest of `v` zero. An empty view may hold a
          // null pointer, which memcpy must not be given.
          if (!value.empty()) std::memcpy(&v, value.data(), std::min(value.size(), sizeof(v)));
          sqlite3_bind_int64(put, 3, v);
          break;
        }
        case 1: {
          double v = 0;
          if (!value.empty()) std::memcpy(&v, value.data(), std::min(value.size(), sizeof(v)));
          sqlite3_bind_double(put, 3, v);
          break;
        }
        case 2:
          sqlite3_bind_text(put, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
          break;
        default:
          sqlite3_bind_blob(put, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
      }
      sqlite3_step(put);
      // The statement can only be bound again after a reset, also when the step failed.
      sqlite3_reset(put);
    }
    // The statement goes first, since sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(put);
    sqlite3_close(db);
  }
  // The store's scope ends before the directory is removed below.
  if (auto store = engine::SqlitePrefStore::open(dir)) {
    for (const auto& e : store->entries()) {
      (void)store->getInt(e.key, -1);
      (void)store->getFloat(e.key, -1.0f);
      (void)store->getString(e.key, "none");
      (void)store->hasKey(e.key);
    }
    for (const char* key : {"TotalCoins", "totalGrenades", "_Equiped", "Savanna Trail"}) {
      (void)store->getInt(key);
      (void)store->getString(key);
    }
    store->setInt("TotalCoins", store->getInt("TotalCoins") + 1);
  }
  fs::remove_all(dir, ec);
  return 0;
}

// Cost of one committed write and one read through SqlitePrefStore, next to the
// same statements run on a raw SQLite connection with the same settings.
//
// Each operation is timed on its own, so the counters give the median and the
// 99th percentile of single operations (in microseconds); a summary at the end
// compares the two paths.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "platform/store/SqlitePrefStore.h"

namespace {

// Timed writes cycle through the keys by i % kKeys, so 20000 writes overwrite each of the 1000
// keys 20 times.
constexpr int kKeys = 1000;
constexpr int kWriteOps = 20000;
constexpr int kReadOps = 200000;

std::vector<std::string> makeKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kKeys; ++i) keys.push_back("settings.key" + std::to_string(i));
  return keys;
}

// The same file settings and statements the store uses, with nothing around them.
class RawStore {
 public:
  explicit RawStore(const std::filesystem::path& dir) {
    const auto file = dir / "raw.db";
    // SQLITE_OPEN_NOMUTEX drops SQLite's lock on the connection, so one thread at a time may use
    // this object.
    check(sqlite3_open_v2(file.c_str(), &db_,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                          nullptr));
    sqlite3_busy_timeout(db_, 3000);
    // With WAL and synchronous = NORMAL a commit appends to the log without waiting for a disk
    // sync; syncs come at checkpoints, so they show up in the slowest writes rather than in the
    // median.
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = NORMAL");
    // There is no IF NOT EXISTS, so the directory must not already hold a raw.db with this table.
    // The value column has no declared type, so SQLite stores an integer as it is bound.
    exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL)");
    check(sqlite3_prepare_v3(db_,
                             "INSERT INTO prefs(key, kind, value) VALUES(?, ?, ?) ON CONFLICT(key) "
                             "DO UPDATE SET kind = excluded.kind, value = excluded.value",
                             -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr));
    check(sqlite3_prepare_v3(db_, "SELECT kind, value FROM prefs WHERE key = ?", -1,
                             SQLITE_PREPARE_PERSISTENT, &select_, nullptr));
  }
  // Both statements are finalized before the connection closes, since a statement still open would
  // keep it alive.
  ~RawStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(select_);
    sqlite3_close_v2(db_);
  }
  RawStore(const RawStore&) = delete;
  RawStore& operator=(const RawStore&) = delete;

  void setInt(const std::string& key, int value) {
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so key must stay
    // alive until the step has run.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 2, "int", 3, SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 3, value);
    // No transaction is open, so this single step is its own transaction and has committed by the
    // time it returns SQLITE_DONE.
    if (sqlite3_step(upsert_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
  }
  int getInt(const std::string& key, int def) {
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int out = def;
    // A missing row or a kind other than "int" leaves def in place. The length is compared first,
    // so memcmp reads exactly three bytes.
    if (sqlite3_step(select_) == SQLITE_ROW && sqlite3_column_bytes(select_, 0) == 3 &&
        std::memcmp(sqlite3_column_text(select_, 0), "int", 3) == 0) {
      out = sqlite3_column_int(select_, 1);
    }
    // The reset ends the read and invalidates the column pointers, which is why the value is
    // copied into out beforehand.
    sqlite3_reset(select_);
    return out;
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK)
      throw std::runtime_error(db_ ? sqlite3_errmsg(db_) : "sqlite3 open failed");
  }
  void exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

struct Summary {
  double medianUs = 0;
  double p99Us = 0;
};
std::map<std::string, Summary> gSummaries;

// Times `op(i)` once per benchmark iteration and reports the spread of single operations.
template <typename Op>
void timeEach(benchmark::State& state, const std::string& name, Op&& op) {
  std::vector<double> ns;
  ns.reserve(static_cast<std::size_t>(state.max_iterations));
  int i = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    op(i);
    const auto t1 = std::chrono::steady_clock::now();
    // Stored after t1 is taken, so the bookkeeping stays out of the sample, though the library's
    // own time column includes it.
    ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    ++i;
  }
  std::sort(ns.begin(), ns.end());
  Summary s;
  s.medianUs = ns[ns.size() / 2] / 1000.0;
  s.p99Us = ns[std::min(ns.size() - 1, ns.size() * 99 / 100)] / 1000.0;
  state.counters["median_us"] = s.medianUs;
  state.counters["p99_us"] = s.p99Us;
  // printSummary looks results up by this name, which must be "write" or "read" followed by "
  // ours" or " raw".
  gSummaries[name] = s;
}

void BM_StoreCommittedWrite(benchmark::State& state) {
  benchutil::ScratchDir dir("store");
  auto store = engine::SqlitePrefStore::open(dir.path());
  const auto keys = makeKeys();
  // Every key is written once before timing, so the timed calls replace existing values.
  for (const auto& k : keys) store->setInt(k, 0);
  timeEach(state, "write ours", [&](int i) { store->setInt(keys[i % kKeys], i); });
}

void BM_RawCommittedWrite(benchmark::State& state) {
  benchutil::ScratchDir dir("store");
  // Declared after dir, so the connection closes before the directory and its files are removed.
  RawStore raw(dir.path());
  const auto keys = makeKeys();
  for (const auto& k : keys) raw.setInt(k, 0);
  timeEach(state, "write raw", [&](int i) { raw.setInt(keys[i % kKeys], i); });
}

void BM_StoreRead(benchmark::State& state) {
  benchutil::ScratchDir dir("store");
  auto store = engine::SqlitePrefStore::open(dir.path());
  const auto keys = makeKeys();
  for (int i = 0; i < kKeys; ++i) store->setInt(keys[i], i);
  // The stride of 7 shares no factor with 1000, so any 1000 reads in a row visit each key once,
  // out of order: 0, 7, 14, and after 994 comes 1.
  timeEach(state, "read ours",
           [&](int i) { benchmark::DoNotOptimize(store->getInt(keys[(i * 7) % kKeys], -1)); });
}

void BM_RawRead(benchmark::State& state) {
  benchutil::ScratchDir dir("store");
  RawStore raw(dir.path());
  const auto keys = makeKeys();
  for (int i = 0; i < kKeys; ++i) raw.setInt(keys[i], i);
  timeEach(state, "read raw",
           [&](int i) { benchmark::DoNotOptimize(raw.getInt(keys[(i * 7) % kKeys], -1)); });
}

BENCHMARK(BM_StoreCommittedWrite)->Iterations(kWriteOps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCommittedWrite)->Iterations(kWriteOps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreRead)->Iterations(kReadOps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawRead)->Iterations(kReadOps)->Unit(benchmark::kMicrosecond);

void printSummary() {
  const auto line = [](const char* what, double goalUs) {
    const auto ours = gSummaries.find(std::string(what) + " ours");
    const auto raw = gSummaries.find(std::string(what) + " raw");
    // A benchmark left out by a command-line filter has no entry, so its pair is skipped.
    if (ours == gSummaries.end() || raw == gSummaries.end()) return;
    const double ratio = ours->second.medianUs / raw->second.medianUs;
    // Both goals must hold: a 30 us median against 20 us raw is under 50 us, but its ratio of 1.50
    // still prints MISSED.
    std::printf(
        "%-5s ours median %7.2f us p99 %7.2f us | raw median %7.2f us p99 %7.2f us | "
        "ours/raw %.2f (goal <= 1.20) | median goal <= %.0f us: %s\n",
        what, ours->second.medianUs, ours->second.p99Us, raw->second.medianUs, raw->second.p99Us,
        ratio, goalUs, ours->second.medianUs <= goalUs && ratio <= 1.2 ? "met" : "MISSED");
  };
  std::printf("\n");
  line("write", 50);
  line("read", 5);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  // Has to follow the runs, which fill gSummaries. A missed goal is only printed; the exit code
  // stays 0.
  printSummary();
  benchmark::Shutdown();
  return 0;
}

// Purchases, the daily claim and the end of a level, interrupted in the real
// program at many moments: SIGKILL after finely spread delays, SIGKILL at every
// write the store makes (strace's fault injection), a failed write at every
// write, and a full disk at every size up to 24 KB free (a small tmpfs where
// mounting is allowed, and everywhere a file-size limit on the running game).
// After each, the game must start on the same data directory and show each
// operation either whole or not at all.
//
// SAVANNA_CRASH_TRIALS=N multiplies the number of timed kills (default 1) for a
// longer run by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"

namespace savanna::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using test::Child;

std::unique_ptr<Child> launch(const fs::path& dir) {
  return std::make_unique<Child>(
      std::vector<std::string>{SAVANNA_BINARY, "--data-dir", dir.string(), "drive", "-"});
}

bool ok(const json& answer) {
  return answer.is_object() && answer.value("ok", false);
}

// The values of `keys` in the store as the driver lists it; "-" for a missing key.
std::vector<std::string> values(Child& game, const std::vector<std::string>& keys) {
  const json answer = game.send("prefs");
  std::map<std::string, std::string> all;
  if (ok(answer)) {
    for (const json& e : answer["prefs"]) all[e["key"]] = e["value"];
  }
  std::vector<std::string> out;
  for (const auto& k : keys) out.push_back(all.count(k) ? all[k] : "-");
  return out;
}

std::string shown(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
  return "[" + s + "]";
}

struct Operation {
  const char* name;
  std::vector<std::string> setup;  // leaves the game just before the operation
  std::string perform;             // the command that performs it
  std::vector<std::string> keys;   // what it changes together
  bool slow = false;               // each trial plays a whole level first
};

// How thinly the timed kills and disk sizes are spread: a trial that plays a
// level, or runs under the sanitizers, costs several times more, so CI takes a
// third of those trials; SAVANNA_CRASH_TRIALS=N multiplies them all.
int thinning(const Operation& op) {
  int thin = op.slow ? 3 : 1;
#if defined(__SANITIZE_ADDRESS__)
  thin *= 3;
#endif
  return thin;
}

void PrintTo(const Operation& op, std::ostream* os) {
  *os << op.name;
}

const std::vector<std::string> kToMainMenu = {"wait-for scene MainMenuUI 5", "wait 0.5"};

std::vector<std::string> then(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The frame count `frames` finishes the first level's hunt on (the bot and the seed
// make it the same every run); found once by a run that waits for the dialog.
std::vector<std::string> huntSetup() {
  return then(kToMainMenu, {"tap-action MainUIController.SelectAndLoadBasicMission()", "wait 0.5",
                            "tap-action MainUIController.OpenMenu(\"StartGame\")",
                            "wait-for scene GamePlay-Light", "autoplay on"});
}

std::vector<Operation> operations() {
  return {
      {"CashStoreGun",
       then(kToMainMenu, {"tap-action MainUIController.OpenMenu(\"CashStore\")", "wait 0.5"}),
       "tap-action WeaponSelectionUI.PurchaseWeapon(\"Tiger\")",
       {"TotalCoins", "Tiger", "_Equiped"}},
      {"CarouselGun",
       then(kToMainMenu, {"tap-action MainUIController.SelectAndLoadBasicMission()", "wait 0.5",
                          "tap-action AnimalUIController.NextWeopon()", "wait 0.2"}),
       "tap-action AnimalUIController.PurchaseWeapon()",
       {"TotalCoins", "Tiger", "_Equiped"}},
      {"Grenades",
       then(kToMainMenu, {"tap-action MainUIController.OpenMenu(\"CashStore\")", "wait 0.5"}),
       "tap-action WeaponSelectionUI.PurchaseGrenade()",
       {"TotalCoins", "totalGrenades"}},
      {"DailyClaim",
       then(kToMainMenu, {"tap-action DailyBonusIntegration.OpenDailyBonusWindow()", "wait 0.3"}),
       "tap-action DailyRewardsWindow.ClaimPrize(1)",
       {"TotalCoins", "DailyReward.lastClaimDate", "DailyReward.lastClaimedDay"}},
      {"LevelEnd", huntSetup(), "", {"TotalCoins", "Savanna Trail"}, true},
  };
}

enum class Outcome { Before, After, Broken };

struct Tally {
  int trials = 0, before = 0, after = 0;
  std::vector<std::string> broken;
  void add(Outcome o, const std::string& what) {
    ++trials;
    if (o == Outcome::Before) ++before;
    if (o == Outcome::After) ++after;
    if (o == Outcome::Broken) broken.push_back(what);
  }
};

bool hasStrace() {
  return ::access("/usr/bin/strace", X_OK) == 0;
}

class CrashSafety : public ::testing::TestWithParam<Operation> {
 protected:
  void SetUp() override {
    op = GetParam();
    root = fs::temp_directory_path() /
           ("savanna-crash-" + std::to_string(::getpid()) + "-" + std::string(op.name));
    fs::remove_all(root);
    fs::create_directories(root);
    // A consented install with cash enough for every price.
    seed = root / "seed";
    {
      auto g = launch(seed);
      ASSERT_TRUE(ok(g->send("wait-for ConsentCanvas/ConsentPanel/AcceptButton")));
      ASSERT_TRUE(ok(g->send("tap-action StarterScriptConsent.AcceptBtnClicked()")));
      ASSERT_TRUE(ok(g->send("wait-for scene MainMenuUI")));
      ASSERT_TRUE(ok(g->send("wait 0.5")));
      g->closeInput();
      ASSERT_EQ(g->wait(), 0);
    }
    ASSERT_EQ(std::system((std::string(SAVANNA_BINARY) + " --data-dir " + seed.string() +
                           " prefs set TotalCoins int 1000 >/dev/null")
                              .c_str()),
              0);
    if (op.perform.empty()) {
      // The hunt ends inside a short run of frames after a long approach.
      fs::path probe = fresh("probe");
      auto g = launch(probe);
      for (const auto& line : op.setup) ASSERT_TRUE(ok(g->send(line))) << line;
      const json done = g->send("wait-for HUD/CompleteDialog 300");
      ASSERT_TRUE(ok(done));
      const int f = done["frames"];
      op.setup.push_back("frames " + std::to_string(f - 3));
      op.perform = "frames 6";
    }
    // The states the keys may show after any trial: untouched, or the operation done.
    fs::path ref = fresh("reference");
    auto g = launch(ref);
    for (const auto& line : op.setup) ASSERT_TRUE(ok(g->send(line))) << line;
    before = values(*g, op.keys);
    const auto start = Clock::now();
    ASSERT_TRUE(ok(g->send(op.perform)));
    duration = Clock::now() - start;
    after = values(*g, op.keys);
    ASSERT_NE(before, after) << op.name << " changed nothing";
    for (std::size_t i = 0; i < before.size(); ++i)
      ASSERT_NE(before[i], after[i]) << op.name << " left " << op.keys[i] << " as it was";
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path fresh(const std::string& name) {
    fs::path dir = root / name;
    fs::remove_all(dir);
    fs::copy(seed, dir, fs::copy_options::recursive);
    return dir;
  }

  // Starts a game on a copy of the seed and brings it to the operation.
  std::unique_ptr<Child> ready(const fs::path& dir) {
    auto g = launch(dir);
    for (const auto& line : op.setup) {
      if (!ok(g->send(line))) {
        ADD_FAILURE() << op.name << ": setup failed at " << line;
        return nullptr;
      }
    }
    return g;
  }

  // The game starts again on `dir` and shows the operation whole or not at all.
  Outcome judge(const fs::path& dir, std::string& seen) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().find("corrupt") != std::string::npos) {
        seen = "the save was kept aside as damaged";
        return Outcome::Broken;
      }
    }
    auto g = launch(dir);
    if (!ok(g->send("wait-for scene MainMenuUI 5"))) {
      seen = "the game did not start";
      return Outcome::Broken;
    }
    const auto now = values(*g, op.keys);
    const json state = g->send("state");
    g->closeInput();
    g->wait();
    seen = shown(now);
    if (!ok(state) || std::to_string(state.value("coins", -1)) != now[0]) {
      seen += " (the game shows other coins: " + state.dump() + ")";
      return Outcome::Broken;
    }
    if (now == before) return Outcome::Before;
    if (now == after) return Outcome::After;
    return Outcome::Broken;
  }

  void record(Tally& t, const fs::path& dir, const std::string& how) {
    std::string seen;
    const Outcome o = judge(dir, seen);
    t.add(o, how + " -> " + seen);
    fs::remove_all(dir);
  }

  void report(const char* kind, const Tally& t) {
    std::printf("[crash] %-12s %-16s trials %4d  untouched %4d  done %4d  half-done %zu\n", op.name,
                kind, t.trials, t.before, t.after, t.broken.size());
    EXPECT_TRUE(t.broken.empty()) << op.name << " " << kind << ": " << t.broken.size()
                                  << " half-done of " << t.trials << ", first: " << t.broken[0]
                                  << "\n  untouched " << shown(before) << ", done " << shown(after);
  }

  // Runs `perform` under strace, which attaches just before it and acts on the
  // `n`-th write; true when that write came (the trial reached it).
  bool underStrace(const fs::path& dir, int n, const std::string& action) {
    auto g = ready(dir);
    if (!g) return false;
    const fs::path log = dir.string() + ".strace";
    Child tracer({"/usr/bin/strace", "-qq", "-o", log.string(), "-e", "trace=pwrite64", "-e",
                  "inject=pwrite64:" + action + ":when=" + std::to_string(n), "-p",
                  std::to_string(g->pid())});
    // Wait until the tracer holds the game.
    for (int i = 0; i < 2000; ++i) {
      std::ifstream status("/proc/" + std::to_string(g->pid()) + "/status");
      std::string line;
      bool attached = false;
      while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) attached = std::stoi(line.substr(10)) != 0;
      if (attached) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g->send(op.perform);
    g->closeInput();
    g->wait();
    tracer.wait();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(log);
    return text.str().find("INJECTED") != std::string::npos ||
           text.str().find("killed by SIGKILL") != std::string::npos;
  }

  Operation op;
  fs::path root, seed;
  std::vector<std::string> before, after;
  Clock::duration duration{};
};

TEST_P(CrashSafety, KilledAfterFinelySpreadDelays) {
  int scale = 1;
  if (const char* s = std::getenv("SAVANNA_CRASH_TRIALS")) scale = std::max(1, std::atoi(s));
  using std::chrono::microseconds;
  Tally t;
  // The latest delay that left the operation undone, and the earliest that saw it done.
  auto lastUndone = Clock::duration::zero();
  auto firstDone = Clock::duration::max();
  int trial = 0;
  const auto killAfter = [&](Clock::duration delay) {
    const fs::path dir = fresh("t" + std::to_string(trial++));
    auto g = ready(dir);
    if (!g) return false;
    const auto start = Clock::now();
    g->post(op.perform);
    while (Clock::now() - start < delay) {
    }
    ::kill(g->pid(), SIGKILL);
    g->wait();
    std::string seen;
    const Outcome o = judge(dir, seen);
    if (o == Outcome::Before) lastUndone = std::max(lastUndone, delay);
    if (o == Outcome::After) firstDone = std::min(firstDone, delay);
    t.add(o, "killed " + std::to_string(std::chrono::duration_cast<microseconds>(delay).count()) +
                 " us after the command -> " + seen);
    fs::remove_all(dir);
    return true;
  };
  // A coarse sweep from the moment the command is sent to well past its answer
  // finds where the operation happens; a fine one then covers that moment.
  const auto span = std::max<Clock::duration>(duration * 4, std::chrono::milliseconds(2));
  const int coarse = std::max(4, 20 * scale / thinning(op));
  for (int i = 0; i < coarse; ++i)
    if (!killAfter(span * i / coarse)) return;
  const auto margin = microseconds(30);
  const auto from = std::max(Clock::duration::zero(), std::min(lastUndone, firstDone) - margin);
  const auto to =
      std::min(span,
               std::max(lastUndone, firstDone == Clock::duration::max() ? lastUndone : firstDone)) +
      margin;
  const int fine = std::max(8, 40 * scale / thinning(op));
  for (int i = 0; i < fine; ++i)
    if (!killAfter(from + (to - from) * i / fine)) return;
  report("timed SIGKILL", t);
}

TEST_P(CrashSafety, KilledAtEveryWrite) {
  if (!hasStrace()) GTEST_SKIP() << "strace is not installed";
  Tally t;
  for (int n = 1; n < 400; ++n) {
    const fs::path dir = fresh("w" + std::to_string(n));
    const bool reached = underStrace(dir, n, "signal=KILL");
    record(t, dir, "killed at write " + std::to_string(n));
    if (!reached) break;
  }
  ASSERT_GT(t.trials, 2) << "strace never reached a write (is ptrace allowed?)";
  report("SIGKILL at write", t);
}

TEST_P(CrashSafety, AFailedWriteAtEveryWrite) {
  if (!hasStrace()) GTEST_SKIP() << "strace is not installed";
  Tally t;
  for (int n = 1; n < 400; ++n) {
    const fs::path dir = fresh("e" + std::to_string(n));
    const bool reached = underStrace(dir, n, "error=EIO");
    record(t, dir, "write " + std::to_string(n) + " failed");
    if (!reached) break;
  }
  ASSERT_GT(t.trials, 2) << "strace never reached a write (is ptrace allowed?)";
  report("EIO at write", t);
}

// The file-size limit, set on the running game, stands in for a disk with that
// much room left: every write that would grow a file past it fails.
TEST_P(CrashSafety, ADiskFullAtEverySizeUpTo24KB) {
  Tally t;
  for (int kb = 0; kb <= 24; kb += std::min(thinning(op), 4)) {
    const fs::path dir = fresh("f" + std::to_string(kb));
    auto g = ready(dir);
    if (!g) return;
    const rlim_t limit = rlim_t(kb) * 1024;
    const rlimit lim{limit, limit};
    ASSERT_EQ(::prlimit(g->pid(), RLIMIT_FSIZE, &lim, nullptr), 0);
    g->send(op.perform);
    g->closeInput();
    g->wait();
    record(t, dir, std::to_string(kb) + " KB free");
  }
  report("disk full", t);
}

// A real full disk: the data directory on a small tmpfs, filled up to leave
// `kb` KB free just before the operation. Needs the right to mount (root); the
// file-size limit above stands in where that is missing.
TEST_P(CrashSafety, ARealDiskFullAtEverySizeUpTo24KB) {
  const fs::path mountPoint = root / "disk";
  fs::create_directories(mountPoint);
  if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "no tmpfs mount here (needs root); the file-size limit test covers it";
  }
  ::umount(mountPoint.c_str());
  Tally t;
  for (int kb = 0; kb <= 24; kb += std::min(thinning(op), 4)) {
    ASSERT_EQ(::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m,mode=0700"), 0);
    const fs::path dir = mountPoint / "data";
    fs::copy(seed, dir, fs::copy_options::recursive);
    {
      auto g = ready(dir);
      if (!g) {
        ::umount(mountPoint.c_str());
        return;
      }
      // Fill the disk, then give back `kb` KB (tmpfs counts whole pages).
      const fs::path filler = mountPoint / "filler";
      const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      const std::string block(4096, '\0');
      off_t size = 0;
      for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
      ASSERT_EQ(::ftruncate(fd, std::max<off_t>(0, size - off_t(kb) * 1024)), 0);
      ::close(fd);
      g->send(op.perform);
      g->closeInput();
      g->wait();
      fs::remove(filler);
    }
    std::string seen;
    const Outcome o = judge(dir, seen);
    t.add(o, std::to_string(kb) + " KB free on a tmpfs -> " + seen);
    ::umount(mountPoint.c_str());
  }
  report("tmpfs full", t);
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashSafety, ::testing::ValuesIn(operations()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace savanna::app

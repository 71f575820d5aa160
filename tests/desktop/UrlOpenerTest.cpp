// What the child started for a web address inherits from the game.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/desktop/UrlOpener.h"

namespace savanna::desktop {
namespace {

TEST(UrlOpener, TheChildGetsNoDescriptorOfOursAndNoInput) {
  namespace fs = std::filesystem;
  const fs::path out = fs::temp_directory_path() / ("savanna-spawn-" + std::to_string(::getpid()));
  // As a driver script and a pipe would be: open without close-on-exec.
  int script = ::open("/proc/self/exe", O_RDONLY);
  int pipeFds[2];
  ASSERT_GE(script, 0);
  ASSERT_EQ(::pipe(pipeFds), 0);
  // The shell reports on a descriptor of its own, opened after the start.
  const std::string probe =
      "exec 9> " + out.string() + "; for fd in " + std::to_string(script) + " " +
      std::to_string(pipeFds[0]) + " " + std::to_string(pipeFds[1]) +
      "; do [ -e /proc/$$/fd/$fd ] && echo inherited $fd >&9; done; "
      "for fd in 0 1; do [ /proc/$$/fd/$fd -ef /dev/null ] && echo null $fd >&9; done; true";
  pid_t pid = spawnDetached({"sh", "-c", probe});
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  std::ifstream in(out);
  std::stringstream seen;
  seen << in.rdbuf();
  EXPECT_EQ(seen.str().find("inherited"), std::string::npos) << seen.str();
  EXPECT_NE(seen.str().find("null 0\nnull 1\n"), std::string::npos) << seen.str();
  ::close(script);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  fs::remove(out);
  EXPECT_EQ(spawnDetached({"savanna-no-such-program"}), -1);
}

}  // namespace
}  // namespace savanna::desktop

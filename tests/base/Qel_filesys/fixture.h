// Helpers of the file-system tests: environment overrides that point the user's directories
// into a scratch folder, running code in another working directory, and running a check without
// root's privileges.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/env_override.h"

namespace qeltest {

// Runs Fn with the working directory set to Dir; the old one is back afterwards, also when Fn
// throws.
template <class F>
auto InDirectory(const std::filesystem::path& Dir, F&& Fn) {
  struct Restore {
    std::filesystem::path P;
    ~Restore() { std::filesystem::current_path(P); }
  } restore{std::filesystem::current_path()};
  std::filesystem::current_path(Dir);
  return Fn();
}

// Runs Fn as an ordinary user: directly when the tests do not run as root, else in a child
// process that has switched to the user "nobody" (65534). Fn's result (0 .. 98) is returned;
// empty when the switch is not possible here.
inline std::optional<int> RunUnprivileged(const std::function<int()>& Fn) {
  if (::geteuid() != 0) return Fn();
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 || ::geteuid() == 0) _exit(99);
    _exit(Fn());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 99) return std::nullopt;
  return WEXITSTATUS(status);
}

// The scratch folder must be reachable by the unprivileged user.
inline void OpenForEveryone(const std::string& Path) { ::chmod(Path.c_str(), 0777); }

}  // namespace qeltest

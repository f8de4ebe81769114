// Test inputs that come from Debian packages (scripts/deps.sh installs them). Where one is
// missing, a test that needs it is skipped; under CI, which installs them all, it fails, so that
// a machine that stopped installing one is noticed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qeltest {

// The environment's CI is set, and not to "false" or "0".
inline bool UnderCI() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0' && std::string_view(ci) != "false" && std::string_view(ci) != "0";
}

// True when every file of Paths exists. Otherwise the test is marked skipped (failed under CI)
// and should return.
inline bool HaveFiles(const std::vector<std::string>& Paths, const std::string& Package) {
  for (const std::string& path : Paths) {
    if (std::filesystem::exists(path)) continue;
    if (UnderCI()) {
      ADD_FAILURE() << Package << " is not installed: no " << path;
    } else {
      [&] { GTEST_SKIP() << Package << " is not installed: no " << path; }();
    }
    return false;
  }
  return true;
}

}  // namespace qeltest

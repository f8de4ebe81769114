// An environment variable set for the life of a scope, restored (or removed again) at its end,
// also when a test body throws.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace qeltest {

class EnvOverride {
 public:
  EnvOverride(const char* Name, const std::string& Value) : FName(Name) {
    if (const char* old = std::getenv(Name)) FOld = old;
    ::setenv(Name, Value.c_str(), 1);
  }
  ~EnvOverride() {
    if (FOld) {
      ::setenv(FName, FOld->c_str(), 1);
    } else {
      ::unsetenv(FName);
    }
  }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

}  // namespace qeltest

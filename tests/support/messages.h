// The message of an exception a call raises, for tests that check the system's own texts.
#pragma once

#include <string>

namespace qeltest {

// Message of the E raised by f, or a marker when f raises nothing.
template <class E, class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "<no exception>";
}

}  // namespace qeltest

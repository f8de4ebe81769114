// Records the events a component fires, in order, as short texts: "change", "resize" and
// "exchange w i j f l" (a sort exchange with its arguments). Each handler also checks that the
// component itself is the sender.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qel/platform/rtl/objects.h"

namespace qeltest {

class EventRecorder {
 public:
  // Hooks OnChange, OnResize and, when the component has one, OnSortExchange.
  template <class C>
  void Attach(C& c) {
    qel::TObject* self = &c;
    c.OnChange = [this, self](qel::TObject* Sender) { Note(Sender, self, "change"); };
    c.OnResize = [this, self](qel::TObject* Sender) { Note(Sender, self, "resize"); };
    if constexpr (requires { c.OnSortExchange; }) {
      c.OnSortExchange = [this, self](qel::TObject* Sender, uint8_t w, int i, int j, int f, int l) {
        Note(Sender, self,
             "exchange " + std::to_string(w) + " " + std::to_string(i) + " " + std::to_string(j) + " " +
                 std::to_string(f) + " " + std::to_string(l));
      };
    }
  }

  const std::vector<std::string>& Log() const { return FLog; }
  size_t Count(std::string_view Prefix) const {
    return static_cast<size_t>(std::count_if(FLog.begin(), FLog.end(), [Prefix](const std::string& s) {
      return std::string_view(s).substr(0, Prefix.size()) == Prefix;
    }));
  }
  void Clear() { FLog.clear(); }

 private:
  void Note(qel::TObject* Sender, qel::TObject* Self, std::string What) {
    EXPECT_EQ(Sender, Self) << What;
    FLog.push_back(std::move(What));
  }

  std::vector<std::string> FLog;
};

}  // namespace qeltest

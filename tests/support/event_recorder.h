// Records the events a component fires, in order, as short texts: "change", "resize" (or
// "resize oc or nc nr" for a resize event that reports the old and new size), "exchange w i j f
// l" (a sort exchange with its arguments), and for the data table "setup", "names", "attrib"
// and "cellstate". Each handler also checks that the component itself is the sender.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "qel/platform/rtl/objects.h"

namespace qeltest {

class EventRecorder {
 public:
  // Hooks OnChange, OnResize and those of the other events above the component has.
  template <class C>
  void Attach(C& c) {
    qel::TObject* self = &c;
    c.OnChange = [this, self](qel::TObject* Sender) { Note(Sender, self, "change"); };
    if constexpr (std::is_assignable_v<decltype(c.OnResize)&, qel::TNotifyEvent>) {
      c.OnResize = [this, self](qel::TObject* Sender) { Note(Sender, self, "resize"); };
    } else {
      c.OnResize = [this, self](qel::TObject* Sender, int oc, int orr, int nc, int nr) {
        Note(Sender, self,
             "resize " + std::to_string(oc) + " " + std::to_string(orr) + " " + std::to_string(nc) + " " +
                 std::to_string(nr));
      };
    }
    if constexpr (requires { c.OnChangeSetup; }) {
      c.OnChangeSetup = [this, self](qel::TObject* Sender) { Note(Sender, self, "setup"); };
      c.OnChangeNames = [this, self](qel::TObject* Sender) { Note(Sender, self, "names"); };
      c.OnChangeAttrib = [this, self](qel::TObject* Sender) { Note(Sender, self, "attrib"); };
      c.OnChangeCellState = [this, self](qel::TObject* Sender) { Note(Sender, self, "cellstate"); };
    }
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

// Once-per-process start-up and shut-down of the library units.
//
// Every unit with work to do at start-up owns one TUnitLifecycle. A library's load runs its
// package initialisation, which first runs the packages it requires and then each of its units
// in dependency order. The counter makes the first Initialize and the last Finalize do the
// work, however many libraries take part. Unit state must be constant-initialised (constinit
// or zero-initialised), because the package initialisation may run before the library's other
// static constructors.
#pragma once

#include <atomic>
#include <span>

#include "qel/platform/qelrtl_export.h"

namespace qel {

class QELRTL_EXPORT TUnitLifecycle {
 public:
  using Proc = void (*)();
  constexpr TUnitLifecycle(Proc Init, Proc Fini) : FInit(Init), FFini(Fini) {}

  void Initialize() {
    if (FCounter.fetch_sub(1) == 0 && FInit != nullptr) FInit();
  }
  void Finalize() {
    if (FCounter.fetch_add(1) == -1 && FFini != nullptr) FFini();
  }
  // 0 before the first initialisation and after the last finalisation.
  int Counter() const { return FCounter.load(); }

 private:
  Proc FInit;
  Proc FFini;
  std::atomic<int> FCounter{0};
};

// A package's start-up: the package it requires first, then its units in dependency order.
inline void InitializePackage(void (*Requires)(), std::span<TUnitLifecycle* const> Units) {
  if (Requires != nullptr) Requires();
  for (TUnitLifecycle* u : Units) u->Initialize();
}

// The matching shut-down: its units in reverse order, then the package it requires.
inline void FinalizePackage(std::span<TUnitLifecycle* const> Units, void (*Requires)()) {
  for (auto it = Units.rbegin(); it != Units.rend(); ++it) (*it)->Finalize();
  if (Requires != nullptr) Requires();
}

// Package entry points of the run-time layer.
QELRTL_EXPORT void qelrtl_Initialize();
QELRTL_EXPORT void qelrtl_Finalize();

}  // namespace qel

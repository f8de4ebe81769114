// Helpers shared by the sources of the data-structure unit; not part of its interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "base/Qel_dstruct/checksums.h"
#include "base/Qel_dstruct/common.h"
#include "platform/objects.h"

namespace qel::dstruct_internal {

// "Component \"Name\": Reason"
inline std::string ComponentMessage(const TComponent& C, std::string_view Reason) {
  std::string m = "Component \"";
  m += C.Name();
  m += "\": ";
  m += Reason;
  return m;
}

// Runs Alloc; an allocation failure becomes EQELDStructError with the component message.
template <class F>
void AllocOrRaise(const TComponent& C, std::string_view Reason, F&& Alloc) {
  try {
    Alloc();
  } catch (const std::bad_alloc&) {
    throw EQELDStructError(ComponentMessage(C, Reason));
  }
}

inline constexpr std::string_view kNoHeap = "not enough memory on heap";

// SHA-1 block functions: State is the five chaining words, Blocks the count of 64-byte blocks.
using TSha1Compress = void (*)(uint32_t* State, const uint8_t* Data, size_t Blocks);
void Sha1CompressPortable(uint32_t* State, const uint8_t* Data, size_t Blocks);
// The processor's SHA instructions; nullptr where there are none.
TSha1Compress Sha1CompressHardware();

// SHA-1 of a block of memory.
TSHACode Sha1OfMemory(const uint8_t* Data, size_t Length);

}  // namespace qel::dstruct_internal

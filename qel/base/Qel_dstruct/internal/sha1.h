// Helpers shared by the sources of the data-structure unit; not part of its interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "qel/base/Qel_dstruct/checksums.h"
#include "qel/base/Qel_dstruct/unit.h"
#include "qel/platform/rtl/objects.h"

namespace qel::dstruct_internal {

// SHA-1 block functions: State is the five chaining words, Blocks the count of 64-byte blocks.
using TSha1Compress = void (*)(uint32_t* State, const uint8_t* Data, size_t Blocks);
void Sha1CompressPortable(uint32_t* State, const uint8_t* Data, size_t Blocks);
// The processor's SHA instructions; nullptr where there are none.
TSha1Compress Sha1CompressHardware();

// SHA-1 of a block of memory.
TSHACode Sha1OfMemory(const uint8_t* Data, size_t Length);

}  // namespace qel::dstruct_internal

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

// CRC-32 register in, register out (no start value, no final inversion), on the fastest path
// the processor offers.
uint32_t Crc32Update(uint32_t Crc, const uint8_t* Data, size_t Length);

// SHA-1 block functions: State is the five chaining words, Blocks the count of 64-byte blocks.
// Sha1Compress takes the processor's SHA instructions when present.
void Sha1Compress(uint32_t* State, const uint8_t* Data, size_t Blocks);
void Sha1CompressPortable(uint32_t* State, const uint8_t* Data, size_t Blocks);

// SHA-1 of a block of memory.
TSHACode Sha1OfMemory(const uint8_t* Data, size_t Length);

// Number of set bits in Length bytes, on the fastest path the processor offers.
int64_t PopCount(const uint8_t* Data, size_t Length);

}  // namespace qel::dstruct_internal

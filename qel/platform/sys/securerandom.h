// Draws from the operating system's secure random source (getrandom), for secrets such as
// generated passwords. The process-wide generator of random.h is reproducible by design and
// must never be used for them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qel/platform/qelrtl_export.h"

namespace qel {

// Fills Buffer with Count random bytes; raises Exception when the source cannot be read.
QELRTL_EXPORT void SecureRandomBytes(void* Buffer, size_t Count);
// A uniform value in [0, Bound) for Bound > 0 (0 for Bound 0), without modulo bias.
QELRTL_EXPORT uint32_t SecureRandomBelow(uint32_t Bound);

}  // namespace qel

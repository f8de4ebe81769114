// The data-structure unit: check sums, digests and encodings, bit field, byte FIFO, stacks,
// run-length coder, byte matrix and string accumulator.
#pragma once

#include "base/Qel_dstruct/bitfield.h"
#include "base/Qel_dstruct/bytematrix.h"
#include "base/Qel_dstruct/checksums.h"
#include "base/Qel_dstruct/common.h"
#include "base/Qel_dstruct/encodings.h"
#include "base/Qel_dstruct/fifo.h"
#include "base/Qel_dstruct/rle.h"
#include "base/Qel_dstruct/stacks.h"
#include "base/Qel_dstruct/stringaccu.h"

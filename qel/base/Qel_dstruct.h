// The data-structure unit: check sums, digests and encodings, bit field, byte FIFO, stacks,
// run-length coder, byte matrix, string accumulator, string table, feature matrix, associative
// array, combinations and the nearest array value.
#pragma once

#include "qel/base/Qel_dstruct/assocarray.h"
#include "qel/base/Qel_dstruct/bitfield.h"
#include "qel/base/Qel_dstruct/bytematrix.h"
#include "qel/base/Qel_dstruct/checksums.h"
#include "qel/base/Qel_dstruct/combinations.h"
#include "qel/base/Qel_dstruct/encodings.h"
#include "qel/base/Qel_dstruct/featurematrix.h"
#include "qel/base/Qel_dstruct/fifo.h"
#include "qel/base/Qel_dstruct/nearest.h"
#include "qel/base/Qel_dstruct/rle.h"
#include "qel/base/Qel_dstruct/stacks.h"
#include "qel/base/Qel_dstruct/stringaccu.h"
#include "qel/base/Qel_dstruct/stringarray.h"
#include "qel/base/Qel_dstruct/unit.h"

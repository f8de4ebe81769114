// The vector components: resizable 1-based sequences of doubles (TVector) and of 32-bit
// integers (TIntVector) with their arithmetic, sorting, searching and statistics, their
// stream, text and ASC storage and their data fingerprints.
#pragma once

#include "qel/math/Qel_vector/fingerprint.h"
#include "qel/math/Qel_vector/intvector.h"
#include "qel/math/Qel_vector/unit.h"
#include "qel/math/Qel_vector/vector.h"

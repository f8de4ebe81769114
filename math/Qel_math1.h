// The elementary math unit: scalar routines on which the array, vector and matrix code builds.
#pragma once

#include "math/Qel_math1/bits.h"
#include "math/Qel_math1/bounds.h"
#include "math/Qel_math1/elementary.h"
#include "math/Qel_math1/integer.h"
#include "math/Qel_math1/kahan.h"
#include "math/Qel_math1/random.h"
#include "math/Qel_math1/rounding.h"
#include "math/Qel_math1/sort.h"
#include "math/Qel_math1/swap.h"
#include "math/Qel_math1/unit.h"

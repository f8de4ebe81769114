// The elementary math unit: scalar routines on which the array, vector and matrix code builds.
#pragma once

#include "qel/math/Qel_math1/angles.h"
#include "qel/math/Qel_math1/bits.h"
#include "qel/math/Qel_math1/bounds.h"
#include "qel/math/Qel_math1/elementary.h"
#include "qel/math/Qel_math1/geometry.h"
#include "qel/math/Qel_math1/integer.h"
#include "qel/math/Qel_math1/interpolation.h"
#include "qel/math/Qel_math1/kahan.h"
#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_math1/numtext.h"
#include "qel/math/Qel_math1/polynomials.h"
#include "qel/math/Qel_math1/random.h"
#include "qel/math/Qel_math1/rounding.h"
#include "qel/math/Qel_math1/sort.h"
#include "qel/math/Qel_math1/swap.h"
#include "qel/math/Qel_math1/unit.h"

// Routines on dynamic arrays of one to four dimensions, one topic header each.
#pragma once

#include "qel/math/Qel_openarrays/copy.h"
#include "qel/math/Qel_openarrays/fill.h"
#include "qel/math/Qel_openarrays/unit.h"

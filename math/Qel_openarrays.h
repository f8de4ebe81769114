// Routines on dynamic arrays of one to four dimensions, one topic header each.
#pragma once

#include "math/Qel_openarrays/copy.h"
#include "math/Qel_openarrays/fill.h"

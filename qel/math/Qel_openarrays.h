// Routines on dynamic arrays of one to four dimensions, one topic header each.
#pragma once

#include "qel/math/Qel_openarrays/copy.h"
#include "qel/math/Qel_openarrays/distributions.h"
#include "qel/math/Qel_openarrays/fill.h"
#include "qel/math/Qel_openarrays/grids.h"
#include "qel/math/Qel_openarrays/imgexport.h"
#include "qel/math/Qel_openarrays/localstats.h"
#include "qel/math/Qel_openarrays/marginals.h"
#include "qel/math/Qel_openarrays/similarity.h"
#include "qel/math/Qel_openarrays/unit.h"

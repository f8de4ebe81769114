// Routines on dynamic arrays of one to four dimensions, one topic header each.
#pragma once

#include "qel/math/Qel_openarrays/algorithms.h"
#include "qel/math/Qel_openarrays/copy.h"
#include "qel/math/Qel_openarrays/distributions.h"
#include "qel/math/Qel_openarrays/elementwise.h"
#include "qel/math/Qel_openarrays/fill.h"
#include "qel/math/Qel_openarrays/grids.h"
#include "qel/math/Qel_openarrays/imgexport.h"
#include "qel/math/Qel_openarrays/localstats.h"
#include "qel/math/Qel_openarrays/marginals.h"
#include "qel/math/Qel_openarrays/scalararith.h"
#include "qel/math/Qel_openarrays/search.h"
#include "qel/math/Qel_openarrays/similarity.h"
#include "qel/math/Qel_openarrays/statistics.h"
#include "qel/math/Qel_openarrays/unit.h"

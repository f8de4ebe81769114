// The statistics unit: its exception class, significance levels and shared enumerations;
// outlier and normality tests; correlation, regression diagnostics and density estimation;
// distributions and special functions; random numbers from a tabulated density; classifier
// evaluation and cross validation.
#pragma once

#include "qel/math/Qel_statis/classifier.h"
#include "qel/math/Qel_statis/correlation.h"
#include "qel/math/Qel_statis/crossval.h"
#include "qel/math/Qel_statis/distributions.h"
#include "qel/math/Qel_statis/outliertests.h"
#include "qel/math/Qel_statis/randgen.h"
#include "qel/math/Qel_statis/unit.h"

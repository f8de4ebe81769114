// The statistics unit: its exception class, significance levels and shared enumerations;
// distributions and special functions; random numbers from a tabulated density.
#pragma once

#include "qel/math/Qel_statis/distributions.h"
#include "qel/math/Qel_statis/randgen.h"
#include "qel/math/Qel_statis/unit.h"

// The statistics unit: its exception class, significance levels and shared enumerations.
#pragma once

#include "qel/math/Qel_statis/unit.h"

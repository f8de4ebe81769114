// Complex numbers as plain value records in Cartesian and polar form.
#pragma once

#include "qel/math/Qel_complex/complex.h"
#include "qel/math/Qel_complex/unit.h"

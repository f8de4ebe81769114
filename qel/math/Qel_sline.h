// The straight-line unit: TSLine, a line A x + B y + C = 0 in the plane.
#pragma once

#include "qel/math/Qel_sline/sline.h"
#include "qel/math/Qel_sline/unit.h"

// Universal mathematical constants, the limits of the floating and integer types and ln(n!).
#pragma once

#include "qel/base/Qel_univconst/constants.h"
#include "qel/base/Qel_univconst/unit.h"

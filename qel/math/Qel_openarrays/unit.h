// What the array routines share: the dynamic-array types of the base library. The unit has no
// exception class and no start-up: its routines report by result codes.
#pragma once

#include "qel/base/Qel_qelbase.h"
#include "qel/math/qelnumorix_export.h"

// The memory-based learner and its model files.
#pragma once

#include "qel/math/Qel_membl/membl.h"
#include "qel/math/Qel_membl/unit.h"

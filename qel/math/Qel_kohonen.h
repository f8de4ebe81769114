// The self-organising map.
#pragma once

#include "qel/math/Qel_kohonen/kohonen.h"
#include "qel/math/Qel_kohonen/unit.h"

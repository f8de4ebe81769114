// Colours: the colour models and conversions, colour names, the named colour tables and schemes,
// and TColorArray, a 1-based table of colours (a palette) with its text file format.
#pragma once

#include "qel/base/Qel_qelcolors/colorarray.h"
#include "qel/base/Qel_qelcolors/colors.h"
#include "qel/base/Qel_qelcolors/tables.h"
#include "qel/base/Qel_qelcolors/unit.h"

// The data table: a rectangular table of typed variables (TDataTable) with per-cell states,
// measurement scales, nominal identifiers, names and attributes, structural editing and
// cross-tabulation.
#pragma once

#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/unit.h"

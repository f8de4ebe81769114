// The connection table: one chemical structure of up to 63 atoms with their elements, charges,
// bonds and coordinates.
#pragma once

#include "qel/chem/Qel_cstruct/ctab.h"
#include "qel/chem/Qel_cstruct/unit.h"

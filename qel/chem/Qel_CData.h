// Element data of the chemistry library: symbols, names, masses, radii, electron configurations,
// periodic-table positions and EDX lines of the elements 1 to 103; CAS registry numbers; the
// dictionary coder of chemical names.
#pragma once

#include "qel/chem/Qel_CData/cas.h"
#include "qel/chem/Qel_CData/chemnames.h"
#include "qel/chem/Qel_CData/elements.h"
#include "qel/chem/Qel_CData/unit.h"

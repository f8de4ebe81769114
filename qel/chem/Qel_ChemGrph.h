// The structure drawing control: a connection table drawn as a two-dimensional formula.
#pragma once

#include "qel/chem/Qel_ChemGrph/chemgraph.h"
#include "qel/chem/Qel_ChemGrph/unit.h"

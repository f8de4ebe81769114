// The molecular formula control: a formula of up to 20 element or isotope entries, parsed from
// and written to text, its weights, comparison, a formula finder, and painting.
#pragma once

#include "qel/chem/Qel_cform/molform.h"
#include "qel/chem/Qel_cform/unit.h"

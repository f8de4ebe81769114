// A dictionary coder for chemical names: 128 frequent name fragments become single characters
// of the codes 128..255.
#pragma once

#include <string>
#include <string_view>

#include "qel/chem/Qel_CData/unit.h"

namespace qel {

// Lower-cases Name (A-Z), then replaces the fragments, longest first: "Methylphenylether" gives
// three characters. Other characters stay as they are.
QELSTOIX_EXPORT std::string CompressChemName(std::string_view Name);
// Replaces every character of code 128..255 by its fragment. Meant for the output of
// CompressChemName on names whose characters are all below 128.
QELSTOIX_EXPORT std::string DeCompressChemName(std::string_view s);

}  // namespace qel

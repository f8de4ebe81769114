// Types of the connection-table readers: the numeric data items of an SD record.
#pragma once

#include <array>
#include <string_view>

#include "qel/base/Qel_qelbase/types.h"

namespace qel {

// One numeric data item of an SD record; an entry is free when its ID is empty.
struct TPropRec {
  TShortString<15> ID;
  double Par = 0.0;
};
using TProps = std::array<TPropRec, 20>;

// The data-item codes an SD record may carry, in table order.
inline constexpr std::array<std::string_view, 20> SDDataCodes = {
    "MELTP", "BOILP", "DENSI", "REFRX", "LGKOC", "ACCOF", "WAALA", "WAALB", "WSOLU", "DHF0",
    "DFF0",  "LOGKF", "ENTR0", "LOGHY", "DIPOL", "HEATV", "MOLVL", "RETIX", "CRITT", "POLAR"};

}  // namespace qel

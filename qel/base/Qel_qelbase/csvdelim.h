// The code of a CSV delimiter character.
#pragma once

#include "qel/base/Qel_qelbase/enums.h"

namespace qel {

// 1-based position of Delim among NUL, blank, semicolon, comma and colon (the first five
// CSVDELIMITERS), 0 for any other character (a tab included). The position is not a
// TCSVDelimiters member: csvBlank is 1 but a blank gives 2.
constexpr int ResolveCSVDelimiter(char Delim) {
  for (int k = 0; k < 5; ++k)
    if (CSVDELIMITERS[k] == Delim) return k + 1;
  return 0;
}

}  // namespace qel

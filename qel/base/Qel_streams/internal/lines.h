// Shared pieces of the line and number readers.
#pragma once

namespace qel::streams_internal {

// Whether byte C, read after Prev, ends a line in EOLMode (0 LF, 1 CR, 2 CR or LF, 3 CR after
// LF, 4 LF after CR; other modes never).
constexpr bool EndsLine(int EOLMode, char C, char Prev) {
  switch (EOLMode) {
    case 0: return C == '\n';
    case 1: return C == '\r';
    case 2: return C == '\r' || C == '\n';
    case 3: return C == '\r' && Prev == '\n';
    case 4: return C == '\n' && Prev == '\r';
    default: return false;
  }
}

}  // namespace qel::streams_internal

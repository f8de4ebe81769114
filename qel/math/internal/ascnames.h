// The names of the ASC table files, read by every table reader of the library (vectors,
// matrices, the curve fitter's pairs).
#pragma once

#include <string>

#include "qel/base/Qel_stringl/unit.h"

namespace qel::numorix_internal {

// The name parser of the table readers, fed one character at a time; true once the name is
// complete. A name is either in Delim quotes (a backslash before a Delim inside makes it part
// of the name; the closing Delim completes the name) or, not starting with Delim, runs up to the
// next character of code 32 or below (consumed). Characters of code 32 or below before a name
// are skipped.
inline bool ParseAscName(char Ch, char Delim, std::string& Name, TQuotedStrState& State) {
  const bool blank = static_cast<unsigned char>(Ch) <= 32;
  switch (State) {
    case vsStart:
      if (Ch == Delim) {
        State = vsQuote;
      } else if (!blank) {
        Name += Ch;
        State = vsNormal;
      }
      return false;
    case vsQuote:  // within quotes
      if (Ch == Delim) {
        State = vsEnd;
        return true;
      }
      if (Ch == '\\')
        State = vs1stQuote;
      else
        Name += Ch;
      return false;
    case vs1stQuote:  // after a backslash within quotes
      if (Ch != Delim) Name += '\\';
      Name += Ch;
      State = vsQuote;
      return false;
    case vsNormal:  // unquoted
      if (blank) {
        State = vsEnd;
        return true;
      }
      Name += Ch;
      return false;
    case vsEnd: break;
  }
  return true;
}

}  // namespace qel::numorix_internal

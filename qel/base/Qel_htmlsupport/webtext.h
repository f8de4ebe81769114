// Web text: words outside HTML tags, the directory of an address, URL per-cent coding.
#pragma once

#include <string>
#include <string_view>

#include "qel/base/Qel_htmlsupport/unit.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

// Words as CountWords counts them (runs of two or more characters outside WordSeps, ended by a
// separator), with tags skipped: from "<" to ">" nothing counts and an open run is not ended; the
// ">" itself separates. With SkipNumbers, runs that start with a digit do not count. InTag comes
// in and goes out as the tag state, so a text can be handed over in pieces.
QELFUNDIX_EXPORT int CountWordsHTML(std::string_view Instring, bool SkipNumbers, bool& InTag);
// The address without "http://" (any case) and everything up to it, cut behind its last "/"; an
// address without a "/" after that has no directory and gives an empty text.
QELFUNDIX_EXPORT std::string ExtractHTTPPath(std::string_view URL);
// The reserved characters of RFC 3986, "%", the blank and the control characters (0..31, 127)
// as "%" and two upper-case hex digits; every other character unchanged.
QELFUNDIX_EXPORT std::string URLEncode(std::string_view S);
// Per-cent escapes ("%" and two hex digits, either case) replaced by their characters, in two
// passes, so "%2541" gives "A". Any other "%" stays as it is.
QELFUNDIX_EXPORT std::string URLDecode(std::string_view S);

}  // namespace qel

// Reading text from streams: lines, byte search, reading up to a pattern, numbers written as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qel/base/Qel_streams/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/types.h"

namespace qel {

// One line. The line ends after the byte that meets EOLMode: 0 LF, 1 CR, 2 CR or LF, 3 CR after
// LF, 4 LF after CR, any other mode only at the end of the stream. A line ended so loses its last
// character when that is CR or LF, and then once more; a line ended by the stream keeps every
// byte and sets Eos (so in mode 2 a CR LF pair gives the line and then an empty one).
QELFUNDIX_EXPORT std::string ReadLnStream(TStream* Stream, bool& Eos, int EOLMode);
// Reads up to and including the next byte equal to Value (true), or to the end (false).
QELFUNDIX_EXPORT bool FindInStream(TStream* Stream, Byte Value);
// The text up to and including the first occurrence of Pattern (compared ignoring the case of
// A..Z; the text keeps its own case), with the stream right after it and Code 0. When the pattern
// is not found (or is empty) the stream is read to its end, the result is everything read and
// Code is -1.
QELFUNDIX_EXPORT std::string ReadStreamUntil(TStream* Stream, std::string_view Pattern, int& Code);
// Integer written as text: blanks, CR and LF skipped, an optional sign, decimal digits (32-bit
// wrap, no overflow check). The byte that ends the number is consumed; no digits give 0.
QELFUNDIX_EXPORT Integer ScanStreamDecimal(TStream* Stream);
// Number written as text, by the rules of ScanFloatInString except: DecPChar 1 takes '.', 2 ',',
// 3 either and anything else no separator; TAB, LF and CR are blanks too; an exponent marker or
// its sign not followed by digits is a failure. The byte that ends the number (or fails it) is
// consumed. A failure gives 0; the result is clamped to +-uc_MaxDouble.
QELFUNDIX_EXPORT Double ScanStreamFPNum(TStream* Stream, bool AllowExp, int DecPChar);
// LF bytes from the position to the end; the stream is left at its end.
QELFUNDIX_EXPORT int64_t CountLinesInStream(TStream* Stream);

}  // namespace qel

// Strings and binary numbers on any stream.
#pragma once

#include <string>
#include <string_view>

#include "qel/base/Qel_streams/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/types.h"

namespace qel {

// The bytes of Text, in blocks of 4096; a failing write raises EWriteError.
QELFUNDIX_EXPORT void WriteStringStream(TStream* Stream, std::string_view Text);
// The bytes of Text followed by CR LF.
QELFUNDIX_EXPORT void WriteLnStream(TStream* Stream, std::string_view Text);

// Little-endian binary numbers: Extended and Double 8 bytes, Single and Longint 4.
QELFUNDIX_EXPORT void WriteExtendedToStream(TStream* Stream, Extended Value);
QELFUNDIX_EXPORT void WriteDoubleToStream(TStream* Stream, Double Value);
QELFUNDIX_EXPORT void WriteSingleToStream(TStream* Stream, Single Value);
QELFUNDIX_EXPORT void WriteLongintToStream(TStream* Stream, Integer Value);

// The value at the position. When the stream cannot deliver every byte (or its read raises),
// the missing bytes count as zero and Error is true; nothing is raised.
QELFUNDIX_EXPORT Extended ReadExtendedFromStream(TStream* Stream, bool& Error);
QELFUNDIX_EXPORT Double ReadDoubleFromStream(TStream* Stream, bool& Error);
QELFUNDIX_EXPORT Single ReadSingleFromStream(TStream* Stream, bool& Error);
QELFUNDIX_EXPORT Integer ReadLongintFromStream(TStream* Stream, bool& Error);

// The rest of the stream as UTF-16 little-endian code units (an odd last byte is ignored),
// converted to Windows-1252; characters it cannot hold become '?'.
QELFUNDIX_EXPORT std::string StreamAsString(TStream* Stream);
// The rest of the stream, one character per byte.
QELFUNDIX_EXPORT std::string StreamAsByteString(TStream* Stream);

}  // namespace qel

// Printable text forms of binary data: ASCII85 (with this library's own final group) and
// Base64 (RFC 4648 alphabet, optional lines of 60 characters).
//
// Each routine reads its input from the current position to the end and writes at the output's
// current position; neither stream is rewound. Stream errors pass to the caller.
#pragma once

#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/streams.h"

namespace qel {

// Groups of four bytes as five digits "!".."u", four zero bytes as "z", then the end marker
// "~>" (no opening marker). A final group of n = 1..3 bytes is the n-byte big-endian value
// itself in n + 1 digits (0x41 gives "!b"), not the usual zero-padded form. With LineBreaks a
// CR LF follows every twelfth digit group.
QELFUNDIX_EXPORT void EncodeASCII85(TStream& InStream, TStream& OutStream, bool LineBreaks);
// Decodes up to a "~" or the end, skipping CR and LF. Returns 0, or -1 / -2 when a character
// outside "!".."u" / a "z" inside a group was met (the whole input is decoded all the same).
// A group value beyond 32 bits raises EIntOverflow; the bytes written before it stay.
QELFUNDIX_EXPORT int DecodeASCII85(TStream& InStream, TStream& OutStream);

// Standard Base64 with "=" padding; with LineBreaks every line of 60 characters, the last one
// included, ends in CR LF. Empty input writes nothing.
QELFUNDIX_EXPORT void EncodeBase64(TStream& InStream, TStream& OutStream, bool LineBreaks);
// Decodes blocks of 88 characters (CR and LF skipped anywhere). Returns 0, or -1 at the first
// block holding a character outside the alphabet, a misplaced "=" or a lone last character;
// nothing of that block is written. A last group of two or three characters without padding
// decodes as if it were padded. Padded groups may be followed by further groups.
QELFUNDIX_EXPORT int DecodeBase64(TStream& InStream, TStream& OutStream);

}  // namespace qel

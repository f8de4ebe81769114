// Types the file, directory and registry routines share: the unit's exception class, the kinds
// of text file, and the feedback procedures of copying and scanning.
//
// The file routines take Linux path names ("/" separates directories) and use "/" where a
// Windows program would add "\". The routines that only work on the text of a name (StripPath,
// ParentDir and their kin) accept "\" and "/" alike.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

QEL_EXCEPTION_CLASS(QELFUNDIX_EXPORT, EQELFileSysError, EQELError);

// What the first bytes of a text file tell (CheckTextFileType).
enum TTextfileType : uint8_t {
  tftUnicode_le,
  tftUnicode_be,
  tftUnicode4_le,
  tftUnicode4_be,
  tftRTF,
  tftUTF8,
  tftUnknown
};

// Byte counts are 64-bit, so files of 2 GB and more are reported as they are.
using TFileCopyFeedBack = void (*)(int64_t BytesCopied, int64_t SizeOfFile);
using TTreeCopyFeedBack = void (*)(int64_t BytesCopied, int64_t SizeOfCurrentFile, const std::string& NameOfCurrentFile,
                                   int NrOfFilesCopiedSoFar);
using TScanFilesFeedback = void (*)(const std::string& CurrentDir, int Count);

// Event types for hosts.
using TNumericFeedback = std::function<void(TObject* Sender, double num)>;
using TStringFeedback = std::function<void(TObject* Sender, const std::string& msg)>;

}  // namespace qel

// Looking at directories and files: existence, emptiness, the encoding mark of a text file,
// finding a file in a tree, and reading words from a text file.
#pragma once

#include <string>

#include "qel/base/Qel_filesys/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

// The path exists and is a directory; false for "".
QELFUNDIX_EXPORT bool DirExists(const std::string& Directory);
// The directory holds no entries (true also when it does not exist).
QELFUNDIX_EXPORT bool DirEmpty(const std::string& Directory);
// The byte-order mark (or RTF start) of the first four bytes, missing bytes read as 0: EF BB BF
// tftUTF8, FF FE 00 00 tftUnicode4_le, 00 00 FE FF tftUnicode4_be, FF FE tftUnicode_le, FE FF
// tftUnicode_be, 7B 5C 72 (the characters {, backslash, r) tftRTF, else tftUnknown. A file that cannot be opened raises
// EInOutError.
QELFUNDIX_EXPORT TTextfileType CheckTextFileType(const std::string& Name);
// Looks for the file (its name may hold * and ?) in its directory and then, depth first, in the
// subdirectories (not links, not hidden ones); the directory path followed by the name as found,
// or "" when it is nowhere.
QELFUNDIX_EXPORT std::string FileDetect(const std::string& Name);
// Skips characters up to code 32, then reads characters above code 32 up to the next one of
// code 32 or less (which is consumed) or the end of the file; "" when the file is exhausted.
QELFUNDIX_EXPORT std::string ReadNextWordInTextFile(TextFile& F);

}  // namespace qel

// File scans: listing and counting the files that match a mask, optionally in every
// subdirectory (never through a link to a directory).
#pragma once

#include <string>

#include "qel/base/Qel_filesys/unit.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

class TStringList;

// Appends the full name of every entry other than a directory that matches the mask (wildcards
// * and ? in its file-name part) and, when Recursive, does the same in every subdirectory, depth
// first, names in byte order. On entering a directory FeedBack (when given) receives its path
// and the number of files found so far. Nothing happens without a list.
QELFUNDIX_EXPORT void ScanFilesToStrList(const std::string& Mask, bool Recursive, TStringList* List,
                                         TScanFilesFeedback FeedBack);
// The same walk, counting the files.
QELFUNDIX_EXPORT int CountFiles(const std::string& Mask, bool Recursive, TScanFilesFeedback FeedBack);

}  // namespace qel

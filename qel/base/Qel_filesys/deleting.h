// Deleting files and trees, moving files to the trash, and renaming to upper or lower case.
#pragma once

#include <string>

#include "qel/base/qelfundix_export.h"

namespace qel {

// Deletes every file matching the mask (wildcards * and ? in its file-name part); names
// beginning with ".", directories and read-only files (no write permission at all) stay.
// A relative mask names files below the working directory; a mask without a name part ("dir/")
// deletes nothing. Returns how many files were deleted.
QELFUNDIX_EXPORT int DeleteFiles(const std::string& Mask);
// The same selection (read-only files included), each moved to the user's trash (see
// qel/platform/sys/trash.h). Returns how many were moved.
QELFUNDIX_EXPORT int MoveToRecycleBin(const std::string& Mask);
// Deletes the directory with everything in it, depth first, never following a symbolic link
// (a link is deleted as a link; a link given as Directory is not deleted). Returns an empty
// string on success, else the full name of the first entry that could not be deleted (a
// read-only file cannot), where the deletion stopped. "" deletes nothing; "/" and every name
// that resolves to the root are refused and returned.
QELFUNDIX_EXPORT std::string DelDirTree(const std::string& Directory);
// Renames every entry matching the mask to upper (or lower) case of A to Z and walks into every
// matching directory (not links, not hidden ones) with the same name mask. A rename never
// replaces another entry: one that fails raises EInOutError.
QELFUNDIX_EXPORT void SetAllFilenameCase(const std::string& Mask, bool Upper);

}  // namespace qel

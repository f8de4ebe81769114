// File operations that Windows makes safe by default and Linux does not.
#pragma once

#include <string>

#include "qel/platform/qelrtl_export.h"

namespace qel {

// Renames OldName (relative to the directory handle OldDirFd, or AT_FDCWD) to NewName
// (relative to NewDirFd) and never replaces what NewName already names: renameat2 with
// RENAME_NOREPLACE, and where the file system lacks it, link + unlink for files or a reserved
// empty directory for directories. Returns 0 or the errno value (EEXIST when NewName exists).
QELRTL_EXPORT int RenameNoReplace(int OldDirFd, const std::string& OldName, int NewDirFd, const std::string& NewName);

}  // namespace qel

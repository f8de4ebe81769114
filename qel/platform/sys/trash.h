// The recycle bin on Linux: the user's desktop trash (the freedesktop.org layout),
// $XDG_DATA_HOME/Trash (by default ~/.local/share/Trash), with its files/ and info/ folders.
#pragma once

#include <string>

#include "qel/platform/qelrtl_export.h"

namespace qel {

// The user's trash folder; empty when neither XDG_DATA_HOME nor a home directory is known.
QELRTL_EXPORT std::string TrashDirectory();

// Moves the entry Name of the directory handle DirFd (or AT_FDCWD) into the trash and records
// FullPath, its absolute name, in the entry's info file. Nothing is copied: an entry on another
// file system than the trash is refused with EXDEV. Returns 0 or the errno value.
QELRTL_EXPORT int MoveToTrash(int DirFd, const std::string& Name, const std::string& FullPath);

}  // namespace qel

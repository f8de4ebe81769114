// File operations that Windows makes safe by default and Linux does not.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "qel/platform/qelrtl_export.h"

namespace qel {

// Renames OldName (relative to the directory handle OldDirFd, or AT_FDCWD) to NewName
// (relative to NewDirFd) and never replaces what NewName already names: renameat2 with
// RENAME_NOREPLACE, and where the file system lacks it, link + unlink for files or a reserved
// empty directory for directories. Returns 0 or the errno value (EEXIST when NewName exists).
QELRTL_EXPORT int RenameNoReplace(int OldDirFd, const std::string& OldName, int NewDirFd, const std::string& NewName);

// Writes all Count bytes to the file descriptor, going on after partial writes and EINTR;
// false when a write fails (errno tells why).
QELRTL_EXPORT bool WriteAllToFd(int Fd, const void* Data, size_t Count);

// Creates the directory and its missing parents with Mode (less the umask); true when it is a
// directory afterwards.
QELRTL_EXPORT bool ForceDirectories(const std::string& Path, mode_t Mode);

// The user's home directory ($HOME when absolute, else the password database); empty when
// unknown.
QELRTL_EXPORT std::string UserHomeDirectory();
// A per-user base directory as the desktops define it: the variable when it holds an
// absolute path (a relative one is to be ignored), else the home directory followed by Fallback
// (".config", ".local/share"); empty when neither is known.
QELRTL_EXPORT std::string XdgDirectory(const char* Variable, const char* Fallback);

}  // namespace qel

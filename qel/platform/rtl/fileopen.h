// Opening the files that readers take by name from outside.
#pragma once

#include <string>

#include "qel/platform/qelrtl_export.h"

namespace qel {

// Opens an existing regular file for reading. Anything else is refused without waiting: a FIFO
// would block the open until a writer comes and a device may never end. The name is checked
// before it is opened, and opened without blocking and without becoming a controlling
// terminal, then checked again on the descriptor (it may have been replaced in between).
// Returns the descriptor (close-on-exec, reads blocking as usual), or -1 with errno: the
// system's error, EISDIR for a directory, ENXIO for any other entry that is no regular file
// (Linux's answer to opening a socket).
QELRTL_EXPORT int OpenRegularFileToRead(const std::string& FileName);

}  // namespace qel

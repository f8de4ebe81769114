// Readers given a FIFO by name: one that opens it blocking waits for a writer for ever, so each
// check runs in a child process, which is killed when it takes too long.
#pragma once

#include <sys/stat.h>

#include <string>

#include "tests/support/child.h"

namespace qeltest {

// Makes a FIFO named Path; false when that fails.
inline bool MakeFifo(const std::string& Path) { return ::mkfifo(Path.c_str(), 0600) == 0; }

}  // namespace qeltest

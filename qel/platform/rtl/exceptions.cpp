/*
 * Maps system errors to run-time error codes and codes to message texts, which RaiseInOutError
 * puts into an EInOutError together with the code.
 */
#include "qel/platform/rtl/exceptions.h"

#include <cerrno>

namespace qel {

std::string InOutErrorText(int Code) {
  switch (Code) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 102: return "File not assigned";
    case 103: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    case 106: return "Invalid numeric format";
    default: return "I/O error " + std::to_string(Code);
  }
}

void RaiseInOutError(int Code) { throw EInOutError(InOutErrorText(Code), Code); }

// Call this only after a failure: 0 also falls to the default and gives 5. A used-up disk quota
// counts as a full disk.
int InOutCodeOfErrno(int Err) {
  switch (Err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case ENOSPC:
    case EDQUOT: return 101;
    default: return 5;  // EACCES, EPERM, EISDIR, EROFS, ETXTBSY, ...
  }
}

}  // namespace qel

// Copying single files and whole directory trees with progress feedback and an abort switch.
//
// Only one copy should run at a time: the abort switch is shared by the process. It may be set
// from any thread (or from a feedback procedure) and is polled after every block.
#pragma once

#include <string>

#include "qel/base/Qel_filesys/unit.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

// Result of FileCopyFeedBk and CopyFileTree when the copy was aborted before its end.
inline constexpr int kFileCopyAborted = -5;

// Asks the running copy to stop after its current block.
QELFUNDIX_EXPORT void AbortAnyFileCopying();

// Copies Source to Target (into it, under the source's name, when Target is a directory) in
// blocks of 8192 bytes, calling FeedBack (when given) with the size first, before every block
// written and once at the end. The target takes the source's modification time and, with
// CopyAttributes, its permissions, made writable for the owner and never set-user or set-group
// ID. Results: 0 done (also when Source and Target are the same file, which stays untouched);
// -1 the source cannot be opened or is no regular file (an existing target is left alone); -2 the target cannot be
// created (also when it is a symbolic link, which is never followed, or no regular file);
// -3 a write failed; -4 a read failed; kFileCopyAborted when aborted (the partial target keeps
// its own time). A source that does not exist raises EInOutError.
QELFUNDIX_EXPORT int FileCopyFeedBk(const std::string& Source, const std::string& Target, bool CopyAttributes,
                                    TFileCopyFeedBack FeedBack);

// Copies the files and subdirectories of SourceDir into TargetDir, creating what is missing.
// Symbolic links to directories, fifos, sockets and devices are not copied; a failing file does
// not stop the walk and is not reported. FeedBack gets the byte counts of each file as it is
// copied, its target name and the number of files begun, and once more after each file.
// Results: 0 done (also when both names are equal ignoring the case of A to Z, which copies
// nothing); -1 refused: the source is no directory, the target lies inside the source tree, or
// the target cannot be created; kFileCopyAborted when aborted.
QELFUNDIX_EXPORT int CopyFileTree(const std::string& SourceDir, const std::string& TargetDir, bool CopyAttributes,
                                  TTreeCopyFeedBack FeedBack);

// Copies the text of Source to a new file Target, adding a line feed after every carriage
// return that has none (a carriage return at the end too). Target may be Source itself.
// Failures raise EInOutError.
QELFUNDIX_EXPORT void EnsureCRLFInFile(const std::string& Source, const std::string& Target);

}  // namespace qel

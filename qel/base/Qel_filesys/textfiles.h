// Whole text files line by line: appending, clearing, filtered copies, marked text, the last
// lines, line counts, searching, file-name extensions and the program of an extension.
//
// Files are read and written through TextFile: lines are written with CR LF, and CR LF, LF and a
// lone CR all end a line when reading. Failures the routines do not report otherwise raise
// EInOutError.
#pragma once

#include <string>

#include "qel/base/Qel_filesys/unit.h"
#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/stringlist.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

// Appends the line (every line of the list) to the file; a file that does not exist is created.
// An existing file is only ever appended to: when it cannot be opened for appending, the error
// is raised and the file stays as it was.
QELFUNDIX_EXPORT void AppendToTextFile(const std::string& FName, const std::string& Line);
QELFUNDIX_EXPORT void AppendToTextFile(const std::string& FName, const TStringList& Lines);
// Creates or overwrites the file with one empty line (CR LF).
QELFUNDIX_EXPORT void ClearTextFile(const std::string& FName);
// Copies the source to a new target, leaving out the lines (counted from 1) listed in
// LinesToDrop. 0 done; -1 the source cannot be opened; -2 the target cannot be created (also
// when it is the source itself) or a read or write fails. Raises nothing.
QELFUNDIX_EXPORT int FilterCopyTextFile(const std::string& SourceName, const std::string& TargetName,
                                        const TIntArray& LinesToDrop);
// The text after StartMark up to EndMark (marks compared ignoring the case of A to Z), each line
// used followed by CR LF. An empty StartMark starts before the first line; an empty EndMark, or
// one that never comes, runs to the end of the file. "" for a file that does not exist.
QELFUNDIX_EXPORT std::string ReadStringFromTextFile(const std::string& FName, const std::string& StartMark,
                                                    const std::string& EndMark);
// The last N lines, oldest first, always N entries (empty ones in front when the file is
// shorter; none for N below 1); NrOfLines gets the number of lines of the whole file. The
// TextFile form needs an assigned file, reads it from its start and leaves it open for reading
// from its start again.
QELFUNDIX_EXPORT TStrArray ReadLastNLinesOfTextFile(TextFile& F, int N, int& NrOfLines);
QELFUNDIX_EXPORT TStrArray ReadLastNLinesOfTextFile(const std::string& FName, int N, int& NrOfLines);
// Number of lines; after every 1000th line FeedBack (when given) gets (nullptr, lines so far,
// 0). The TextFile form needs an assigned file and leaves it open for reading from its start.
QELFUNDIX_EXPORT int CountLinesInTextFile(TextFile& F, TFeedbackProc FeedBack);
QELFUNDIX_EXPORT int CountLinesInTextFile(const std::string& FName, TFeedbackProc FeedBack);
// Position (from 1, over the lines joined without their line ends) of the first occurrence of
// Str that starts within the first MaxChars characters; 0 when there is none. An occurrence
// across a line end is not seen. IgnoreCase folds A to Z.
QELFUNDIX_EXPORT int DetectStringInFile(const std::string& FName, const std::string& Str, bool IgnoreCase,
                                        int MaxChars);
// Position (from 1) of Str in the first line holding it, and that line; 0 and "" when none
// does. IgnoreCase folds the letters of Windows-1252.
QELFUNDIX_EXPORT int FindFirstMatchInTextFile(const std::string& FName, const std::string& Str, bool IgnoreCase,
                                              std::string& Line);
// The name with Insertion in front of the first "." of its name part (at its end without one).
QELFUNDIX_EXPORT std::string InsertBeforeFileExt(const std::string& Insertion, const std::string& FName);
// The name unchanged when DefaultExt is empty or the name part has an extension; else the name
// followed by DefaultExt, with a "." in front unless DefaultExt begins with one.
QELFUNDIX_EXPORT std::string EnsureDefaultFileExt(const std::string& FName, const std::string& DefaultExt);
// The command that opens files of the extension (given without its dot), from the file classes
// of the registry's HKEY_CLASSES_ROOT: the default value of ".ext\shell\open\command", else of
// "<class>\shell\open\command" for the class named by ".ext", else that class name; "" when
// nothing is registered. The command is only returned, never run.
QELFUNDIX_EXPORT std::string GetProgAssoc(const std::string& Ext);

}  // namespace qel

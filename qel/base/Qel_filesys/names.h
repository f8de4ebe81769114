// Routines on the text of file names and paths. "\" and "/" both separate directories; a drive
// colon ends the drive part.
#pragma once

#include <string>

#include "qel/base/qelfundix_export.h"

namespace qel {

// The name without its last "." and what follows it in the file-name part.
QELFUNDIX_EXPORT std::string StripExtension(const std::string& Name);
// The file-name part: everything after the last separator or drive colon.
QELFUNDIX_EXPORT std::string StripPath(const std::string& Name);
// Drops one trailing separator, then cuts after the last separator (which stays); empty when
// there is none.
QELFUNDIX_EXPORT std::string ParentDir(const std::string& Path);
// A drive root such as "C:\" (or "C:/"), or the Linux root "/"; blanks around are ignored.
QELFUNDIX_EXPORT bool IsRootDir(const std::string& Path);
// When the shorter path begins the longer one (ignoring the case of A to Z), the rest of the
// longer one; else empty (also for paths of equal length).
QELFUNDIX_EXPORT std::string PathDiff(const std::string& Path1, const std::string& Path2);
// Replaces directory names after the first separator by ".." until the path is shorter than
// MaxLen or no directory is left: C:\dir1\dir2\file.txt with 15 gives C:\..\..\file.txt.
QELFUNDIX_EXPORT std::string AbridgeFilePath(const std::string& Path, int MaxLen);
// Drive number of a path "X:..." (A or a is 0, Z 25, 0 for a non-letter), -1 for other paths.
QELFUNDIX_EXPORT int ExtractDrive(const std::string& Path);
// Only letters, digits and ! # $ % & ' ( ) - . : \ ^ _ ` { } ~ @.
QELFUNDIX_EXPORT bool IsFN83CompliantPath(const std::string& Path);
// IsFN83CompliantPath, and cut at each first "\" (else ".", else the end) no piece with its
// delimiter is longer than 9 characters.
QELFUNDIX_EXPORT bool IsDOS83Path(const std::string& Path);
// False for "." and "..", and for names holding / < > ? \ | * or a colon.
QELFUNDIX_EXPORT bool IsValidFileName(const std::string& Name);
// Every * / : < > ? \ | replaced by C; a result "." becomes C, ".." becomes C twice.
QELFUNDIX_EXPORT std::string ReplaceInvalidFileNameChars(const std::string& Name, char C);
// The absolute form of the path with every existing component named as its directory lists
// it; from the first component that does not exist on, the path stays as written.
QELFUNDIX_EXPORT std::string DOSToWinPath(const std::string& Path);

}  // namespace qel

#include "qel/base/Qel_filesys/ascheader.h"

#include <string_view>

#include "qel/base/Qel_streams/textscan.h"
#include "qel/base/Qel_stringl/strings.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

namespace {

// Line 4, in capitals with blanks stripped at both ends: three words TRUE or FALSE, each
// followed by any number of blanks (or none), then an optional fourth word TRUE.
int ReadFlags(std::string Line, bool& RowAttributes, bool& ColumnNames, bool& RowNames, bool& NominalVars) {
  bool* const first[3] = {&RowAttributes, &ColumnNames, &RowNames};
  for (bool* flag : first) {
    const std::string_view s(Line);
    if (s.starts_with("TRUE")) {
      *flag = true;
      Line = StripLTBlanks(s.substr(4));
    } else if (s.starts_with("FALSE")) {
      *flag = false;
      Line = StripLTBlanks(s.substr(5));
    } else {
      return -3;
    }
  }
  NominalVars = std::string_view(Line).starts_with("TRUE");
  return 0;
}

// A number in the manner of the text reader, then the rest of its line; false when the token
// is no integer.
bool ReadNumberLine(TextFile& F, int& Value) {
  try {
    F.Read(Value);
  } catch (const EInOutError& e) {
    if (e.ErrorCode != 106) throw;
    return false;
  }
  F.ReadLn();
  return true;
}

// After ScanStreamDecimal: drops what is left of the number's line. When the byte that ended
// the number was the line feed itself, the line is already done (else a file with bare LF line
// ends would lose its next line here).
void SkipRestOfLine(TStream* Stream) {
  const int64_t pos = Stream->Position();
  if (pos > 0 && Stream->Seek(pos - 1, soBeginning) == pos - 1) {
    Byte last = 0;
    const bool atLineEnd = Stream->Read(&last, 1) == 1 && last == '\n';
    Stream->Seek(pos, soBeginning);
    if (atLineEnd) return;
  }
  bool eos = false;
  ReadLnStream(Stream, eos, 0);
}

}  // namespace

int ReadHeaderOfASC(const std::string& FName, std::string& Comment, int& NrOfColumns, int& NrOfRows,
                    bool& RowAttributes, bool& ColumnNames, bool& RowNames, bool& NominalVars) {
  TextFile f(FName);
  f.Reset();
  f.ReadLn(Comment);
  const int commentCode = Comment.find('\n') != std::string::npos ? -4 : 0;
  if (!ReadNumberLine(f, NrOfColumns) || NrOfColumns <= 0) return -1;
  if (commentCode != 0) return commentCode;
  if (!ReadNumberLine(f, NrOfRows) || NrOfRows <= 0) return -2;
  RowAttributes = ColumnNames = RowNames = NominalVars = false;
  std::string line;
  f.ReadLn(line);
  for (char& c : line)
    if (c == '\t') c = ' ';
  return ReadFlags(StripLTBlanks(UpperCase(line)), RowAttributes, ColumnNames, RowNames, NominalVars);
}

int ReadHeaderOfASC(TStream* Stream, std::string& Comment, int& NrOfColumns, int& NrOfRows, bool& RowAttributes,
                    bool& ColumnNames, bool& RowNames, bool& NominalVars) {
  bool eos = false;
  Comment = ReadLnStream(Stream, eos, 0);
  const int commentCode = Comment.find('\n') != std::string::npos ? -4 : 0;
  NrOfColumns = ScanStreamDecimal(Stream);
  SkipRestOfLine(Stream);
  if (NrOfColumns <= 0) return -1;
  if (commentCode != 0) return commentCode;
  NrOfRows = ScanStreamDecimal(Stream);
  SkipRestOfLine(Stream);
  if (NrOfRows <= 0) return -2;
  RowAttributes = ColumnNames = RowNames = NominalVars = false;
  const std::string line = ReadLnStream(Stream, eos, 0);
  return ReadFlags(StripLTBlanks(UpperCase(line)), RowAttributes, ColumnNames, RowNames, NominalVars);
}

}  // namespace qel

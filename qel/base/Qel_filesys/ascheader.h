// The header of the ASC table text format: four lines in front of every ASC file of the
// libraries, whose readers all start here.
//
//   1  comment: one line of free text
//   2  number of columns (> 0), then anything (the writers put a tab and ";nr. of columns")
//   3  number of rows (> 0), then anything (";nr. of rows")
//   4  up to four flags TRUE or FALSE: row attributes, column names, row names, nominal
//      variables; a missing fourth flag counts as FALSE
//   5… the table's data
#pragma once

#include <string>

#include "qel/base/Qel_filesys/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/streams.h"

namespace qel {

// Reads the header of the file FName. Result: 0 valid; -1 the number of columns is unreadable
// or not above 0; -2 the same for the rows; -3 one of the first three flags is neither TRUE nor
// FALSE (case ignored); -4 the comment holds a line feed. The reading stops at the first fault;
// what was read before it stays in the parameters (the flags are all set FALSE once both numbers
// are valid). The numbers are read as the text reader reads integers, so each must be followed
// by a blank, a tab or the line end; tabs or blanks separate the flag words, or nothing at all.
// A file that cannot be opened raises EInOutError.
QELFUNDIX_EXPORT int ReadHeaderOfASC(const std::string& FName, std::string& Comment, int& NrOfColumns, int& NrOfRows,
                                     bool& RowAttributes, bool& ColumnNames, bool& RowNames, bool& NominalVars);

// The same header from the stream's position, which is left after the last line read (after
// line 2 when the columns are refused, after line 3 when the rows are). Differences on purpose:
// lines end at a line feed (a CR before it is dropped); a number ends at its first non-digit,
// so a remark may follow it directly, and text that is no number reads as 0 (-1 or -2); only
// blanks separate the flag words (a tab gives -3). Raises nothing of its own.
QELFUNDIX_EXPORT int ReadHeaderOfASC(TStream* Stream, std::string& Comment, int& NrOfColumns, int& NrOfRows,
                                     bool& RowAttributes, bool& ColumnNames, bool& RowNames, bool& NominalVars);

}  // namespace qel

// Whole text files read line by line (marked text, the last lines, line counts, searches, the
// type probe, words, the line-end repair, filtered copies) and the string list's loaders. The
// first byte picks a few parameters; the rest is the file. Checks: the counts agree with each
// other, a list written reads back the same, the repaired file has no lone CR.
#include <fstream>
#include <iterator>

#include "qel/base/Qel_filesys.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/stringlist.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/fuzz/fuzz.h"

namespace {

std::string TextFileBytes(const std::string& FileName) {
  std::ifstream f(FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const uint8_t opts = Data[0];
  const std::string content(reinterpret_cast<const char*>(Data + 1), Size - 1);
  const std::string fn = qelfuzz::PutFile("text.txt", content);
  const bool ignoreCase = (opts & 1) != 0;
  const int n = (opts >> 1) & 7;

  (void)qel::ReadStringFromTextFile(fn, (opts & 16) != 0 ? "<a>" : "", (opts & 32) != 0 ? "</A>" : "");
  int lines = 0;
  const qel::TStrArray last = qel::ReadLastNLinesOfTextFile(fn, n, lines);
  qelfuzz::Check(last.size() == static_cast<size_t>(n), "not N last lines");
  qelfuzz::Check(qel::CountLinesInTextFile(fn, nullptr) == lines, "two line counts of one file differ");
  const int at = qel::DetectStringInFile(fn, "ab", ignoreCase, 1 + n * 100);
  qelfuzz::Check(at >= 0 && at <= 1 + n * 100, "a match outside the characters searched");
  std::string line;
  const int pos = qel::FindFirstMatchInTextFile(fn, "\xe9t", ignoreCase, line);
  qelfuzz::Check(pos == 0 || (pos >= 1 && static_cast<size_t>(pos) + 1 <= line.size()), "a match outside its line");
  (void)qel::CheckTextFileType(fn);
  {
    qel::TextFile f(fn);
    f.Reset();
    for (size_t k = 0; k <= content.size() && !qel::ReadNextWordInTextFile(f).empty(); ++k) {
    }
  }

  const std::string crlf = qelfuzz::ScratchDir::File("text-crlf.txt");
  qel::EnsureCRLFInFile(fn, crlf);
  const std::string repaired = TextFileBytes(crlf);
  for (size_t i = 0; i < repaired.size(); ++i)
    if (repaired[i] == '\r') qelfuzz::Check(i + 1 < repaired.size() && repaired[i + 1] == '\n', "a lone CR is left");
  qelfuzz::Check(qel::FilterCopyTextFile(fn, qelfuzz::ScratchDir::File("text-filtered.txt"), {1, n, n + 2}) == 0,
                 "a filtered copy failed");

  qel::TStringList a, b;
  qel::TStringStream s(content);
  a.LoadFromStream(&s);
  qel::TStringStream written;
  a.SaveToStream(&written);
  written.SetPosition(0);
  b.LoadFromStream(&written);
  qelfuzz::Check(a.Text() == b.Text(), "a written string list reads back different");
  b.LoadFromFile(fn);
  qelfuzz::Check(a.Text() == b.Text(), "a string list reads a file differently from a stream");
  return 0;
}

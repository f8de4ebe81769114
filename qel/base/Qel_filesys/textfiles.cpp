/*
 * Reads, searches, copies and extends text files line by line through TextFile, and derives file
 * names and program associations. Routines that take a file name mostly open, use and close their
 * own TextFile. Those that take a TextFile rewind it before and after reading, so the caller gets
 * it back at its start; their counterparts for names delegate to them. Counting uses 64 bits and
 * is cut to the int range on return.
 */
#include "qel/base/Qel_filesys/textfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include "qel/base/Qel_filesys/internal/fsutil.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/sys/registry.h"

namespace qel {

using namespace filesys_internal;

namespace {

int SaturatedInt(int64_t N) { return static_cast<int>(std::min<int64_t>(N, std::numeric_limits<int>::max())); }

// Opens F at the end of FName. Only a file that does not exist is created, and without
// truncation, so a file that exists but refuses appending keeps its content and the error is
// raised.
void OpenForAppending(TextFile& F, const std::string& FName) {
  F.AssignFile(FName);
  try {
    F.Append();
    return;
  } catch (const EInOutError& e) {
    // Code 2 means that the file was not found; with any other error the file may exist, so it is
    // passed on instead of trying to create one.
    if (e.ErrorCode != 2) throw;
  }
  int fd = -1;
  do {
    fd = ::open(FName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  // With O_CREAT, ENOENT points to the path rather than the file itself, so it is reported as code
  // 3, path not found.
  if (fd < 0) RaiseInOutError(errno == ENOENT ? 3 : InOutCodeOfErrno(errno));
  ::close(fd);
  // The descriptor above served just to create the file; now that it exists, the TextFile can be
  // opened for appending in the normal way.
  F.Append();
}

// One registry value read as text; "" when missing or of another type.
std::string DefaultValueOf(TRegistry& Reg, const std::string& Key) {
  // The leading backslash makes the key relative to the root, so it does not matter which key an
  // earlier call left open in Reg. The empty value name below reads the key's default value.
  if (!Reg.OpenKeyReadOnly("\\" + Key)) return {};
  try {
    return Reg.ReadString("");
  } catch (const ERegistryException&) {
    return {};
  }
}

}  // namespace

void AppendToTextFile(const std::string& FName, const std::string& Line) {
  TextFile f;
  OpenForAppending(f, FName);
  f.WriteLn(Line);
  f.CloseFile();
}

void AppendToTextFile(const std::string& FName, const TStringList& Lines) {
  TextFile f;
  OpenForAppending(f, FName);
  for (int i = 0; i < Lines.Count(); ++i) f.WriteLn(Lines.Strings(i));
  f.CloseFile();
}

void ClearTextFile(const std::string& FName) {
  TextFile f(FName);
  f.Rewrite();
  // The file does not end up with zero bytes: one empty line is written.
  f.WriteLn();
  f.CloseFile();
}

int FilterCopyTextFile(const std::string& SourceName, const std::string& TargetName, const TIntArray& LinesToDrop) {
  TextFile src(SourceName);
  try {
    src.Reset();
  } catch (const EInOutError&) {
    return -1;
  }
  // Creating the target would empty the source before a line of it was read.
  struct stat a {
  }, b{};
  // Comparing what stat reports, not the names, also catches a source reached through a link or
  // another spelling. A target that does not exist yet fails the second stat and passes.
  if (::stat(SourceName.c_str(), &a) == 0 && ::stat(TargetName.c_str(), &b) == 0 && SameFile(a, b)) return -2;
  TIntArray drop(LinesToDrop);
  std::sort(drop.begin(), drop.end());
  TextFile dst(TargetName);
  try {
    dst.Rewrite();
    std::string line;
    int64_t n = 0;
    while (!src.Eof()) {
      src.ReadLn(line);
      ++n;
      if (!std::binary_search(drop.begin(), drop.end(), n, [](int64_t x, int64_t y) { return x < y; }))
        dst.WriteLn(line);
    }
    // Closing stays inside the try block so that an error raised at this point also returns -2
    // instead of reporting a finished copy.
    dst.CloseFile();
  } catch (const EInOutError&) {
    return -2;
  }
  try {
    src.CloseFile();
  } catch (const EInOutError&) {
    return -1;
  }
  return 0;
}

std::string ReadStringFromTextFile(const std::string& FName, const std::string& StartMark, const std::string& EndMark) {
  struct stat st {};
  if (::stat(FName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return {};
  TextFile f(FName);
  f.Reset();
  const std::string start = LowerCase(StartMark);
  const std::string end = LowerCase(EndMark);
  bool started = start.empty();
  bool finished = false;
  std::string result, line;
  while (!finished && !f.Eof()) {
    f.ReadLn(line);
    if (!started) {
      const size_t p = LowerCase(line).find(start);
      if (p == std::string::npos) continue;
      // The position was found in the lower-case copy but is applied to the original, so LowerCase
      // must keep every byte in its place.
      line.erase(0, p + start.size());
      started = true;
    }
    // The line with the start mark is searched as well, after the cut: with the marks "<a>" and
    // "</a>", "x<A>hi</A>y" shrinks to "hi</A>y" and then to "hi". Without an end mark in the
    // file, the text runs to the end.
    if (!end.empty()) {
      const size_t p = LowerCase(line).find(end);
      if (p != std::string::npos) {
        line.resize(p);
        finished = true;
      }
    }
    result += line;
    result += "\r\n";
  }
  return result;
}

TStrArray ReadLastNLinesOfTextFile(TextFile& F, int N, int& NrOfLines) {
  F.Reset();
  const size_t n = N > 0 ? static_cast<size_t>(N) : 0;
  // The last n lines, in a ring that starts at count % n once it is full.
  TStrArray ring;
  std::string line;
  int64_t count = 0;
  while (!F.Eof()) {
    F.ReadLn(line);
    if (n > 0) {
      if (ring.size() < n) {
        ring.push_back(line);
      } else {
        ring[static_cast<size_t>(count % static_cast<int64_t>(n))].swap(line);
      }
    }
    ++count;
  }
  F.Reset();
  NrOfLines = SaturatedInt(count);
  // The result has n entries even for a shorter file: two lines with n = 4 give two empty strings
  // followed by the lines.
  TStrArray result(n);
  if (ring.size() < n) {
    std::move(ring.begin(), ring.end(), result.end() - static_cast<std::ptrdiff_t>(ring.size()));
  } else {
    for (size_t i = 0; i < n; ++i)
      result[i] = std::move(ring[static_cast<size_t>((count + static_cast<int64_t>(i)) % static_cast<int64_t>(n))]);
  }
  return result;
}

TStrArray ReadLastNLinesOfTextFile(const std::string& FName, int N, int& NrOfLines) {
  TextFile f(FName);
  TStrArray result = ReadLastNLinesOfTextFile(f, N, NrOfLines);
  f.CloseFile();
  return result;
}

int CountLinesInTextFile(TextFile& F, TFeedbackProc FeedBack) {
  F.Reset();
  int64_t count = 0;
  while (!F.Eof()) {
    F.ReadLn();
    ++count;
    // Called once per 1000 lines, so a file of 999 lines gives no feedback.
    if (count % 1000 == 0 && FeedBack != nullptr) FeedBack(nullptr, static_cast<double>(count), 0);
  }
  F.Reset();
  return SaturatedInt(count);
}

int CountLinesInTextFile(const std::string& FName, TFeedbackProc FeedBack) {
  TextFile f(FName);
  const int count = CountLinesInTextFile(f, FeedBack);
  f.CloseFile();
  return count;
}

int DetectStringInFile(const std::string& FName, const std::string& Str, bool IgnoreCase, int MaxChars) {
  TextFile f(FName);
  f.Reset();
  const std::string s = IgnoreCase ? LowerCase(Str) : Str;
  int64_t count = 0;
  bool found = false;
  std::string line;
  while (!f.Eof() && count < MaxChars) {
    f.ReadLn(line);
    // Each line is searched on its own, so a string that spans a line end is not found. An empty
    // Str never matches.
    const size_t p = s.empty() ? std::string::npos : (IgnoreCase ? LowerCase(line) : line).find(s);
    if (p == std::string::npos) {
      count += static_cast<int64_t>(line.size());
    } else {
      // The result is a 1-based position over the line texts without their line ends: "ef" in the
      // lines "abc" and "defg" gives 3 + 1 + 1 = 5. With MaxChars = 4 that start lies too far on
      // and the result is 0.
      count += static_cast<int64_t>(p) + 1;
      found = count <= MaxChars;
      break;
    }
  }
  f.CloseFile();
  return found ? static_cast<int>(count) : 0;
}

int FindFirstMatchInTextFile(const std::string& FName, const std::string& Str, bool IgnoreCase, std::string& Line) {
  TextFile f(FName);
  f.Reset();
  const std::string s = IgnoreCase ? AnsiLowerCase(Str) : Str;
  int result = 0;
  Line.clear();
  std::string line;
  while (!s.empty() && !f.Eof()) {
    f.ReadLn(line);
    const size_t p = (IgnoreCase ? AnsiLowerCase(line) : line).find(s);
    if (p != std::string::npos) {
      // This is the 1-based column within the matching line, not a line number; 0 is left for no
      // match.
      result = SaturatedInt(static_cast<int64_t>(p) + 1);
      Line = std::move(line);
      break;
    }
  }
  f.CloseFile();
  return result;
}

std::string InsertBeforeFileExt(const std::string& Insertion, const std::string& FName) {
  // Takes the first dot of the file-name part, unlike StripExtension, which cuts at the last: "_1"
  // put into "a/b.tar.gz" gives "a/b_1.tar.gz". Dots in directory names do not count.
  const size_t dot = FName.find('.', NamePartStart(FName));
  std::string r = FName;
  r.insert(dot == std::string::npos ? r.size() : dot, Insertion);
  return r;
}

std::string EnsureDefaultFileExt(const std::string& FName, const std::string& DefaultExt) {
  if (DefaultExt.empty() || FName.find('.', NamePartStart(FName)) != std::string::npos) return FName;
  // Both "txt" and ".txt" work as the default, since the dot is added just when it is absent.
  return FName + (DefaultExt[0] == '.' ? "" : ".") + DefaultExt;
}

std::string GetProgAssoc(const std::string& Ext) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  const std::string key = "." + Ext;
  // A command stored directly under the extension wins. Otherwise the extension's default value
  // names a class whose command is looked up, and if that key does not exist, the class name
  // itself is returned.
  if (reg.KeyExists("\\" + key + "\\shell\\open\\command")) return DefaultValueOf(reg, key + "\\shell\\open\\command");
  if (!reg.KeyExists("\\" + key)) return {};
  const std::string cls = DefaultValueOf(reg, key);
  if (cls.empty()) return {};
  if (reg.KeyExists("\\" + cls + "\\shell\\open\\command")) return DefaultValueOf(reg, cls + "\\shell\\open\\command");
  return cls;
}

}  // namespace qel

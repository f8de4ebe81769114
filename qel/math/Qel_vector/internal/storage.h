// The stream, plain text and ASC forms of both vector classes, as templates over the vector
// class; the element codec (binary and text) is the only part that differs between them.
//
// Every size or position read from a file is checked before memory is sized by it: a reader
// resizes only when the file holds the elements it announces, and no loop over positions runs
// past the end of its file.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qel/base/Qel_filesys/ascheader.h"
#include "qel/base/Qel_filesys/probing.h"
#include "qel/base/Qel_streams/streamio.h"
#include "qel/base/Qel_stringl/strings.h"
#include "qel/base/Qel_stringl/unit.h"
#include "qel/math/Qel_vector/fingerprint.h"
#include "qel/math/Qel_vector/internal/core.h"
#include "qel/math/internal/ascnames.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/textfile.h"

namespace qel::vector_internal {

// Binary codec: doubles (the positions too) or 32-bit integers, little-endian.
template <class T>
struct BinaryCodec;
template <>
struct BinaryCodec<double> {
  static constexpr size_t Size = 8;
  static void Put(uint8_t* p, double x) {
    const uint64_t u = std::bit_cast<uint64_t>(x);
    for (size_t j = 0; j < 8; ++j) p[j] = static_cast<uint8_t>(u >> (8 * j));
  }
  static void PutPos(uint8_t* p, int Pos) { Put(p, static_cast<double>(Pos)); }
  static double Read(TStream* s, bool& Error) { return ReadExtendedFromStream(s, Error); }
  static int ReadPos(TStream* s, bool& Error) { return RoundInt(ReadExtendedFromStream(s, Error)); }
};
template <>
struct BinaryCodec<int32_t> {
  static constexpr size_t Size = 4;
  static void Put(uint8_t* p, int32_t x) {
    const auto u = static_cast<uint32_t>(x);
    for (size_t j = 0; j < 4; ++j) p[j] = static_cast<uint8_t>(u >> (8 * j));
  }
  static void PutPos(uint8_t* p, int Pos) { Put(p, Pos); }
  static int32_t Read(TStream* s, bool& Error) { return ReadLongintFromStream(s, Error); }
  static int ReadPos(TStream* s, bool& Error) { return ReadLongintFromStream(s, Error); }
};

// A number read from text as the element type (integers rounded half to even).
inline double FromText(double x, double*) { return x; }
inline int32_t FromText(double x, int32_t*) { return RoundInt(x); }
template <class T>
T FromText(double x) {
  return FromText(x, static_cast<T*>(nullptr));
}

// Positions below lo that a file may leave unfilled when a reader sizes the vector to hi: a
// store of a few elements at the end of a huge vector must not make a tiny file allocate
// gigabytes. Beyond it the reader keeps the size (and reads only if the vector is large enough).
inline constexpr int64_t kMaxUnbackedPositions = int64_t{1} << 24;

// Whether a store of the positions lo..hi is backed by at least Avail items (bytes or tokens
// of the file): the only case in which a reader takes its size from the file. A reversed range
// (no writer stores one with a meaning for the size) backs nothing.
inline bool RangeBacked(int lo, int hi, int64_t Avail) {
  return lo <= hi && static_cast<int64_t>(hi) - lo + 1 <= Avail &&
         static_cast<int64_t>(lo) - 1 <= kMaxUnbackedPositions;
}

// Size of the file (what stat reports), -1 when it cannot be asked.
inline int64_t FileBytes(const std::string& FileName) {
  struct stat st {};
  if (::stat(FileName.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

inline bool IsExistingFile(const std::string& FileName) {
  struct stat st {};
  return ::stat(FileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Binary streams

template <class V>
void SaveToStream(const V& v, TStream* s, int LowElem, int HighElem) {
  using T = ElemOf<V>;
  using C = BinaryCodec<T>;
  v.MakeValidElemRange(LowElem, HighElem);
  const auto& e = Access::Vec(v);
  // Written in blocks, so a large range costs few stream calls.
  constexpr size_t kBlock = 8192;
  std::vector<uint8_t> buf(kBlock * C::Size);
  C::PutPos(buf.data(), LowElem);
  C::PutPos(buf.data() + C::Size, HighElem);
  s->WriteBuffer(buf.data(), static_cast<int64_t>(2 * C::Size));
  size_t i = static_cast<size_t>(LowElem - 1);
  const size_t end = static_cast<size_t>(HighElem);
  while (i < end) {
    const size_t n = std::min(kBlock, end - i);
    for (size_t k = 0; k < n; ++k) C::Put(buf.data() + k * C::Size, e[i + k]);
    s->WriteBuffer(buf.data(), static_cast<int64_t>(n * C::Size));
    i += n;
  }
}

template <class V>
bool LoadFromStream(V& v, TStream* s, bool AdjustVectorSize) {
  using T = ElemOf<V>;
  using C = BinaryCodec<T>;
  if (s == nullptr) return false;
  bool error = false;
  const int lo = C::ReadPos(s, error);
  if (error) return false;
  const int hi = C::ReadPos(s, error);
  if (error) return false;
  if (AdjustVectorSize) {
    const int64_t left = std::max<int64_t>(0, s->Size() - s->Position());
    if (RangeBacked(lo, hi, left / static_cast<int64_t>(C::Size))) v.Resize(hi);
  }
  bool result = false;
  if (hi <= v.NrOfElem()) {
    result = true;
    for (int64_t i = lo; i <= hi; ++i) {
      const T x = C::Read(s, error);
      // The remaining reads would find nothing.
      if (error) {
        result = false;
        break;
      }
      if (i >= 1) v.SetVal(static_cast<int>(i), x);
    }
  }
  v.Changed();
  return result;
}

// Plain text files

// Reads one token per position First..Last into the vector through SetVal (positions outside
// dropped); a token that is not a number is consumed and skipped. False when the file ends
// before Last.
template <class V>
bool ReadTokens(V& v, TextFile& f, int64_t First, int64_t Last) {
  using T = ElemOf<V>;
  for (int64_t i = First; i <= Last; ++i) {
    if (f.SeekEof()) return false;
    double x = 0.0;
    try {
      f.Read(x);
    } catch (const EInOutError& e) {
      if (e.ErrorCode != 106) throw;
      continue;
    }
    if (i >= 1) v.SetVal(static_cast<int>(i), FromText<T>(x));
  }
  return true;
}

template <class V>
bool LoadFromFile(V& v, const std::string& FileName, bool AdjustVectorSize, bool AutoDetect) {
  try {
    TextFile f(FileName);
    f.Reset();
    bool result = false;
    if (!AutoDetect) {
      int32_t lo = 0, hi = 0;
      f.Read(lo);
      f.Read(hi);
      // Each token takes at least one character and one separator.
      if (AdjustVectorSize && RangeBacked(lo, hi, (FileBytes(FileName) + 1) / 2)) v.Resize(hi);
      if (hi <= v.NrOfElem()) result = ReadTokens(v, f, lo, hi);
    } else {
      int count = 0;
      std::string line;
      while (!f.Eof()) {
        f.ReadLn(line);
        if (StringContains(line, "//dig")) ++count;
      }
      if (AdjustVectorSize) v.Resize(count);
      f.Reset();
      result = ReadTokens(v, f, 1, v.NrOfElem());
    }
    f.CloseFile();
    v.Changed();
    return result;
  } catch (...) {
    return false;
  }
}

// ASC files

// The comment line: line ends become blanks (a CR would end the line as well as a LF), and an
// empty comment names the writer and the file.
inline std::string AscCommentLine(const std::string& Comment, std::string_view ClassName, const std::string& FName) {
  if (Comment.empty()) return "Exported by QEL " + std::string(ClassName) + " component: " + FName;
  std::string c = Comment;
  std::replace(c.begin(), c.end(), '\n', ' ');
  std::replace(c.begin(), c.end(), '\r', ' ');
  return c;
}

// ValueText gives the text of element i.
template <class V, class F>
int ExportAsASC(const V& v, const std::string& FName, const std::string& Comment, std::string_view ClassName,
                F&& ValueText) {
  TextFile f(FName);
  try {
    f.Rewrite();
  } catch (const EInOutError&) {
    return -1;
  }
  f.WriteLn(AscCommentLine(Comment, ClassName, FName));
  f.WriteLn("1\t;nr. of columns");
  f.Write(v.NrOfElem());
  f.WriteLn("\t;nr. of rows");
  f.WriteLn("FALSE FALSE FALSE FALSE\t;row attributes, column names, row names, nominal variables");
  for (int i = 1; i <= v.NrOfElem(); ++i) f.WriteLn(ValueText(v.GetVal(i)));
  f.CloseFile();
  return 0;
}

// Reads one name and forgets it.
inline void SkipName(TextFile& f) {
  std::string name;
  TQuotedStrState state = vsStart;
  while (!f.Eof()) {
    char c = 0;
    f.Read(c);
    if (numorix_internal::ParseAscName(c, '"', name, state)) return;
  }
}

template <class V>
int ImportASC(V& v, const std::string& FName, std::string& Comment) {
  using T = ElemOf<V>;
  if (!IsExistingFile(FName)) return -8;
  int cols = 0, rows = 0;
  bool rowAttribs = false, colNames = false, rowNames = false, nominal = false;
  int code = ReadHeaderOfASC(FName, Comment, cols, rows, rowAttribs, colNames, rowNames, nominal);
  if (cols >= 2) return -7;
  if (code != 0) return code;

  TextFile f(FName);
  f.Reset();
  for (int k = 0; k < 4; ++k) f.ReadLn();
  // Every row read takes at least one character of the file, so no reading gets past row
  // size + 1: a larger row count than that is never given memory.
  const int64_t bytes = std::max<int64_t>(FileBytes(FName), 0);
  v.Resize(static_cast<int>(std::min<int64_t>(rows, bytes + 1)));
  if (colNames)
    for (int c = 1; c == 1 || c <= cols; ++c) SkipName(f);
  int i = 0;
  while (code == 0 && i < rows) {
    ++i;
    if (rowAttribs) {
      try {
        double attrib = 0.0;
        f.Read(attrib);
      } catch (const EInOutError&) {
        code = -5;
      }
    }
    if (code == 0 && rowNames) SkipName(f);
    try {
      const std::string word = StripLTBlanks(ReadNextWordInTextFile(f));
      if (word == "NAN" || word == "###") {
        v.SetVal(i, T{0});
      } else {
        double x = 0.0;
        int err = 0;
        Val(word, x, err);
        if (word.empty() || err != 0)
          code = -6;
        else
          v.SetVal(i, FromText<T>(x));
      }
    } catch (...) {
      code = -6;
    }
  }
  v.Resize(i < rows ? i : rows);
  f.CloseFile();
  return code;
}

// Data fingerprint

template <class V>
std::string CRCofData(const V& v) {
  TCellFingerprint<ElemOf<V>> fp;
  const auto& e = Access::Vec(v);
  fp.Add(e.data(), e.size());
  return fp.Text();
}

}  // namespace qel::vector_internal

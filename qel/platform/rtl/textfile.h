// Text files in the manner of the classic Pascal run-time: a file variable is assigned a name,
// opened for reading (Reset), writing (Rewrite) or appending (Append), read line by line or
// token by token, and closed. Lines are written with CR LF; CR LF, LF and a lone CR all end a
// line when reading. Bytes pass unchanged (strings hold Windows-1252 bytes).
//
// Every failure raises EInOutError with its run-time code: 2 file not found, 3 path not found,
// 4 too many open files, 5 access denied, 100 read failure, 101 write failure (disk full),
// 102 not assigned, 103 not open, 104 not open for input, 105 not open for output,
// 106 invalid numeric format. Reading at the end of the file is no error: a line reads as empty,
// a number as 0 and a character as Ctrl-Z (26).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qel/platform/qelrtl_export.h"

namespace qel {

class QELRTL_EXPORT TextFile {
 public:
  // Size of the read and write buffers.
  static constexpr size_t BufferSize = size_t{1} << 16;

  TextFile() = default;
  explicit TextFile(const std::string& FileName) { AssignFile(FileName); }
  // Closes an open file; a failing final write is lost here (call CloseFile to see it).
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Names the file (closing it first when open).
  void AssignFile(const std::string& FileName);
  // Reset, Rewrite and Append close an open file first, so Reset also restarts reading.
  void Reset();    // existing regular file, for reading (a FIFO or device raises 5 at once)
  void Rewrite();  // created or truncated, for writing
  void Append();   // existing file, for writing at its end
  // Writes what is buffered and closes; raises 103 when the file is not open.
  void CloseFile();
  void Flush();

  bool IsAssigned() const { return FAssigned; }
  bool IsOpen() const { return FMode != TMode::Closed; }
  const std::string& FileName() const { return FName; }

  // Input: true when no character is left / when the next character ends a line (or none is left).
  bool Eof();
  bool Eoln();
  // Like Eof and Eoln, after skipping blanks, tabs and control characters (SeekEof also line ends).
  bool SeekEof();
  bool SeekEoln();

  // Reads the rest of the current line and moves to the start of the next.
  void ReadLn(std::string& S);
  void ReadLn();
  // Reads each argument, then moves to the start of the next line.
  template <class... T>
  requires(sizeof...(T) > 0) void ReadLn(T&... Args) {
    (Read(Args), ...);
    ReadLn();
  }

  // Up to Count characters of the current line (fewer at its end or the end of the file),
  // left unread, so a reader can look at a line before it decides to take it. Count is at most
  // BufferSize.
  std::string PeekLine(size_t Count);
  // One character; line ends come as their CR and LF characters.
  void Read(char& Ch);
  // The rest of the current line, without moving past its end.
  void Read(std::string& S);
  // Reads up to and including the next Delim, line ends included, appending what it reads to
  // *Dest unless Dest is null; false when the file ends first.
  bool ReadThrough(char Delim, std::string* Dest = nullptr);
  // A number: blanks, tabs, line ends and other control characters before it are skipped, and
  // the token runs to the next such character. Integers take an optional sign and decimal
  // digits or '$' (or 0x) and hex digits (hex may use the full unsigned width, wrapping to a
  // negative value); reals take the syntax of Val with '.' as the point. A token that does not
  // convert (or overflows an integer) raises 106; at the end of the file the value is 0.
  void Read(int32_t& Value);
  void Read(int64_t& Value);
  void Read(double& Value);
  template <class A, class B, class... Rest>
  void Read(A& First, B& Second, Rest&... Others) {
    Read(First);
    Read(Second, Others...);
  }

  void Write(std::string_view S);
  void Write(char Ch);
  // Decimal integer, right-aligned in Width characters.
  template <std::integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>) void Write(T Value, int Width = 0) {
    WriteInteger(static_cast<int64_t>(Value), Width);
  }
  // TRUE or FALSE (a template, so that a string literal never takes this overload).
  template <std::same_as<bool> B>
  void Write(B Value) {
    Write(std::string_view(Value ? "TRUE" : "FALSE"));
  }
  // Real as Str(X:Width:Decimals) of numconv.h; a negative Decimals gives the exponent form.
  void Write(double Value, int Width, int Decimals = -1);
  void WriteLn(std::string_view S = {});

 private:
  enum class TMode : uint8_t { Closed, Input, Output };

  void Open(TMode Mode, int Flags);
  void CloseHandle() noexcept;
  void CheckInput();
  void CheckOutput();
  // Makes at least one unread byte available; false at the end of the file.
  bool Fill();
  // Skips characters <= ' ' (line ends too when SkipLineEnds); false when the file ends first.
  bool SkipBlanks(bool SkipLineEnds);
  // The characters up to the next one <= ' '.
  std::string ReadToken();
  void WriteInteger(int64_t Value, int Width);
  void WriteRaw(const char* P, size_t N);
  void FlushBuffer();

  std::string FName;
  bool FAssigned = false;
  TMode FMode = TMode::Closed;
  int FHandle = -1;
  std::vector<char> FBuf;
  size_t FPos = 0;  // input: next unread byte; output: bytes waiting to be written
  size_t FEnd = 0;  // input: valid bytes
};

// Free-function forms, as code written for the classic run-time calls them.
inline void AssignFile(TextFile& F, const std::string& FileName) { F.AssignFile(FileName); }
inline void Reset(TextFile& F) { F.Reset(); }
inline void Rewrite(TextFile& F) { F.Rewrite(); }
inline void Append(TextFile& F) { F.Append(); }
inline void CloseFile(TextFile& F) { F.CloseFile(); }
inline void Flush(TextFile& F) { F.Flush(); }
inline bool Eof(TextFile& F) { return F.Eof(); }
inline bool Eoln(TextFile& F) { return F.Eoln(); }
inline bool SeekEof(TextFile& F) { return F.SeekEof(); }
inline bool SeekEoln(TextFile& F) { return F.SeekEoln(); }
template <class... T>
void Read(TextFile& F, T&... Args) {
  F.Read(Args...);
}
template <class... T>
void ReadLn(TextFile& F, T&... Args) {
  F.ReadLn(Args...);
}
inline void Write(TextFile& F, std::string_view S) { F.Write(S); }
inline void WriteLn(TextFile& F, std::string_view S = {}) { F.WriteLn(S); }

}  // namespace qel

// Byte streams of the run-time layer: the abstract stream, memory, string, handle and file streams.
//
// Positions and counts are 64-bit. A read or write with a count <= 0 moves nothing; a seek that
// would end before the start (or overflow) returns -1 and leaves the position where it was. A
// position may lie beyond the end: reads there deliver nothing, writes fill the gap with zeros
// (memory) or leave a hole (file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

class QELRTL_EXPORT TStream : public TObject {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Number of bytes actually moved (0 .. Count).
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // New position, or -1 when the target is not reachable (position unchanged then).
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
  virtual int64_t Size();
  // Streams that cannot change their size ignore it. A position beyond the new size moves to it.
  virtual void SetSize(int64_t NewSize);

  // Raise EReadError / EWriteError unless exactly Count bytes move (Count 0 does nothing).
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  // Copies Count bytes from Source's position; Count <= 0 copies the whole of Source from its
  // start. Returns the number of bytes copied; a short source raises EReadError.
  int64_t CopyFrom(TStream* Source, int64_t Count);
};

// A growable block of memory. Memory() is valid until the next call that changes the size.
class QELRTL_EXPORT TMemoryStream : public TStream {
 public:
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  // New bytes are zero. Raises EStreamError for a negative size or when memory runs out.
  void SetSize(int64_t NewSize) override;

  void* Memory() { return FData.empty() ? nullptr : FData.data(); }
  const void* Memory() const { return FData.empty() ? nullptr : FData.data(); }
  // Empties the stream and releases its memory.
  void Clear();

  // Loaders replace the content with the whole of the source and leave the position at 0.
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const std::string& FileName);
  // Savers write the whole content, whatever this stream's position.
  void SaveToStream(TStream* Stream) const;
  void SaveToFile(const std::string& FileName) const;

 protected:
  const std::vector<uint8_t>& Bytes() const { return FData; }

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// A memory stream whose content is also available as a string of bytes.
class QELRTL_EXPORT TStringStream : public TMemoryStream {
 public:
  explicit TStringStream(const std::string& AString = std::string());
  std::string DataString() const;
  // Reads up to Count bytes from the position.
  std::string ReadString(int64_t Count);
  void WriteString(const std::string& S);
};

// A stream over an operating-system file descriptor that the caller owns.
// Reads go through a read-ahead buffer, so byte-by-byte readers stay fast; the descriptor's own
// offset may therefore run ahead of Position().
class QELRTL_EXPORT THandleStream : public TStream {
 public:
  explicit THandleStream(int AHandle) : FHandle(AHandle) {}

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  // Raises EStreamError when the file cannot be resized.
  void SetSize(int64_t NewSize) override;

  int Handle() const { return FHandle; }

 protected:
  int FHandle;

 private:
  // Puts the descriptor at the logical position and forgets buffered bytes.
  void DropReadAhead();

  std::vector<uint8_t> FBuf;
  int64_t FBufStart = 0;  // file offset of FBuf[0]
  size_t FBufPos = 0;     // next unread byte in FBuf
  size_t FBufEnd = 0;     // valid bytes in FBuf; 0 when nothing is buffered
};

// File-stream modes: one access mode or fmCreate, combined with a share mode. The share modes
// are accepted for compatibility and have no effect (POSIX has no mandatory share locks).
inline constexpr uint16_t fmCreate = 0xFF00;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

class QELRTL_EXPORT TFileStream : public THandleStream {
 public:
  // fmCreate creates or truncates the file (opened for reading and writing); the open modes
  // require an existing file and never truncate, and fmOpenRead takes only a regular file
  // (OpenRegularFileToRead: a FIFO or device is refused without waiting). Failures raise
  // EFCreateError / EFOpenError ("Cannot open file \"name\". reason").
  TFileStream(const std::string& AFileName, uint16_t Mode);
  ~TFileStream() override;

  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
};

}  // namespace qel

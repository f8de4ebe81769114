// A file stream that mixes text lines and binary numbers; the reader must know the sequence.
//
// Layout: text one byte per character without terminator (Write), a line followed by CR LF
// (WriteLn), Double 8 bytes, Integer 4 bytes (both little-endian), Byte 1 byte. There is no
// header and no record structure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qel/base/Qel_streams/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/types.h"

namespace qel {

class QELFUNDIX_EXPORT TMixedFStream : public TFileStream {
 public:
  // Mode is a file-stream mode (fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite with a share
  // flag); a file that cannot be opened raises EFOpenError (EFCreateError for fmCreate).
  TMixedFStream(const std::string& AFileName, uint16_t Mode);
  ~TMixedFStream() override;

  using TFileStream::Write;

  // The position is at or beyond the size.
  bool Eos();
  // Binary readers: a short read counts the missing bytes as zero and sets Error; no exception.
  Byte ReadByte(bool& Error);
  Double ReadDouble(bool& Error);
  Extended ReadExtended(bool& Error);
  Integer ReadInteger(bool& Error);
  // Numbers written as text, as ScanStreamDecimal and ScanStreamFPNum.
  Integer ReadDecimal();
  Double ReadFPNum(bool AllowExp, int DecPChar);
  // One line: bytes from 32 up and TAB are kept, other control bytes are dropped and only end the
  // line by EOLMode (0 LF, 1 CR, 2 CR or LF, 3 CR after LF, 4 LF after CR, other never). Reading
  // also stops at the end of the file (see Eos).
  std::string ReadLn(int EOLMode);
  void Write(std::string_view AString);
  void WriteByte(Byte aNum);
  void WriteInteger(Integer aNum);
  void WriteDouble(Double aNum);
  void WriteLn(std::string_view AString);
};

}  // namespace qel

/*
 * Reads and writes text and raw numbers at one shared file position. Most methods pass the object
 * itself to the free stream routines, so each call continues where the last one ended. ReadLn
 * filters its bytes here, through a read-ahead source.
 */
#include "qel/base/Qel_streams/mixedfstream.h"

#include "qel/base/Qel_streams/internal/bytesource.h"
#include "qel/base/Qel_streams/internal/lines.h"
#include "qel/base/Qel_streams/streamio.h"
#include "qel/base/Qel_streams/textscan.h"

namespace qel {

using namespace streams_internal;

TMixedFStream::TMixedFStream(const std::string& AFileName, uint16_t Mode) : TFileStream(AFileName, Mode) {}

TMixedFStream::~TMixedFStream() = default;

bool TMixedFStream::Eos() { return Position() >= Size(); }

Byte TMixedFStream::ReadByte(bool& Error) {
  Byte b = 0;
  Error = ReadFully(this, &b, 1) != 1;
  return b;
}

Double TMixedFStream::ReadDouble(bool& Error) { return ReadDoubleFromStream(this, Error); }

Extended TMixedFStream::ReadExtended(bool& Error) { return ReadExtendedFromStream(this, Error); }

Integer TMixedFStream::ReadInteger(bool& Error) { return ReadLongintFromStream(this, Error); }

Integer TMixedFStream::ReadDecimal() { return ScanStreamDecimal(this); }

Double TMixedFStream::ReadFPNum(bool AllowExp, int DecPChar) { return ScanStreamFPNum(this, AllowExp, DecPChar); }

std::string TMixedFStream::ReadLn(int EOLMode) {
  std::string line;
  // On leaving, its destructor seeks back over the surplus, so a binary read may follow the line
  // directly.
  TStreamByteSource src(this);
  char c = 0;
  // prev also records dropped bytes, which modes 3 and 4 depend on. In mode 1, CR LF ends the line
  // at CR, and the next call drops the LF.
  for (char prev = 0; src.Next(c); prev = c) {
    // Without the cast, characters above 127 would be negative where char is signed, and would be
    // dropped.
    if (static_cast<unsigned char>(c) >= 32 || c == '\t') {
      line += c;
    } else if (EndsLine(EOLMode, c, prev)) {
      break;
    }
  }
  return line;
}

void TMixedFStream::Write(std::string_view AString) { WriteStringStream(this, AString); }

void TMixedFStream::WriteByte(Byte aNum) { WriteBuffer(&aNum, 1); }

void TMixedFStream::WriteInteger(Integer aNum) { WriteLongintToStream(this, aNum); }

void TMixedFStream::WriteDouble(Double aNum) { WriteDoubleToStream(this, aNum); }

void TMixedFStream::WriteLn(std::string_view AString) { WriteLnStream(this, AString); }

}  // namespace qel

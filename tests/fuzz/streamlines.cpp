// The stream readers of text and numbers (lines, byte search, reading up to a pattern, numbers
// as text and binary), the mixed file stream and the text file. The first four bytes are the
// operations, cycled until the input is used up; the rest is the stream. The same operations on
// a memory stream and on a stream that cannot seek must give the same results and leave the
// same position.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "qel/base/Qel_streams.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/oneway_stream.h"

namespace {

constexpr std::array<std::string_view, 4> kStreamPatterns = {"</a>", "\r\n", "END", "x"};

std::string Bits(double V) {
  char b[8];
  std::memcpy(b, &V, 8);
  return std::string(b, 8);
}

// One operation on the stream; what it gives, as text.
std::string StreamOp(qel::TStream* S, uint8_t Op) {
  const int param = Op >> 3;
  switch (Op & 7) {
    case 0: {
      bool eos = false;
      std::string line = qel::ReadLnStream(S, eos, param % 7);
      return line + (eos ? "|eos" : "|");
    }
    case 1: return qel::FindInStream(S, static_cast<qel::Byte>("\n\r<>;, \0"[param & 7])) ? "found" : "end";
    case 2: {
      int code = 0;
      std::string s = qel::ReadStreamUntil(S, kStreamPatterns[param & 3], code);
      return s + "|" + std::to_string(code);
    }
    case 3: return std::to_string(qel::ScanStreamDecimal(S));
    case 4: return Bits(qel::ScanStreamFPNum(S, (param & 1) != 0, (param >> 1) & 3));
    case 5: {
      bool err = false;
      std::string r;
      switch (param & 3) {
        case 0: r = Bits(qel::ReadDoubleFromStream(S, err)); break;
        case 1: r = Bits(qel::ReadExtendedFromStream(S, err)); break;
        case 2: r = Bits(qel::ReadSingleFromStream(S, err)); break;
        default: r = std::to_string(qel::ReadLongintFromStream(S, err)); break;
      }
      return r + (err ? "|err" : "|");
    }
    case 6: return std::to_string(qel::CountLinesInStream(S));
    default: return (param & 1) != 0 ? qel::StreamAsString(S) : qel::StreamAsByteString(S);
  }
}

void MixedStreamOps(const std::string& FileName, const uint8_t* Ops) {
  qel::TMixedFStream f(FileName, qel::fmOpenRead);
  for (int i = 0; i < 256 && !f.Eos(); ++i) {
    const uint8_t op = Ops[i % 4];
    bool err = false;
    switch (op & 7) {
      case 0: (void)f.ReadLn((op >> 3) % 7); break;
      case 1: (void)f.ReadByte(err); break;
      case 2: (void)f.ReadDouble(err); break;
      case 3: (void)f.ReadInteger(err); break;
      case 4: (void)f.ReadDecimal(); break;
      case 5: (void)f.ReadFPNum((op & 8) != 0, (op >> 4) & 3); break;
      case 6: (void)f.ReadExtended(err); break;
      default: (void)f.ReadLn(9); break;
    }
  }
}

void TextFileOps(const std::string& FileName, const uint8_t* Ops) {
  qel::TextFile f(FileName);
  f.Reset();
  for (int i = 0; i < 256 && !f.Eof(); ++i) {
    const uint8_t op = Ops[i % 4];
    try {
      switch (op & 7) {
        case 0: {
          std::string s;
          f.ReadLn(s);
          break;
        }
        case 1: {
          char c;
          f.Read(c);
          break;
        }
        case 2: {
          int32_t v;
          f.Read(v);
          break;
        }
        case 3: {
          int64_t v;
          f.Read(v);
          break;
        }
        case 4: {
          double v;
          f.Read(v);
          break;
        }
        case 5: (void)f.ReadThrough(static_cast<char>("\n<>;"[(op >> 3) & 3])); break;
        case 6:
          (void)f.SeekEoln();
          (void)f.SeekEof();
          break;
        default: {
          std::string s;
          f.Read(s);
          f.ReadLn();
          break;
        }
      }
    } catch (const qel::EInOutError&) {
      // a token that is no number: the file stays readable
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 4) return 0;
  const uint8_t* ops = Data;
  const std::string content(reinterpret_cast<const char*>(Data + 4), Size - 4);

  qel::TStringStream mem(content);
  qelfuzz::TOneWayStream oneway(content);
  for (int i = 0; i < 256; ++i) {
    const uint8_t op = ops[i % 4];
    const std::string a = StreamOp(&mem, op);
    const std::string b = StreamOp(&oneway, op);
    qelfuzz::Check(a == b, "a reader gives another result on a stream that cannot seek");
    qelfuzz::Check(mem.Position() == oneway.Consumed(), "a reader leaves another position than a byte-wise reader");
    if (mem.Position() >= mem.Size()) break;
  }

  const std::string fn = qelfuzz::PutFile("streamlines.txt", content);
  MixedStreamOps(fn, ops);
  TextFileOps(fn, ops);
  return 0;
}

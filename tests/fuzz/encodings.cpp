// The ASCII85 and Base64 decoders. The input is decoded as it is, under the baseline and the
// widest CPU path (same result, same bytes, same stream position), and encoded and decoded
// back in both line modes (the same bytes again).
#include "qel/base/Qel_dstruct/encodings.h"

#include <string>

#include "qel/platform/rtl/cpu.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "tests/fuzz/fuzz.h"

namespace {

// What two decodings are compared by. The defaulted operator compares each field, so a new field
// joins the comparison by itself.
struct TDecoded {
  int Result = 0;
  bool Raised = false;
  std::string Bytes;
  int64_t Position = 0;
  bool operator==(const TDecoded&) const = default;
};

// Only EIntOverflow counts as an outcome to compare; another exception type would leave the
// function and end the run.
template <class Decoder>
TDecoded DecodeWith(Decoder Decode, const std::string& Text) {
  qel::TStringStream in(Text);
  qel::TStringStream out;
  TDecoded d;
  try {
    d.Result = Decode(in, out);
  } catch (const qel::EIntOverflow&) {
    d.Raised = true;
  }
  // Read after the handler, so that a decoding that raised is also compared by the bytes it wrote
  // and the position it reached before that.
  d.Bytes = out.DataString();
  d.Position = in.Position();
  return d;
}

template <class Encoder, class Decoder>
void RoundTrip(Encoder Encode, Decoder Decode, const std::string& Bytes, bool LineBreaks) {
  qel::TStringStream in(Bytes);
  qel::TStringStream text;
  Encode(in, text, LineBreaks);
  const TDecoded back = DecodeWith(Decode, text.DataString());
  // Raised needs its own test: Result is still 0 when the decoder throws.
  qelfuzz::Check(back.Result == 0 && !back.Raised, "an encoded text does not decode cleanly");
  qelfuzz::Check(back.Bytes == Bytes, "an encoded text decodes to other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string input(reinterpret_cast<const char*>(Data), Size);
  const auto a85 = [](qel::TStream& i, qel::TStream& o) { return qel::DecodeASCII85(i, o); };
  const auto b64 = [](qel::TStream& i, qel::TStream& o) { return qel::DecodeBase64(i, o); };

  // The ceiling outlasts this call, so it is saved here and put back once both comparisons are
  // done. The round trips below therefore run under the ceiling the caller had, and the next input
  // starts from the same state.
  const qel::TCpuLevel old = qel::CpuLevelCeiling();
  qel::SetCpuLevelCeiling(qel::cpuBaseline);
  const TDecoded a85Base = DecodeWith(a85, input);
  const TDecoded b64Base = DecodeWith(b64, input);
  qel::SetCpuLevelCeiling(qel::CpuLevelDetected());
  qelfuzz::Check(DecodeWith(a85, input) == a85Base, "ASCII85 decodes differently on the widest CPU path");
  qelfuzz::Check(DecodeWith(b64, input) == b64Base, "Base64 decodes differently on the widest CPU path");
  qel::SetCpuLevelCeiling(old);

  const auto a85enc = [](qel::TStream& i, qel::TStream& o, bool lb) { qel::EncodeASCII85(i, o, lb); };
  const auto b64enc = [](qel::TStream& i, qel::TStream& o, bool lb) { qel::EncodeBase64(i, o, lb); };
  // An empty input goes through here too, and must come back as no bytes in both line modes.
  for (bool lb : {false, true}) {
    RoundTrip(a85enc, a85, input, lb);
    RoundTrip(b64enc, b64, input, lb);
  }
  return 0;
}

// The vectors' stream and text-file readers (real and integer). A vector read from a stream is
// written and read back: the same elements.
#include <cstring>

#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/streams.h"
#include "tests/fuzz/fuzz.h"

namespace {

constexpr int kVectorRoundTripMax = 1 << 16;

template <class V>
void StreamRoundTrip(const std::string& Bytes, bool Adjust, int InitialSize) {
  V v;
  v.Resize(InitialSize);
  qel::TStringStream in(Bytes);
  // A few bytes may size the vector to 2^24 elements beyond what they store; writing and reading
  // back that many would measure the stream calls, not the reader.
  if (!v.LoadFromStream(&in, Adjust) || v.NrOfElem() > kVectorRoundTripMax) return;
  qel::TStringStream out;
  v.SaveToStream(&out, 1, v.NrOfElem());
  out.SetPosition(0);
  V w;
  w.Resize(v.NrOfElem());
  qelfuzz::Check(w.LoadFromStream(&out, false), "a written vector does not read");
  for (int i = 1; i <= v.NrOfElem(); ++i) {
    const auto a = v.Elem(i), b = w.Elem(i);
    qelfuzz::Check(std::memcmp(&a, &b, sizeof a) == 0, "a written vector reads back different");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const uint8_t opts = Data[0];
  const std::string bytes(reinterpret_cast<const char*>(Data + 1), Size - 1);
  const bool adjust = (opts & 1) != 0;
  const int initial = 1 + (opts >> 3);

  StreamRoundTrip<qel::TVector>(bytes, adjust, initial);
  StreamRoundTrip<qel::TIntVector>(bytes, adjust, initial);

  const std::string fn = qelfuzz::PutFile("vector.txt", bytes);
  qel::TVector v;
  v.Resize(initial);
  (void)v.LoadFromFile(fn, adjust, (opts & 2) != 0);
  qel::TIntVector iv;
  iv.Resize(initial);
  (void)iv.LoadFromFile(fn, adjust);
  return 0;
}

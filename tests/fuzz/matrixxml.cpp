// The matrix XML tags: a document walker (as a host writes one) reads the tags of the input with
// the stream tag reader and hands them to the matrix class the first byte chooses.
#include <algorithm>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/base/Qel_streams.h"
#include "qel/math/Qel_matrix.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/fuzz/fuzz.h"

namespace {

// Cells a fuzzed document may make the matrix hold: a size the document announces is taken as
// it stands (up to the machine's memory), which a fuzzer need not wait for.
constexpr int64_t kXmlMaxCells = int64_t{1} << 22;

struct TSparseTag {};

template <class M>
struct TXmlWalker : M {
  TXmlWalker() = default;
  // Sparse storage (of the integer matrix): cells come one by one, whatever the announced size.
  explicit TXmlWalker(TSparseTag) : M(nullptr, 8, typename M::TSparseStorage{}) {}
  void Walk(qel::TStream& S, int Dims) {
    int64_t announced[4] = {1, 1, 1, 1};
    for (int k = 0; k < 100000; ++k) {
      std::string attribs, content;
      const int ix =
          qel::ReadNextTagInStream(&S, std::span<const std::string_view>(qel::MatXmlTagNames), attribs, content);
      const auto tag = static_cast<qel::TMatXmlTag>(ix);
      if (tag == qel::xmlMatBegin) this->FirstCell = true;
      if (tag <= qel::xmlMatNumTimeSlots) {
        int pos = 1;
        announced[tag] = std::max(1, qel::ScanDecimalInString(content, pos));
      }
      if (tag == qel::xmlMatCell && this->FirstCell) {
        int64_t cells = 1;
        for (int d = 0; d < Dims; ++d) cells = std::min(cells * announced[d], kXmlMaxCells + 1);
        if (cells > kXmlMaxCells) return;
      }
      if (this->ProcessXmlTag(tag, attribs, content) == 1) this->FirstCell = false;
      if (S.Position() >= S.Size()) return;
    }
  }
};

template <class M, class... A>
void WalkDocument(qel::TStream& S, int Dims, A... Args) {
  TXmlWalker<M> m(Args...);
  m.Walk(S, Dims);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  qel::TStringStream s(std::string(reinterpret_cast<const char*>(Data + 1), Size - 1));
  try {
    switch (Data[0] % 5) {
      case 0: WalkDocument<qel::TMatrix>(s, 2); break;
      case 1: WalkDocument<qel::TIntMatrix>(s, 2); break;
      case 2: WalkDocument<qel::TIntMatrix>(s, 2, TSparseTag{}); break;
      case 3: WalkDocument<qel::TMat3D>(s, 3); break;
      default: WalkDocument<qel::TMat4D>(s, 4); break;
    }
  } catch (const qel::Exception&) {
    // "not enough memory on heap" for a size the machine cannot hold
  }
  return 0;
}

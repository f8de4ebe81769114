// The tag readers and the attribute scanner. Every tag of the input is read from a memory
// stream and from a stream that cannot seek (same tags, same position), its attributes scanned
// for a few names, and the same input read as a text file, where only the file's end may cut a
// tag.
#include <array>
#include <string>

#include "qel/base/Qel_streams.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/oneway_stream.h"

namespace {

constexpr std::array<std::string_view, 7> kFuzzTagList = {"a", "/a", "cell", "/cell", "b", "/b", "dummy"};
constexpr std::array<std::string_view, 4> kFuzzAttribNames = {"ix", "size", "a", "x-y"};

void ScanAttribs(const std::string& Attribs) {
  for (std::string_view n : kFuzzAttribNames) {
    const std::string v = qel::ScanForXMLAttrib(Attribs, n);
    qelfuzz::Check(v.size() <= Attribs.size(), "an attribute value longer than the attribute text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string input(reinterpret_cast<const char*>(Data), Size);
  const std::span<const std::string_view> tags(kFuzzTagList);

  qel::TStringStream mem(input);
  qelfuzz::TOneWayStream oneway(input);
  for (int k = 0; k <= static_cast<int>(Size); ++k) {
    std::string attA, conA, attB, conB;
    const int a = qel::ReadNextTagInStream(&mem, tags, attA, conA);
    const int b = qel::ReadNextTagInStream(&oneway, tags, attB, conB);
    qelfuzz::Check(a >= 0 && a < static_cast<int>(tags.size()), "a tag index outside the list");
    qelfuzz::Check(a == b && attA == attB && conA == conB, "a tag reads differently from a stream that cannot seek");
    qelfuzz::Check(mem.Position() == oneway.Consumed(),
                   "the tag reader leaves another position than a byte-wise reader");
    ScanAttribs(attA);
    if (mem.Position() >= mem.Size()) break;
  }
  // The whole input as one attribute text.
  ScanAttribs(input);

  qel::TextFile f(qelfuzz::PutFile("tags.xml", input));
  f.Reset();
  for (int k = 0; k <= static_cast<int>(Size) && !f.Eof(); ++k) {
    std::string att, con;
    bool cut = false;
    (void)qel::ReadNextTagInTextFile(f, tags, att, con, cut);
    qelfuzz::Check(!cut || f.Eof(), "a tag taken for cut before the end of the file");
  }
  return 0;
}

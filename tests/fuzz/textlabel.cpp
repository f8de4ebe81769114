// The text label's XML element ("custtextlbl"). A label that was read is written, read into a
// new label and written again: both texts are the same. The first byte picks the id looked for.
#include <fstream>
#include <iterator>

#include "qel/base/Qel_qelbase.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/fuzz/fuzz.h"

namespace {

std::string LabelXml(const qel::TCustomTextLabel& L, const std::string& Name) {
  const std::string fn = qelfuzz::ScratchDir::File(Name);
  {
    qel::TextFile f(fn);
    f.Rewrite();
    L.WriteToOpenXMLFile(f, false, "id7", 2);
    f.CloseFile();
  }
  std::ifstream in(fn, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const std::string id = (Data[0] & 1) != 0 ? "id7" : "";
  qel::TextFile f(qelfuzz::PutFile("label.xml", qelfuzz::AsText(Data + 1, Size - 1)));
  f.Reset();
  qel::TCustomTextLabel a;
  if (!a.ReadFromOpenXMLFile(f, id)) return 0;
  f.CloseFile();

  const std::string first = LabelXml(a, "label-1.xml");
  qel::TextFile g(qelfuzz::ScratchDir::File("label-1.xml"));
  g.Reset();
  qel::TCustomTextLabel b;
  qelfuzz::Check(b.ReadFromOpenXMLFile(g, "id7"), "a written label does not read");
  qelfuzz::Check(LabelXml(b, "label-2.xml") == first, "a written label reads back different");
  return 0;
}

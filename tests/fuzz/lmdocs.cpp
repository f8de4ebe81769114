// Landmark documents read into a map (first byte even) and symbol documents read into a
// repository (odd); bit 1 asks for the block "set1" instead of the first one. A symbol block
// that reads, written back (under an id with a line end and markup), reads again with the same
// entries, names byte for byte.
#include "qel/geo/Qel_geomap.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const std::string id = (Data[0] & 2) != 0 ? "set1" : "";
  const std::string fn = qelfuzz::PutFile("doc.xml", qelfuzz::AsText(Data + 1, Size - 1));
  if ((Data[0] & 1) == 0) {
    qel::TGeoMap map;
    try {
      (void)map.LoadLandMarks(fn, id);
    } catch (const qel::Exception&) {
    }
    return 0;
  }
  qel::TSymbolRepository repo;
  try {
    if (!repo.LoadFromFile(fn, id)) return 0;
  } catch (const qel::Exception&) {
    return 0;
  }
  const std::string back = qelfuzz::ScratchDir::File("sym-back.xml");
  const std::string backId = "set <1>\r\n\"=\"";
  repo.StoreOnFile(back, backId);
  qel::TSymbolRepository again;
  qelfuzz::Check(again.LoadFromFile(back, backId), "a written symbol block does not read");
  qelfuzz::Check(again.NumEntries() == repo.NumEntries(), "a written symbol block reads to another count");
  for (int i = 1; i <= repo.NumEntries(); ++i) {
    const qel::TSymbol a = repo.Symbols(i), b = again.Symbols(i);
    qelfuzz::Check(a.Name.str() == b.Name.str() && a.Category == b.Category && a.Properties.Kind == b.Properties.Kind &&
                       a.Properties.Size == b.Properties.Size && a.Properties.FGColor == b.Properties.FGColor &&
                       a.Properties.BGColor == b.Properties.BGColor &&
                       a.Properties.Transparent == b.Properties.Transparent &&
                       a.Properties.Direction == b.Properties.Direction && a.Properties.Length == b.Properties.Length,
                   "a written symbol reads back as another");
  }
  return 0;
}

// Landmark documents read into a map (first byte even) and symbol documents read into a
// repository (odd); bit 1 asks for the block "set1" instead of the first one. A symbol block
// that reads, written back, reads again with the same number of entries.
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
  repo.StoreOnFile(back, "set1");
  qel::TSymbolRepository again;
  qelfuzz::Check(again.LoadFromFile(back, "set1"), "a written symbol block does not read");
  qelfuzz::Check(again.NumEntries() == repo.NumEntries(), "a written symbol block reads to another count");
  return 0;
}

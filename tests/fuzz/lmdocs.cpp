// Landmark documents read into a map (first byte even) and symbol documents read into a
// repository (odd); bit 1 asks for the block "set1" instead of the first one. A symbol block
// that reads, written back (under an id with a line end and markup), reads again with the same
// entries, names byte for byte. When the first byte's bits 2 to 7 hold a share k of 64, the
// document cut after k/64 of its bytes gives no entry the whole document does not give: when
// it reads at all, its entries are the first ones of the whole document's, each the same.
#include <bit>
#include <string>

#include "qel/geo/Qel_geomap.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/fuzz/fuzz.h"

namespace {

bool SameBits(double A, double B) { return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B); }

bool SameSymbol(const qel::TSymbol& A, const qel::TSymbol& B) {
  const qel::TSymbolProperties& a = A.Properties;
  const qel::TSymbolProperties& b = B.Properties;
  return A.Name.str() == B.Name.str() && A.Category == B.Category && a.Kind == b.Kind && a.Size == b.Size &&
         a.FGColor == b.FGColor && a.BGColor == b.BGColor && a.Transparent == b.Transparent &&
         a.Direction == b.Direction && a.Length == b.Length;
}

bool SameLandMark(const qel::TLandMark& A, const qel::TLandMark& B) {
  const qel::TSymbolProperties& a = A.SymbolProps;
  const qel::TSymbolProperties& b = B.SymbolProps;
  const qel::TLMTextProperties& c = A.Caption;
  const qel::TLMTextProperties& e = B.Caption;
  return SameBits(A.Latitude, B.Latitude) && SameBits(A.Longitude, B.Longitude) && SameBits(A.Altitude, B.Altitude) &&
         SameBits(A.Time, B.Time) && A.ClassFlag == B.ClassFlag && A.Tag == B.Tag &&
         A.Identifier.str() == B.Identifier.str() && a.Kind == b.Kind && a.Size == b.Size && a.FGColor == b.FGColor &&
         a.BGColor == b.BGColor && a.Transparent == b.Transparent && a.Direction == b.Direction &&
         a.Length == b.Length && c.Text.str() == e.Text.str() && c.Size == e.Size && c.FontName == e.FontName &&
         c.FontStyles == e.FontStyles && c.FGColor == e.FGColor && c.BGColor == e.BGColor &&
         c.Transparent == e.Transparent && c.dx == e.dx && c.dy == e.dy && c.Direction == e.Direction &&
         c.HAlignment == e.HAlignment && c.VAlignment == e.VAlignment;
}

// Reads the file into a map; false when it raised.
bool ReadLandMarks(qel::TGeoMap& Map, const std::string& FileName, const std::string& Id, bool& Result) {
  try {
    Result = Map.LoadLandMarks(FileName, Id);
  } catch (const qel::Exception&) {
    return false;
  }
  return true;
}

bool ReadSymbols(qel::TSymbolRepository& Repo, const std::string& FileName, const std::string& Id, bool& Result) {
  try {
    Result = Repo.LoadFromFile(FileName, Id);
  } catch (const qel::Exception&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const std::string id = (Data[0] & 2) != 0 ? "set1" : "";
  const std::string text(qelfuzz::AsText(Data + 1, Size - 1));
  const size_t share = Data[0] >> 2;
  const std::string fn = qelfuzz::PutFile("doc.xml", text);
  const std::string cutName = share != 0 ? qelfuzz::PutFile("cut.xml", text.substr(0, text.size() * share / 64)) : "";
  if ((Data[0] & 1) == 0) {
    qel::TGeoMap map;
    bool read = false;
    if (!ReadLandMarks(map, fn, id, read) || !read || cutName.empty()) return 0;
    qel::TGeoMap cut;
    bool cutRead = false;
    if (!ReadLandMarks(cut, cutName, id, cutRead) || !cutRead) return 0;
    qelfuzz::Check(cut.NumLandMarks() <= map.NumLandMarks(), "a cut landmark document gains a landmark");
    for (int i = 1; i <= cut.NumLandMarks(); ++i)
      qelfuzz::Check(SameLandMark(cut.LandMarkData(i), map.LandMarkData(i)),
                     "a cut landmark document changes a landmark");
    return 0;
  }
  qel::TSymbolRepository repo;
  bool read = false;
  if (!ReadSymbols(repo, fn, id, read) || !read) return 0;
  if (!cutName.empty()) {
    qel::TSymbolRepository cut;
    bool cutRead = false;
    if (ReadSymbols(cut, cutName, id, cutRead) && cutRead) {
      qelfuzz::Check(cut.NumEntries() <= repo.NumEntries(), "a cut symbol document gains an entry");
      for (int i = 1; i <= cut.NumEntries(); ++i)
        qelfuzz::Check(SameSymbol(cut.Symbols(i), repo.Symbols(i)), "a cut symbol document changes an entry");
    }
  }
  const std::string back = qelfuzz::ScratchDir::File("sym-back.xml");
  const std::string backId = "set <1>\r\n\"=\"";
  repo.StoreOnFile(back, backId);
  qel::TSymbolRepository again;
  qelfuzz::Check(again.LoadFromFile(back, backId), "a written symbol block does not read");
  qelfuzz::Check(again.NumEntries() == repo.NumEntries(), "a written symbol block reads to another count");
  for (int i = 1; i <= repo.NumEntries(); ++i)
    qelfuzz::Check(SameSymbol(repo.Symbols(i), again.Symbols(i)), "a written symbol reads back as another");
  return 0;
}

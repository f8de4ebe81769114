/*
 * Keeps an array of symbols with a separate count of those in use, and moves them to and from an
 * XML block in a text file. The array may be longer than the count, so indexed access is checked
 * against both. A second array and count hold the copy that Backup takes and Restore puts back.
 * LoadFromFile opens the file and leaves the parsing to ReadFromOpenXMLFile, which looks for the
 * signed block that StoreOnFile writes.
 */
#include <algorithm>

#include "qel/base/Qel_streams.h"
#include "qel/base/Qel_stringl.h"
#include "qel/geo/Qel_geomap/internal/caldoc.h"
#include "qel/geo/Qel_geomap/internal/lmdoc.h"
#include "qel/geo/Qel_geomap/symbols.h"
#include "qel/math/Qel_math1.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

namespace {

// Growth step of the array: reading a 1001st symbol takes it from 1000 to 2000 slots.
constexpr size_t kSymbolArrayBlock = 1000;

TColor SymbolHex(const std::string& Text) {
  int pos = 1;
  return static_cast<TColor>(ScanHexInString(Text, pos));
}

}  // namespace

TSymbol DefaultSymbolRecord() {
  TSymbol s;
  // The values follow the field order of TSymbolProperties (255 is BGColor), so a field inserted
  // there shifts them.
  s.Properties = TSymbolProperties{lmCross, 8, 0, 255, false, 90, 40};
  return s;
}

// The slots exist at once but the count stays 0, so reading entry 1 still gives the default
// symbol.
TSymbolRepository::TSymbolRepository(TComponent* AOwner) : TComponent(AOwner) { FSymbols.resize(kSymbolArrayBlock); }

void TSymbolRepository::SetNEntries(int Value) {
  if (Value < 0) return;
  // Resized before the count changes, so a failed allocation leaves the old count.
  FSymbols.resize(static_cast<size_t>(Value));
  FNEntries = Value;
}

TSymbol TSymbolRepository::GetValues(int ix) const {
  if (ix < 1 || ix > FNEntries || static_cast<size_t>(ix) > FSymbols.size()) return DefaultSymbolRecord();
  return FSymbols[static_cast<size_t>(ix - 1)];
}

void TSymbolRepository::SetValues(int ix, const TSymbol& Value) {
  if (ix < 1 || ix > FNEntries || static_cast<size_t>(ix) > FSymbols.size()) return;
  FSymbols[static_cast<size_t>(ix - 1)] = Value;
}

// Copies only the slots in use: 3 entries in 1000 slots give a backup of length 3.
void TSymbolRepository::Backup() {
  FSymbolsBak.assign(FSymbols.begin(), FSymbols.begin() + std::min<size_t>(FNEntries, FSymbols.size()));
  FNEntriesBak = static_cast<int32_t>(FSymbolsBak.size());
}

// The backup is copied, not moved, so it can be restored again. Without an earlier Backup the
// repository becomes empty.
void TSymbolRepository::Restore() {
  FSymbols = FSymbolsBak;
  FNEntries = FNEntriesBak;
}

// The count stays, and slots beyond it are not touched.
void TSymbolRepository::Clear() {
  const size_t n = std::min<size_t>(FNEntries, FSymbols.size());
  std::fill_n(FSymbols.begin(), n, DefaultSymbolRecord());
}

// The backup is copied too, so a later Restore here brings back the source's saved state.
void TSymbolRepository::Assign(const TPersistent* Source) {
  if (AssignSameClass(*this, Source, [&](const TSymbolRepository& src) {
        FSymbols = src.FSymbols;
        FSymbolsBak = src.FSymbolsBak;
        FNEntries = src.FNEntries;
        FNEntriesBak = src.FNEntriesBak;
      }))
    return;
  TComponent::Assign(Source);
}

void TSymbolRepository::AssignTo(TPersistent* Dest) const {
  if (AssignToSameClass(*this, Dest)) return;
  TComponent::AssignTo(Dest);
}

void TSymbolRepository::StoreOnFile(const std::string& FName, const std::string& DataID) const {
  using geomap_internal::EscapeCalText;
  TextFile f(FName);
  f.Rewrite();
  f.WriteLn("<?xml version=\"1.0\"?>");
  f.WriteLn("");
  f.WriteLn("<!-- TGeoMap Landmark Repository / Zavrellon -->");
  // The reader wants the tag and the signature on the same line, so they must stay together here.
  f.WriteLn("<lmsymbols sig=\"Zavrellon\" vers=\"1.0\" id=\"" + EscapeCalText(DataID) + "\">");
  const size_t n = std::min<size_t>(FNEntries, FSymbols.size());
  for (size_t i = 0; i < n; ++i) {
    const TSymbol& s = FSymbols[i];
    const TSymbolProperties& p = s.Properties;
    // A Kind beyond the name table is written under the last name: 12 becomes index 9,
    // "User-Defined".
    const size_t kind = std::min<size_t>(p.Kind, LMTypeNames.size() - 1);
    f.WriteLn("<symbol element=\"" + std::string(LMTypeNames[kind]) + "\" name=\"" + EscapeCalText(s.Name.str()) +
              "\" category=\"" + std::to_string(s.Category) + "\" colorfg=\"" +
              Hex(static_cast<int32_t>(p.FGColor), 8) + "\" colorbg=\"" + Hex(static_cast<int32_t>(p.BGColor), 8) +
              "\" size=\"" + std::to_string(p.Size) + "\" transp=\"" + BoolToStr(p.Transparent, 0) + "\" dir=\"" +
              std::to_string(p.Direction) + "\" leng=\"" + std::to_string(p.Length) + "\" />");
  }
  f.WriteLn("</lmsymbols>");
  f.CloseFile();
}

bool TSymbolRepository::LoadFromFile(const std::string& FName, const std::string& DataID) {
  TextFile f(FName);
  try {
    // Only a failure to open gives false here; an exception raised while reading passes to the
    // caller.
    f.Reset();
  } catch (const EInOutError&) {
    return false;
  }
  const bool result = ReadFromOpenXMLFile(f, DataID);
  f.CloseFile();
  return result;
}

// Searches from the current position of F, which the caller opens and closes. The result is true
// once a block matches, even if it holds no symbols.
bool TSymbolRepository::ReadFromOpenXMLFile(TextFile& F, const std::string& DataID) {
  namespace gi = geomap_internal;
  // Only an empty id takes any block; blanks (not tabs) around an id do not count.
  const std::string wanted = gi::DocWantedId(DataID);
  bool found = false;
  std::string line;
  while (!found && !F.Eof()) {
    F.ReadLn(line);
    const std::string lower = gi::LandMarkLower(line);
    // The comment line above the root tag carries the signature too, so the tag is tested as well.
    if (lower.find("<lmsymbols") == std::string::npos || lower.find("zavrellon") == std::string::npos) continue;
    found = DataID.empty() || gi::DocRootId(lower, "lmsymbols") == wanted;
  }
  if (!found) return false;
  // Old entries are dropped only once a block is found; a failed search keeps them. The backup is
  // untouched either way.
  FNEntries = 0;
  FSymbols.assign(kSymbolArrayBlock, TSymbol{});
  for (;;) {
    std::string attr, content;
    const int tag = gi::DocNextTag(F, attr, content);
    // The last tag index is the sentinel: with 16 names, 0 to 14 go on and 15 ends the loop.
    if (tag < 0 || tag >= static_cast<int>(GeoMapTags.size()) - 1) break;
    const std::string_view name = GeoMapTags[static_cast<size_t>(tag)];
    if (name == "/lmsymbols" || name == "/geomap") break;
    if (name != "symbol") continue;
    const auto a = [&attr](std::string_view Att) { return ScanForXMLAttrib(attr, Att); };
    TSymbol s = DefaultSymbolRecord();
    int pos = 1;
    s.Category = ScanDecimalInString(a("category"), pos);
    s.Name = gi::UnescapeCalText(a("name"));
    s.Properties.FGColor = SymbolHex(a("colorfg"));
    s.Properties.BGColor = SymbolHex(a("colorbg"));
    s.Properties.Size = gi::DocClampedDecimal(a("size"), 0, gi::kLMMaxSymbolSize);
    s.Properties.Transparent = gi::LandMarkLower(a("transp")).find("true") != std::string::npos;
    s.Properties.Direction = gi::DocClampedDecimal(a("dir"), -gi::kLMMaxDirection, gi::kLMMaxDirection);
    s.Properties.Length = gi::DocClampedDecimal(a("leng"), 0, gi::kLMMaxArrowLength);
    s.Properties.Kind = gi::LandMarkKindFromName(a("element"));
    if (static_cast<size_t>(FNEntries) >= FSymbols.size()) FSymbols.resize(FSymbols.size() + kSymbolArrayBlock);
    FSymbols[static_cast<size_t>(FNEntries)] = s;
    ++FNEntries;
  }
  return true;
}

}  // namespace qel

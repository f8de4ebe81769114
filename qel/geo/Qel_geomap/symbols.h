// A repository of named landmark symbols, stored as an XML document.
#pragma once

#include <string>
#include <vector>

#include "qel/geo/Qel_geomap/unit.h"
#include "qel/geo/qelterrix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TextFile;

struct QELTERRIX_EXPORT TSymbol {
  TSymbolProperties Properties;
  TShortString<43> Name;
  int32_t Category = 0;
};

// Cross of size 8, black on red, direction 90, length 40, no name, category 0.
QELTERRIX_EXPORT TSymbol DefaultSymbolRecord();

class QELTERRIX_EXPORT TSymbolRepository : public TComponent {
 public:
  explicit TSymbolRepository(TComponent* AOwner = nullptr);

  int NumEntries() const { return FNEntries; }
  // Sets the count and the array length; new entries are all zero. Negative values are ignored.
  void SetNEntries(int Value);
  // Entry ix (1-based); outside 1 .. NumEntries a read gives the default symbol and a write
  // does nothing.
  TSymbol GetValues(int ix) const;
  void SetValues(int ix, const TSymbol& Value);
  TSymbol Symbols(int ix) const { return GetValues(ix); }

  void Backup();
  void Restore();
  // Every entry in use becomes the default symbol.
  void Clear();
  void Assign(const TPersistent* Source) override;

  // Names and the id are written with XML escapes (& < > " as entities, CR and LF as character
  // references, "=" as it is) and read back unescaped, byte for byte ("&#61;" reads as "=").
  // Blanks (character 32; a tab is part of the id) at both ends of an id, the document's and
  // the caller's, do not count; an empty DataID takes the first block. A symbol tag that the
  // file ends inside, before its closing ">", is dropped: a cut file gives the entries before it.
  void StoreOnFile(const std::string& FName, const std::string& DataID) const;
  bool LoadFromFile(const std::string& FName, const std::string& DataID);
  bool ReadFromOpenXMLFile(TextFile& F, const std::string& DataID);

 protected:
  void AssignTo(TPersistent* Dest) const override;

  std::vector<TSymbol> FSymbols;
  std::vector<TSymbol> FSymbolsBak;
  int32_t FNEntries = 0;
  int32_t FNEntriesBak = 0;
};

}  // namespace qel

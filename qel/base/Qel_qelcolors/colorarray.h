// TColorArray, a 1-based table of colours (a palette) with its text file format.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/Qel_qelcolors/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/textfile.h"
#include "qel/platform/rtl/types.h"

namespace qel {

// The colour table

class QELFUNDIX_EXPORT TColorArray : public TComponent {
 public:
  // 1000 entries of the rainbow scheme, backed up.
  explicit TColorArray(TComponent* AOwner = nullptr);
  ~TColorArray() override;

  // From another colour table: size, entries and backup, no event.
  void Assign(const TPersistent* Source) override;
  bool IsEqual(const TColorArray* OtherColorArray) const;

  int Size() const { return FNColors; }
  // Resizes when n > 0 and differs from Size.
  void SetSize(int n);
  // False for n < 1; new entries are 0. Raises EQELColArrayError when memory runs out.
  bool Resize(int n);

  // The index is clamped to 1..Size.
  TColor GetColorElem(int ix) const;
  // Ignored outside 1..Size.
  void SetColorElem(int ix, TColor Value);
  TColor ColorElem(int ix) const { return GetColorElem(ix); }

  void Fill(TColor Color);
  // Spreads the colours evenly over the table; DiscreteLevels > 0 quantises it into steps.
  // Nothing happens with fewer than two colours.
  void FillByInterpolation(int DiscreteLevels, std::span<const TColor> Colors);
  void FillByInterpolation(int DiscreteLevels, std::initializer_list<TColor> Colors) {
    FillByInterpolation(DiscreteLevels, std::span<const TColor>(Colors.begin(), Colors.size()));
  }
  // Gamma 0..1: 0 leaves the table, 1 stretches the low indices logarithmically.
  void LogTransform(double Gamma);
  void MirrorColors();
  void InvertColors();
  void ReverseRGB();
  void Backup();
  void Restore();
  // Index of the entry nearest to cl (first one on ties); 1 with distance 1 when none is nearer.
  int ColorToIndex(TColor cl, double& distance) const;
  // Source entries SourceElemLo..SourceElemHi to DestElem onwards (clamped; outside dest skipped).
  void CopyFrom(const TColorArray* ColArraySource, int SourceElemLo, int SourceElemHi, int DestElem);

  // Palette text file: "first last", then one line of eight hex digits per entry.
  bool ReadFromOpenTextFile(TextFile& F, bool AdjustSize);
  bool LoadFromFile(const std::string& FileName, bool AdjustSize);
  bool WriteToOpenTextFile(TextFile& F, int FirstElem, int LastElem) const;
  bool StoreOnFile(int FirstElem, int LastElem, const std::string& FileName) const;

  void Changed();

  TNotifyEvent OnChange;

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  int FNColors = 0;
  std::vector<TColor> FColArray;
  std::vector<TColor> FColArrayBak;
};

}  // namespace qel

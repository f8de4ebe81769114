// TVector: binary streams, plain text files, ASC files and the data fingerprint.
#include <string>

#include "qel/base/Qel_stringl/format.h"
#include "qel/math/Qel_vector/internal/storage.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

namespace vi = vector_internal;

// A null OutStream is replaced by a new stream, handed back through the reference; nothing here
// frees it, so it is the caller's to release.
void TVector::SaveToStream(TMemoryStream*& OutStream, int LowElem, int HighElem) const {
  if (OutStream == nullptr) OutStream = new TMemoryStream;
  vi::SaveToStream(*this, OutStream, LowElem, HighElem);
}

// The pointer comes by value, so a new stream could not be handed back: null writes nothing and
// reports nothing.
void TVector::SaveToStream(TStream* OutStream, int LowElem, int HighElem) const {
  if (OutStream != nullptr) vi::SaveToStream(*this, OutStream, LowElem, HighElem);
}

bool TVector::LoadFromStream(TStream* InStream, bool AdjustVectorSize) {
  return vi::LoadFromStream(*this, InStream, AdjustVectorSize);
}

bool TVector::StoreOnFile(int FirstElem, int LastElem, int Precision, const std::string& FileName) const {
  // -2 and -1 survive as special values that pick widths 26 and 13; anything lower becomes 2, so
  // -5 is written with precision 2 and width 1.
  if (Precision < -2 || Precision > 20) Precision = Precision < -2 ? 2 : 20;
  const int width = Precision == -2 ? 26 : Precision == -1 ? 13 : 1;
  if (LastElem < FirstElem) std::swap(FirstElem, LastElem);
  MakeValidElemRange(FirstElem, LastElem);
  try {
    TextFile f(FileName);
    f.Rewrite();
    // The header line holds the range as left by the swap and MakeValidElemRange; one value per
    // line follows.
    f.Write(FirstElem);
    f.Write(' ');
    f.Write(LastElem);
    f.WriteLn();
    for (int i = FirstElem; i <= LastElem; ++i) {
      // Element numbers start at 1, FVec at 0.
      f.Write(FVec[static_cast<size_t>(i - 1)], width, Precision);
      f.WriteLn();
    }
    f.CloseFile();
    return true;
  } catch (const EInOutError&) {
    // Only EInOutError turns into false; other exceptions reach the caller.
    return false;
  }
}

bool TVector::LoadFromFile(const std::string& FileName, bool AdjustVectorSize) {
  return vi::LoadFromFile(*this, FileName, AdjustVectorSize, false);
}

bool TVector::LoadFromFile(const std::string& FileName, bool AdjustVectorSize, bool AutoDetect) {
  return vi::LoadFromFile(*this, FileName, AdjustVectorSize, AutoDetect);
}

int TVector::ExportAsASC(const std::string& FName, int Precision, const std::string& Comment) const {
  return vi::ExportAsASC(*this, FName, Comment, "TVector", [Precision](double x) { return strff(x, 12, Precision); });
}

int TVector::ImportASC(const std::string& FName, std::string& Comment) { return vi::ImportASC(*this, FName, Comment); }

std::string TVector::CRCofData() const { return vi::CRCofData(*this); }

}  // namespace qel

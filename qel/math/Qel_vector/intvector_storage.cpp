// TIntVector: binary streams, plain text files, ASC files and the data fingerprint.
#include <algorithm>
#include <string>

#include "qel/math/Qel_vector/internal/storage.h"
#include "qel/math/Qel_vector/intvector.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

namespace vi = vector_internal;

void TIntVector::SaveToStream(TMemoryStream*& OutStream, int LowElem, int HighElem) const {
  // The new stream is stored in the caller's pointer before anything is written, so the caller can
  // still release it when the write raises.
  if (OutStream == nullptr) OutStream = new TMemoryStream;
  vi::SaveToStream(*this, OutStream, LowElem, HighElem);
}

void TIntVector::SaveToStream(TStream* OutStream, int LowElem, int HighElem) const {
  if (OutStream != nullptr) vi::SaveToStream(*this, OutStream, LowElem, HighElem);
}

bool TIntVector::LoadFromStream(TStream* InStream, bool AdjustVectorSize) {
  return vi::LoadFromStream(*this, InStream, AdjustVectorSize);
}

// The bounds are exchanged first and clamped afterwards: with 5 elements, 9 and 2 become 2..5.
// MakeValidElemRange is not used here, so 0, 0 becomes 1..0, which writes the line "1 0" and no
// elements.
bool TIntVector::StoreOnFile(int FirstElem, int LastElem, const std::string& FileName) const {
  if (LastElem < FirstElem) std::swap(FirstElem, LastElem);
  FirstElem = std::max(FirstElem, 1);
  LastElem = std::min(LastElem, FNElem);
  try {
    TextFile f(FileName);
    f.Rewrite();
    f.Write(FirstElem);
    f.Write(' ');
    f.Write(LastElem);
    f.WriteLn();
    for (int i = FirstElem; i <= LastElem; ++i) {
      f.Write(FVec[static_cast<size_t>(i - 1)]);
      f.WriteLn();
    }
    // Closing belongs inside the try block, so an EInOutError raised while closing also gives
    // false. Other exception types pass through to the caller.
    f.CloseFile();
    return true;
  } catch (const EInOutError&) {
    return false;
  }
}

bool TIntVector::LoadFromFile(const std::string& FileName, bool AdjustVectorSize) {
  return vi::LoadFromFile(*this, FileName, AdjustVectorSize, false);
}

int TIntVector::ExportAsASC(const std::string& FName, const std::string& Comment) const {
  // The lambda supplies the number format, which the shared writer leaves to the calling class.
  return vi::ExportAsASC(*this, FName, Comment, "TIntVector", [](int32_t x) { return StrInt(x, 0); });
}

int TIntVector::ImportASC(const std::string& FName, std::string& Comment) {
  return vi::ImportASC(*this, FName, Comment);
}

std::string TIntVector::CRCofData() const { return vi::CRCofData(*this); }

}  // namespace qel

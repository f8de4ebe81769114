// The curve fitter's ASC tables. Whatever pairs the reader took, the table written back reads
// back to as many pairs.
#include "qel/math/Qel_math2.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fn = qelfuzz::PutFile("fit.asc", qelfuzz::AsText(Data, Size));
  qel::TCurveFit a;
  try {
    if (a.ImportASC(fn) != 0) return 0;
  } catch (const qel::EQELMath2Error&) {
    return 0;  // another column count
  }
  const std::string back = qelfuzz::ScratchDir::File("fit-back.asc");
  qelfuzz::Check(a.ExportAsASC(back, "back", 17).empty(), "a table cannot be written");
  qel::TCurveFit b;
  // Values the writer spells as no number (infinities, NaN) need not read back.
  if (b.ImportASC(back) == 0)
    qelfuzz::Check(b.NumData() == a.NumData(), "a written table reads back a different count");
  return 0;
}

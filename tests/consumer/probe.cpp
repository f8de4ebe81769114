// What a host writes against the installed package: unit headers by their <qel/...> paths and a
// call into each library. Exits with 0 when every answer is the expected one.
#include <qel/base/Qel_dstruct.h>
#include <qel/base/Qel_qelbase.h>
#include <qel/base/Qel_qelcolors.h>
#include <qel/base/Qel_stringl.h>
#include <qel/base/Qel_univconst.h>
#include <qel/chem/qelstoix.h>
#include <qel/design/qelvistrix.h>
#include <qel/geo/qelterrix.h>
#include <qel/math/Qel_math1.h>
#include <qel/math/Qel_openarrays.h>
#include <qel/platform/rtl/strutils.h>

#include <cstdio>
#include <string>

int main() {
  using namespace qel;
  int failures = 0;
  // A failed check is printed and counted but doesn't stop the run, so one run reports each wrong
  // answer.
  auto check = [&](bool ok, const char* what) {
    if (!ok) {
      std::printf("probe failed: %s\n", what);
      ++failures;
    }
  };

  check(IntToStr(-42) == "-42", "run-time layer");
  const std::string nine = "123456789";
  // 0xCBF43926 is the well-known CRC-32 check value for the nine ASCII digits "123456789".
  check(CRC32ofBuffer(TBytes(nine.begin(), nine.end()), 9) == 0xCBF43926u, "check sums");
  check(ObtainColorName(clRed) == "Red", "colour names");
  TDoubleArray data = {3, 1, 2};
  SortArray(data, true);
  check(data == TDoubleArray({1, 2, 3}), "sorting");
  TDouble2DArray grid = {{1, 2, 3}, {4, 5, 6}};
  // The grid is transposed in place: two rows of three become three rows of two, hence the size of
  // 3.
  check(TransposeArray(grid) == 0 && grid.size() == 3, "arrays");
  try {
    Factorial(-1);
    // Reached only if Factorial(-1) returns. check doesn't throw, so this counts one failure and
    // neither handler below runs.
    check(false, "exceptions cross the library boundary");
  } catch (const EQELMath1Error&) {
  } catch (...) {
    check(false, "exception type");
  }
  // The libraries are finalized in the reverse of this order, so the last one started is the first
  // one ended.
  qelterrix_Initialize();
  qelstoix_Initialize();
  qelvistrix_Initialize();
  qelvistrix_Finalize();
  qelstoix_Finalize();
  qelterrix_Finalize();
  if (failures == 0) std::printf("probe: all libraries answer\n");
  return failures == 0 ? 0 : 1;
}

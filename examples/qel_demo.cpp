// A small host program: reads numbers from text with the library's scanners, reports progress
// through the shared globals and writes the numbers back with the fixed-width formatters.
#include <cstdio>
#include <string>

#include "qel/base/Qel_dstruct.h"
#include "qel/base/Qel_qelbase.h"
#include "qel/base/Qel_qelcolors.h"
#include "qel/base/Qel_stringl.h"
#include "qel/base/Qel_univconst.h"
#include "qel/math/Qel_math1.h"
#include "qel/math/Qel_openarrays.h"

namespace {
void Feedback(double StateCnt) { std::printf("  progress step %.0f\n", StateCnt); }
}  // namespace

int main() {
  using namespace qel;
  MathFeedBackProc = Feedback;

  const std::string text = "  12.5, -3e2, 7., 0.125";
  std::printf("scanning \"%s\"\n", text.c_str());
  int pos = 1;
  double sum = 0;
  while (pos <= static_cast<int>(text.size())) {
    const int before = pos;
    const double v = ScanFloatInString(text, true, dsDot, pos);
    if (pos == before) break;  // nothing read: end of the numbers
    sum += v;
    std::printf("  value %s  (%s)\n", strff(v, 10, 3).c_str(), AutoFormatData(v, 4).c_str());
    ProcStat += 1.0;
    if (MathFeedBackProc) MathFeedBackProc(ProcStat.load());
    if (pos <= static_cast<int>(text.size()) && text[static_cast<size_t>(pos - 1)] == ',') ++pos;
  }
  std::printf("sum %s, grouped %s\n", FormatData(sum, 12, 2).c_str(), IntToStrGrouped(1234567, ',').c_str());
  std::printf("ln 1000! = %s\n", SigDigStr(uc_LnFactorial[1000], 12, 10, true).c_str());
  std::printf("elapsed %s\n", TimeString(3725.5, 0).c_str());

  // Sort with progress reports, then a compensated sum.
  TDoubleArray data = {5.5, -1.0, 3.25, 9.0, 0.5, 2.0};
  SortArray(data, true);
  TKahanSum kahan;
  for (double v : data) kahan.Add(v);
  std::printf("sorted:");
  for (double v : data) std::printf(" %s", AutoFormatData(v, 3).c_str());
  std::printf("  (sum %s)\n", AutoFormatData(kahan.Sum, 4).c_str());

  // A 2 x 3 array transposed in place.
  TDouble2DArray grid = {{1, 2, 3}, {4, 5, 6}};
  TransposeArray(grid);
  std::printf("transposed: %zu columns of %zu rows\n", grid.size(), grid[0].size());

  // Check sums, a colour name and a pattern search.
  const std::string check = "123456789";
  const TBytes bytes(check.begin(), check.end());
  std::printf("CRC-32 of \"%s\": %08X, SHA-1 of \"abc\": %s\n", check.c_str(), CRC32ofBuffer(bytes, 9),
              SHA1DigestToHex(SHA1FromString(std::string_view("abc"))).c_str());
  std::printf("red is %s\n", ObtainColorName(clRed, true).c_str());
  TGrep grep;
  grep.SetRegExp("[0-9]+\\.[0-9]*");
  int where = 0;
  if (grep.MatchString("version 12.5 of 2026", where))
    std::printf("pattern found at %d..%d\n", grep.MatchStartPos(), grep.MatchEndPos());
  return 0;
}

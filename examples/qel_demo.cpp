// A small host program: reads numbers from text with the library's scanners, reports progress
// through the shared globals and writes the numbers back with the fixed-width formatters.
#include <cstdio>
#include <string>

#include "base/Qel_qelbase.h"
#include "base/Qel_stringl.h"
#include "base/Qel_univconst.h"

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
  return 0;
}

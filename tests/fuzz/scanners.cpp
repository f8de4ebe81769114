// The number scanners and the run-time layer's decimal conversion under them. The first byte
// picks the options and the start position; the rest is the text. Where the text is one whole
// number, Val must agree with the standard conversion to the bit.
#include "qel/base/Qel_qelbase/scanners.h"

#include <charconv>
#include <cstring>

#include "qel/platform/rtl/numconv.h"
#include "tests/fuzz/fuzz.h"

namespace {

void CheckValAgainstFromChars(std::string_view Text) {
  double v = 0.0;
  int code = -1;
  qel::Val(Text, v, code);
  if (code != 0) {
    qelfuzz::Check(code >= 1 && static_cast<size_t>(code) <= Text.size() + 1, "Val code outside the text");
    return;
  }
  size_t i = 0;
  while (i < Text.size() && Text[i] == ' ') ++i;
  if (i < Text.size() && Text[i] == '+') ++i;
  const char* const first = Text.data() + i;
  const char* const last = Text.data() + Text.size();
  for (const char* p = first; p < last; ++p)
    if (std::strchr("0123456789.eE+-", *p) == nullptr) qelfuzz::Fail("Val took a character outside a number");
  double ref = 0.0;
  const auto r = std::from_chars(first, last, ref, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) return;  // the standard leaves the value alone
  qelfuzz::Check(r.ec == std::errc() && r.ptr == last, "Val took a text the standard conversion refuses");
  uint64_t a, b;
  std::memcpy(&a, &v, 8);
  std::memcpy(&b, &ref, 8);
  qelfuzz::Check(a == b, "Val differs from the standard conversion");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const uint8_t opts = Data[0];
  const std::string_view text = qelfuzz::AsText(Data + 1, Size - 1);
  const int start = (opts >> 4) - 2;  // -2 .. 13: also positions outside the text

  int pos = start;
  (void)qel::ScanDecimalInString(text, pos);
  pos = start;
  (void)qel::ScanHexInString(text, pos);
  pos = start;
  const double x = qel::ScanFloatInString(text, (opts & 1) != 0, static_cast<qel::TDecPSep>((opts >> 1) & 3), pos);
  qelfuzz::Check(!(x > 1.7976931348623157e308) && !(x < -1.7976931348623157e308), "ScanFloatInString not clamped");
  CheckValAgainstFromChars(text);
  return 0;
}

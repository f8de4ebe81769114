#include "qel/chem/Qel_CData/chemnames.h"

#include "qel/chem/Qel_CData/internal/tables.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

std::string CompressChemName(std::string_view Name) {
  std::string s = LowerCase(Name);
  // Fragments are plain ASCII and every code is 128 or above, so a replacement never takes part
  // in a later match: one pass per fragment gives the result of searching again from the start.
  for (int i = 0; i < CData_internal::kNumFragments; ++i) {
    const std::string_view frag = CData_internal::NameFragments[i];
    const char code = static_cast<char>(128 + i);
    size_t at = s.find(frag);
    if (at == std::string::npos) continue;
    std::string out;
    out.reserve(s.size());
    size_t from = 0;
    while (at != std::string::npos) {
      out.append(s, from, at - from);
      out.push_back(code);
      from = at + frag.size();
      at = s.find(frag, from);
    }
    out.append(s, from, std::string::npos);
    s = std::move(out);
  }
  return s;
}

std::string DeCompressChemName(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 4);
  for (const char ch : s) {
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 128)
      out.append(CData_internal::NameFragments[code - 128]);
    else
      out.push_back(ch);
  }
  return out;
}

}  // namespace qel

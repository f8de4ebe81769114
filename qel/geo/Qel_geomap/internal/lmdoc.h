// What the landmark and symbol documents share: the kind names, the root line's id, the reading
// of the next tag and the ranges that numbers read from a document are held to.
#pragma once

#include <string>
#include <string_view>

#include "qel/geo/Qel_geomap/unit.h"

namespace qel {
class TextFile;
}  // namespace qel

namespace qel::geomap_internal {

// Values read from documents that feed pixel arithmetic stay in these ranges.
inline constexpr int kLMMaxSymbolSize = 1000;
inline constexpr int kLMMaxArrowLength = 10000;
inline constexpr int kLMMaxDirection = 3600;
inline constexpr int kLMMaxCaptionSize = 500;
inline constexpr int kLMMaxCaptionOffset = 10000;

std::string LandMarkLower(std::string_view Text);
// One of the ten LMTypeNames (case ignored); anything else gives lmCross.
TLandMarkElement LandMarkKindFromName(const std::string& Text);
// The id attribute (read by name, blanks stripped, unescaped) of a lower-cased root line whose
// tag is RootTag.
std::string DocRootId(const std::string& LowerLine, std::string_view RootTag);
// An id without the blanks (character 32 only; a tab is part of the id) at both ends.
inline std::string DocTrimmedId(std::string_view Id) {
  const size_t b = Id.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(Id.substr(b, Id.find_last_not_of(' ') - b + 1));
}
// A caller's id as DocRootId gives a document's: lower-cased, blanks stripped at both ends.
inline std::string DocWantedId(std::string_view DataID) { return DocTrimmedId(LandMarkLower(DataID)); }
// The next tag of the geographic tag list, as ReadNextTagInTextFile gives it; a tag that the file
// ends inside (before its closing ">") gives the unknown index, so no cut tag enters as an entry.
int DocNextTag(TextFile& F, std::string& Attr, std::string& Content);
// Decimal value of the text clamped to Lo .. Hi.
int DocClampedDecimal(const std::string& Text, int Lo, int Hi);

}  // namespace qel::geomap_internal

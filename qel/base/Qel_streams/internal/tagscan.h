// The pieces of the attribute scanner and the tag readers.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qel::streams_internal {

// Result codes of FindXMLAttribValue.
enum TAttribScan : int { asPair = 0, asQuoteInName = 1, asEqualAfterEqual = 2, asEqualInValue = 3, asNothingLeft = 4 };

// The next name/value pair of Attribs from the 1-based Pos on (Pos moves past every character
// read). Name is stripped of blanks at both ends, Value is not; both view Attribs. A pair ends
// at the closing quote of a quoted value, at a blank or quote after an unquoted value, or at the
// end of the text.
TAttribScan FindXMLAttribValue(std::string_view Attribs, size_t& Pos, std::string_view& Name, std::string_view& Value);

// Index of the first entry equal to Name; the last index when none is.
template <class S>
int LookupTagName(std::string_view Name, std::span<const S> TagList) {
  for (size_t i = 0; i < TagList.size(); ++i)
    if (std::string_view(TagList[i]) == Name) return static_cast<int>(i);
  return static_cast<int>(TagList.size()) - 1;
}

}  // namespace qel::streams_internal

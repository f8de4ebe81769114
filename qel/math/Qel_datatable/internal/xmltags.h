// The tag names of the table's XML element, indexed by TDTxmlTags; the last is the sentinel a
// tag reader gives for an unknown tag.
#pragma once

#include <array>
#include <string_view>

#include "qel/math/Qel_datatable/unit.h"

namespace qel::datatable_internal {

inline constexpr std::array<std::string_view, datatable::xmlInvalid + 1> DTxmlTagNames = {
    "datatable", "/datatable", "comment",   "size", "colnames", "rownames", "colattrib", "rowattrib",
    "col",       "row",        "datacells", "cell", "vardef",   "idf",      "invalid"};

}  // namespace qel::datatable_internal

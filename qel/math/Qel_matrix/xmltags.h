// The matrix XML tags: the vocabulary of a matrix element in a document. For a two-dimensional
// matrix, for example:
//
//   <matrix>
//     <numcols>3</numcols><numrows>2</numrows>
//     <cell ix="2" iy="1">4.5</cell>
//   </matrix>
//
// (iz for the three-dimensional matrix, il and it for the four-dimensional one). A document
// walker reads the tags with the tag readers of Qel_streams, handing them MatXmlTagNames as the
// tag list (its last entry is the sentinel, so an unknown tag gives xmlInvalid), arms FirstCell
// of the matrix and passes each tag to the matrix's ProcessXmlTag, which a walker reaches by
// deriving from the matrix class.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qel {

enum TMatXmlTag : uint8_t {
  xmlMatNumCols,
  xmlMatNumRows,
  xmlMatNumLayers,
  xmlMatNumTimeSlots,
  xmlMatCell,
  xmlMatBegin,
  xmlMatEnd,
  xmlInvalid
};

inline constexpr std::array<std::string_view, 8> MatXmlTagNames = {"numcols", "numrows", "numplanes", "numtimeslots",
                                                                   "cell",    "matrix",  "/matrix",   "invalidtag"};

}  // namespace qel

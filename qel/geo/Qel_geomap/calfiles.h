// Calibration documents without a map: the block writer and the parser.
//
// A document holds "geomap" blocks told apart by their id attribute (compared without regard to
// case or to blanks at both ends, of the document's id and of the caller's; an empty id takes
// the first block). Ids, names and captions are written with the markup characters escaped
// (&amp; &lt; &gt; &quot;) and CR and LF as character references (&#13; &#10;), "=" as it is,
// and read back unescaped, byte for byte ("&#61;" reads as "="). The root line's attributes are
// found only at their start (outside the values, the name after a blank, then '="'), so no
// value can pass for one.
#pragma once

#include <string>

#include "qel/geo/Qel_geomap/unit.h"
#include "qel/geo/qelterrix_export.h"

namespace qel {

class TextFile;
class TStream;

// Writes one block (with the XML declaration first when WriteHeader) to a text file open for
// writing. A record whose ellipsoid ordinal lies outside the table is refused before anything
// is written (EQELGeoMapError "WriteRawCalDataToOpenXMLFile: ...").
QELTERRIX_EXPORT void WriteRawCalDataToOpenXMLFile(TextFile& F, bool WriteHeader, const std::string& DataID,
                                                   const TCalibData& CalibData, TCalibModel CalibModel);

// Reads the block DataID into CalibData and CalibModel: true when one was found; false when the
// file cannot be opened or holds no such block (a nil stream gives false). Only NumCalLines is
// cleared first: fields the block does not hold keep their values. Malformed content raises
// EQELGeoMapError ("ParseCalibData: ..."); nothing is ever stored beyond the record's limits.
// Every number must read whole and lie within the range of a double: a damaged or missing one
// refuses the document ("damaged number in <element>: "text"", "expected N numbers in a group
// of <element>: "[text]""); the values of a group are separated by commas. A block that ends
// before "</geomap>" (an element cut before its end tag included) is refused ("document ends
// before </geomap>"), from a file and from a stream alike.
QELTERRIX_EXPORT bool ParseCalibData(const std::string& FileName, const std::string& DataID, TCalibData& CalibData,
                                     TCalibModel& CalibModel);
QELTERRIX_EXPORT bool ParseCalibData(TStream* Stream, const std::string& DataID, TCalibData& CalibData,
                                     TCalibModel& CalibModel);

}  // namespace qel

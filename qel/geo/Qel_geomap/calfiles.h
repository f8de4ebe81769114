// Calibration documents without a map: the block writer and the parser.
//
// A document holds "geomap" blocks told apart by their id attribute (compared without regard to
// case or to blanks at both ends, of the document's id and of the caller's; a tab is part of an
// id; an empty id takes the first block). Ids, names and captions are written with the markup characters escaped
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
// Every number must read whole and is the double its text denotes, correctly rounded and not
// clamped, so every number the writers write reads back bit for bit; a damaged or missing one,
// or one whose text rounds beyond the largest double, refuses the document ("damaged number in
// <element>: "text"", "expected N numbers in a group of <element>: "[text]""). The values of a
// group are separated by commas, and only blanks, tabs and line ends stand around the groups
// ("text outside the groups of <element>: "text"", "unclosed group in <element>: "[text""). A
// block that ends before "</geomap>" (an element cut before its end tag, or one the input ends
// right after, included) is refused ("document ends before </geomap>"). A file, a stream and a
// stream that cannot seek read alike: a lone CR ends a line as CR LF and LF do, and a refused
// document leaves the same record with the same reason in every form.
QELTERRIX_EXPORT bool ParseCalibData(const std::string& FileName, const std::string& DataID, TCalibData& CalibData,
                                     TCalibModel& CalibModel);
QELTERRIX_EXPORT bool ParseCalibData(TStream* Stream, const std::string& DataID, TCalibData& CalibData,
                                     TCalibModel& CalibModel);

}  // namespace qel

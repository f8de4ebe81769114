// The attribute scanner and the tag readers: the whole of the libraries' markup reading. Their
// rules are a format contract for every document the libraries write.
//
// A tag list holds the lower-case names the caller recognises, end tags with their slash
// ("geomap", "/geomap"), and as its last entry a sentinel that no tag matches ("dummy"). A reader
// returns the 0-based index of the first entry equal to the lower-cased tag name, or the last
// index for an unknown tag.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "qel/base/Qel_streams/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

// The value of the attribute named AttName (case ignored) in the attribute text of a tag
// (name=value pairs separated by blanks, values in double quotes or without quotes), or an
// empty text. Names match whole: "size" never matches "capsize". The scan stops at the first
// malformed pair.
QELFUNDIX_EXPORT std::string ScanForXMLAttrib(std::string_view Attribs, std::string_view AttName);

// Reads the next tag from the position, skipping text before it and tags that start with "!"
// (comments and declarations, each ending at its first ">"). Attribs gets the attribute text
// (blanks around it removed). An element that is not empty ("<a ...>") also has its content read,
// up to the first end tag of the same name (case ignored, no nesting count), which is consumed;
// at the end of the input the content read so far is kept. An end tag returns the index of
// "/name". When the input ends before a tag, the name is empty.
QELFUNDIX_EXPORT int ReadNextTagInStream(TStream* Stream, std::span<const std::string> TagList, std::string& Attribs,
                                         std::string& Content);
QELFUNDIX_EXPORT int ReadNextTagInStream(TStream* Stream, std::span<const std::string_view> TagList,
                                         std::string& Attribs, std::string& Content);
QELFUNDIX_EXPORT int ReadNextTagInStream(TStream* Stream, std::initializer_list<std::string_view> TagList,
                                         std::string& Attribs, std::string& Content);
// The same on a text file open for reading; at the end of the file only the part of the content
// that ended with a ">" is kept.
QELFUNDIX_EXPORT int ReadNextTagInTextFile(TextFile& F, std::span<const std::string> TagList, std::string& Attribs,
                                           std::string& Content);
QELFUNDIX_EXPORT int ReadNextTagInTextFile(TextFile& F, std::span<const std::string_view> TagList, std::string& Attribs,
                                           std::string& Content);
QELFUNDIX_EXPORT int ReadNextTagInTextFile(TextFile& F, std::initializer_list<std::string_view> TagList,
                                           std::string& Attribs, std::string& Content);
// The same, telling also whether the file ended inside the tag, before its closing ">" (TagCut);
// such a tag is handed on as far as it was read, as by the forms above, so a reader that must
// not take a cut tag for a whole one can drop it.
QELFUNDIX_EXPORT int ReadNextTagInTextFile(TextFile& F, std::span<const std::string_view> TagList, std::string& Attribs,
                                           std::string& Content, bool& TagCut);

}  // namespace qel

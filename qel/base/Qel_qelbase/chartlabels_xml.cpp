// The text label's XML element "custtextlbl".
#include <iterator>
#include <string>
#include <string_view>

#include "qel/base/Qel_qelbase/chartlabels.h"
#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/base/Qel_streams/tags.h"
#include "qel/base/Qel_stringl/strings.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace {

// A position in the element's exponent form. 25 characters leave room for 17 significant
// digits, which every double needs to read back as itself (12 characters kept only four).
constexpr int kPosWidth = 25;

// An index past the end of the table gives an empty name, so an enumeration value outside its
// range writes nothing after the equals sign instead of reading beyond the array.
template <size_t N>
std::string_view NameOf(const std::string_view (&Table)[N], unsigned Index) {
  return Index < N ? Table[Index] : std::string_view();
}

std::string Hex6(TColor C) { return FormatHexDigits(static_cast<uint32_t>(C), 6); }

// The names come out in table order, parted by single blanks, whatever order the styles were set
// in: bold with underline gives "fsBold fsUnderline", and no style at all gives an empty string.
std::string StyleNames(TFontStyles Style) {
  std::string s;
  for (unsigned k = 0; k < std::size(xmlFontStyle); ++k) {
    if (!Style.Contains(static_cast<TFontStyle>(k))) continue;
    if (!s.empty()) s += ' ';
    s += xmlFontStyle[k];
  }
  return s;
}

// The reader's switch takes the number from ReadNextTagInTextFile as one of these values, so each
// value must be the position of its name in kLabelTags.
enum TLabelTag : uint8_t {
  ltPosXY,
  ltColors,
  ltShadowOfs,
  ltLayer,
  ltTransparent,
  ltVisible,
  ltAlignment,
  ltAttachMode,
  ltFont,
  ltStyle,
  ltCaption,
  ltEnd,
  ltDummy
};

constexpr std::string_view kLabelTags[] = {"posxy",   "colors",       "shadowofs",  "layer", "transparent",
                                           "visible", "alignment",    "attachmode", "font",  "style",
                                           "caption", "/custtextlbl", "dummy"};
// Only the count is checked here; two names swapped in the table would still compile and send a
// tag to the wrong case.
static_assert(std::size(kLabelTags) == ltDummy + 1);

int ScanInt(std::string_view Attribs, std::string_view Name) {
  int pos = 1;
  return ScanDecimalInString(ScanForXMLAttrib(Attribs, Name), pos);
}

// The writer puts colours out as hexadecimal digits after a $, so they cannot go through ScanInt,
// which reads decimals.
TColor ScanColor(std::string_view Attribs, std::string_view Name) {
  int pos = 1;
  return ScanHexInString(ScanForXMLAttrib(Attribs, Name), pos);
}

double ScanReal(std::string_view Attribs, std::string_view Name) {
  int pos = 1;
  return ScanFloatInString(ScanForXMLAttrib(Attribs, Name), true, dsBoth, pos);
}

// Sets Field to the member whose name is the attribute's value; an unknown name leaves it.
template <class E, size_t N>
void ScanEnum(std::string_view Attribs, std::string_view Name, const std::string_view (&Table)[N], E& Field) {
  // The result counts from 1, and nothing above 0 means no match, hence the test and the minus
  // one: "vaCenter" is found at 2 and stored as 1.
  const int ix = StringIx(ScanForXMLAttrib(Attribs, Name), std::span<const std::string_view>(Table, N));
  if (ix > 0) Field = static_cast<E>(ix - 1);
}

// The element's start line: the element name, the signature and, for a non-empty ID, the id.
bool IsStartLine(const std::string& Line, const std::string& LID) {
  // Only the line is lowered here; LID must arrive in lower case already, or an id with capitals
  // would never match.
  const std::string l = LowerCase(Line);
  // Both texts must stand in the same line. The comment line that the writer puts before the
  // element holds the signature but not the tag, so it is not taken for the start.
  if (l.find("<custtextlbl") == std::string::npos || l.find("zavrellon") == std::string::npos) return false;
  if (LID.empty()) return true;
  const size_t at = l.find("id=\"");
  if (at == std::string::npos) return false;
  // The four characters of id=" are skipped. Without a closing quote the rest of the line counts
  // as the id.
  const size_t from = at + 4;
  const size_t to = l.find('"', from);
  return StripLTBlanks(std::string_view(l).substr(from, to == std::string::npos ? std::string::npos : to - from)) ==
         LID;
}

}  // namespace

// Writes the element with one child to a line, each line indented by Indent blanks. Names and
// attributes have to agree with kLabelTags and the Scan helpers, through which ReadFromOpenXMLFile
// takes them back.
void TCustomTextLabel::WriteToOpenXMLFile(TextFile& F, bool CreateHeader, const std::string& ID, int Indent) const {
  const std::string ind = MultiChar(' ', Indent);
  if (CreateHeader) F.WriteLn(ind + "<?xml version=\"1.0\"?>");
  F.WriteLn();
  F.WriteLn(ind + "<!-- TCustomTextLabel / Zavrellon -->");
  // The tag, signature and id have to stay on one line, because IsStartLine looks at single lines.
  F.WriteLn(ind + "<custtextlbl sig=\"Zavrellon\" vers=\"1.0\" id=\"" + ID + "\">");
  F.WriteLn(ind + "  <posxy x=" + StrExp(FPosX, kPosWidth) + " y=" + StrExp(FPosY, kPosWidth) + " />");
  F.WriteLn(ind + "  <caption>" + FCaption + "</caption>");
  F.WriteLn(ind + "  <colors brd=$" + Hex6(FColorBrd) + " bg=$" + Hex6(FColorBkg) + " shdw=$" + Hex6(FColorShadow) +
            " />");
  F.WriteLn(ind + "  <shadowofs dx=" + std::to_string(FXShadow) + " dy=" + std::to_string(FYShadow) + " />");
  F.WriteLn(ind + "  <layer val=" + std::to_string(FLayer) + " />");
  // The chosen format must yield 1 for true, since the reader compares the scanned integer with 1.
  F.WriteLn(ind + "  <transparent val=" + BoolToStr(FTransPar, 3) + " />");
  F.WriteLn(ind + "  <visible val=" + BoolToStr(FVisible, 3) + " />");
  F.WriteLn(ind + "  <alignment horiz=" + std::string(NameOf(xmlAlignment, FAlignment)) +
            " vert=" + std::string(NameOf(xmlVerticalAlignment, FVertAlign)) + " />");
  F.WriteLn(ind + "  <attachmode val=" + std::string(NameOf(xmlTxtLblAttachMode, FAttachDat)) + " />");
  F.WriteLn(ind + "  <font name=\"" + FFont.Name() + "\" size=" + std::to_string(FFont.Size()) + " color=$" +
            Hex6(FFont.Color()) + " style=\"" + StyleNames(FFont.Style()) + "\" />");
  F.WriteLn(ind + "  <style val=" + std::string(NameOf(xmlTxtLblMode, FMode)) + " />");
  F.WriteLn(ind + "</custtextlbl>");
}

// Skips lines up to the wanted start line, then handles tags in whatever order they come until the
// closing tag. If no start line is found, it returns false with the fields untouched and without
// calling Changed.
bool TCustomTextLabel::ReadFromOpenXMLFile(TextFile& F, const std::string& ID) {
  const std::string lid = LowerCase(ID);
  std::string line;
  for (;;) {
    if (F.Eof()) return false;
    F.ReadLn(line);
    if (IsStartLine(line, lid)) break;
  }
  bool done = false;
  std::string attribs, content;
  while (!done) {
    const int tag = ReadNextTagInTextFile(F, kLabelTags, attribs, content);
    switch (tag) {
      case ltPosXY:
        FPosX = ScanReal(attribs, "x");
        FPosY = ScanReal(attribs, "y");
        break;
      case ltColors:
        FColorBrd = ScanColor(attribs, "brd");
        FColorBkg = ScanColor(attribs, "bg");
        FColorShadow = ScanColor(attribs, "shdw");
        break;
      case ltShadowOfs:
        FXShadow = ScanInt(attribs, "dx");
        FYShadow = ScanInt(attribs, "dy");
        break;
      case ltLayer: FLayer = ScanInt(attribs, "val"); break;
      case ltTransparent: FTransPar = ScanInt(attribs, "val") == 1; break;
      case ltVisible: FVisible = ScanInt(attribs, "val") == 1; break;
      case ltAlignment:
        ScanEnum(attribs, "horiz", xmlAlignment, FAlignment);
        ScanEnum(attribs, "vert", xmlVerticalAlignment, FVertAlign);
        break;
      case ltCaption: FCaption = content; break;
      // The end of the file is not tested here, so a closing tag on the very last line still
      // counts as success.
      case ltEnd: done = true; break;
      default:
        // Passed over; at the end of the file the element stays unfinished.
        if (F.Eof()) {
          // Tags read before the file ran out have already altered fields, and these are not
          // rolled back, so Changed is called on this path too.
          Changed();
          return false;
        }
        break;
    }
  }
  Changed();
  return true;
}

}  // namespace qel

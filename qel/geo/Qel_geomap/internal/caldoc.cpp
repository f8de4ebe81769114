#include "qel/geo/Qel_geomap/internal/caldoc.h"

#include <algorithm>
#include <cmath>

#include "qel/base/Qel_streams.h"
#include "qel/base/Qel_stringl.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/rtl/textfile.h"
#include "qel/platform/rtl/textformat.h"

namespace qel::geomap_internal {

namespace {

std::string LowerAZ(std::string_view Text) {
  std::string s(Text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The value of the attribute Name of a lower-cased root line, taken from Line (the same text in
// another case): the text after the first 'Name="' that stands outside the values (an even
// number of double quotes after "<geomap") and after a blank, up to the next double quote.
// Values never hold a double quote (it is written as an entity), so this is always an
// attribute's start, whatever "Name=" a value holds. Found is false without the attribute.
std::string CalRootAttribute(const std::string& Lower, const std::string& Line, std::string_view Name, bool& Found) {
  Found = false;
  const size_t tag = Lower.find("<geomap");
  if (tag == std::string::npos) return {};
  const std::string start = std::string(Name) + "=\"";
  bool inValue = false;
  for (size_t i = tag + 1; i < Lower.size(); ++i) {
    if (Lower[i] == '"') {
      inValue = !inValue;
    } else if (!inValue && static_cast<unsigned char>(Lower[i - 1]) <= ' ' &&
               Lower.compare(i, start.size(), start) == 0) {
      Found = true;
      const size_t q1 = i + start.size();
      const size_t q2 = Lower.find('"', q1);
      if (q2 == std::string::npos) return {};
      return Line.substr(q1, q2 - q1);
    }
  }
  return {};
}

[[noreturn]] void FailCalRead(const TCalRaise& Raise, const std::string& Reason) {
  Raise(Reason);
  throw EQELGeoMapError(Reason);
}

// A field without the blanks and line ends around it.
std::string_view TrimCalField(std::string_view Field) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!Field.empty() && blank(Field.front())) Field.remove_prefix(1);
  while (!Field.empty() && blank(Field.back())) Field.remove_suffix(1);
  return Field;
}

// The field as quoted in a refusal: at most 40 bytes of it.
std::string QuotedCalField(std::string_view Field) {
  return "\"" + std::string(Field.substr(0, 40)) + (Field.size() > 40 ? "...\"" : "\"");
}

// Calls Group with the text of each "[...]" of Content, in order. Only blanks, tabs and line
// ends stand before, between and after the groups: other text, and a group without its "]",
// refuses the document (no number of it is lost or read from the wrong group).
template <class F>
void ForEachCalGroup(const std::string& Content, std::string_view Element, const TCalRaise& Raise, F&& Group) {
  for (size_t i = 0;;) {
    i = Content.find_first_not_of(" \t\r\n", i);
    if (i == std::string::npos) return;
    const std::string_view rest = std::string_view(Content).substr(i);
    if (Content[i] != '[')
      FailCalRead(Raise, "text outside the groups of <" + std::string(Element) + ">: " + QuotedCalField(rest));
    const size_t b = Content.find(']', i + 1);
    if (b == std::string::npos)
      FailCalRead(Raise, "unclosed group in <" + std::string(Element) + ">: " + QuotedCalField(rest));
    Group(Content.substr(i + 1, b - i - 1));
    i = b + 1;
  }
}

// A number of the document is the double its text denotes (correctly rounded, without the
// scanners' clamp, so every double a writer writes reads back bit for bit), and it reads whole or
// the document is refused: the field (blanks and line ends around it aside) is an optional sign,
// digits with at most one separator of DecPSep, at least one digit, and, when AllowExp, "E" or
// "e", an optional sign and digits, as the scanners take a number. A text that rounds beyond
// the largest double refuses the document too; a damaged or missing number never reads as 0
// or as its leading digits.
double CalFloat(std::string_view Field, bool AllowExp, TDecPSep DecPSep, std::string_view Element,
                const TCalRaise& Raise) {
  const auto damaged = [&] {
    FailCalRead(Raise, "damaged number in <" + std::string(Element) + ">: " + QuotedCalField(Field));
  };
  const std::string_view f = TrimCalField(Field);
  const char* p = f.data();
  const char* const end = p + f.size();
  const auto isSep = [DecPSep](char c) {
    return (c == '.' && (DecPSep == dsDot || DecPSep == dsBoth)) ||
           (c == ',' && (DecPSep == dsComma || DecPSep == dsBoth));
  };
  const auto isSign = [](char c) { return c == '+' || c == '-'; };
  const bool neg = p < end && *p == '-';
  if (p < end && isSign(*p)) ++p;
  const char* const mantissa = p;
  TDecimalMantissa digits;
  p = digits.Read(p, end);
  int64_t count = p - mantissa;
  int64_t fraction = 0;
  if (p < end && isSep(*p)) {
    const char* const first = ++p;
    p = digits.Read(p, end);
    fraction = p - first;
    count += fraction;
  }
  const char* const mantissaEnd = p;
  int64_t exp10 = 0;
  if (AllowExp && p < end && (*p == 'E' || *p == 'e')) {
    ++p;
    const bool negExp = p < end && *p == '-';
    if (p < end && isSign(*p)) ++p;
    const char* const first = p;
    // Held far beyond any double's range, yet exact for every field that fits in memory.
    constexpr int64_t kExpCap = int64_t{1} << 50;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) exp10 = std::min(exp10 * 10 + (*p - '0'), kExpCap);
    if (p == first) damaged();
    if (negExp) exp10 = -exp10;
  }
  if (count == 0 || p != end) damaged();
  const double v = DecimalToDouble(neg, digits.W, exp10 - fraction + digits.Dropped, digits.Truncated,
                                   std::string_view(mantissa, static_cast<size_t>(mantissaEnd - mantissa)));
  if (!std::isfinite(v)) damaged();
  return v;
}

int32_t CalInt(std::string_view Field, std::string_view Element, const TCalRaise& Raise) {
  const std::string_view f = TrimCalField(Field);
  const bool digit = f.find_first_of("0123456789") != std::string_view::npos;
  int pos = 1;
  const int32_t v = digit ? ScanDecimalInString(f, pos) : 0;
  // The float scanner reads the same digits without wrapping: a difference is an overflow.
  int fpos = 1;
  if (!digit || pos != static_cast<int>(f.size()) + 1 || ScanFloatInString(f, false, dsDot, fpos) != v)
    FailCalRead(Raise, "damaged number in <" + std::string(Element) + ">: " + QuotedCalField(Field));
  return v;
}

// The comma-separated fields of a group, exactly Count of them.
std::vector<std::string_view> CalGroupFields(std::string_view Group, size_t Count, std::string_view Element,
                                             const TCalRaise& Raise) {
  std::vector<std::string_view> fields;
  size_t from = 0;
  for (;;) {
    const size_t c = Group.find(',', from);
    fields.push_back(Group.substr(from, c == std::string_view::npos ? std::string_view::npos : c - from));
    if (c == std::string_view::npos) break;
    from = c + 1;
  }
  if (fields.size() != Count)
    FailCalRead(Raise, "expected " + std::to_string(Count) + " numbers in a group of <" + std::string(Element) +
                           ">: \"[" + std::string(Group.substr(0, 40)) + (Group.size() > 40 ? "...]\"" : "]\""));
  return fields;
}

void ReadCalLineElement(const std::string& Attr, const std::string& Content, TCalibData& D, bool DropShortLines,
                        const TCalRaise& Raise) {
  if (D.NumCalLines >= kMaxCalLines)
    FailCalRead(Raise, "too many calibration lines (at most " + std::to_string(kMaxCalLines) + ")");
  TCalibLine& line = D.CalLines[static_cast<size_t>(D.NumCalLines)];
  line.NumPoints = 0;
  ++D.NumCalLines;
  const std::string type = ScanForXMLAttrib(Attr, "type");
  const std::string kind = LowerAZ(type);
  if (kind == "parallel")
    line.LineType = gtlParallel;
  else if (kind == "meridian")
    line.LineType = gtlMeridian;
  else
    FailCalRead(Raise, "invalid type of graticule line: type=\"" + type + "\"");
  line.LineValue = CalFloat(ScanForXMLAttrib(Attr, "value"), true, dsBoth, "calline value", Raise);
  const int32_t count = CalInt(ScanForXMLAttrib(Attr, "npoints"), "calline npoints", Raise);
  if (count < 0) FailCalRead(Raise, "negative number of calibration points");
  ForEachCalGroup(Content, "calline", Raise, [&](const std::string& g) {
    if (line.NumPoints >= kMaxCalPointsPerLine)
      FailCalRead(Raise,
                  "too many points in a calibration line (at most " + std::to_string(kMaxCalPointsPerLine) + ")");
    const auto f = CalGroupFields(g, 2, "calline", Raise);
    TCalPoint& pt = line.CalPoints[static_cast<size_t>(line.NumPoints)];
    pt.X = CalInt(f[0], "calline", Raise);
    pt.Y = CalInt(f[1], "calline", Raise);
    ++line.NumPoints;
  });
  if (line.NumPoints != count)
    FailCalRead(Raise, "specified number of calibration points and actual number does not match");
  if (DropShortLines && line.NumPoints < 3) --D.NumCalLines;
}

void ReadCalCornersElement(const std::string& Content, TCalibData& D, const TCalRaise& Raise) {
  size_t k = 0;
  ForEachCalGroup(Content, "corners", Raise, [&](const std::string& g) {
    if (k >= D.Corners.size()) FailCalRead(Raise, "too many corners (at most 4)");
    // Latitude up to the first comma, longitude after it (which may hold a decimal comma).
    const size_t c = g.find(',');
    if (c == std::string::npos)
      FailCalRead(Raise, "expected 2 numbers in a group of <corners>: \"[" + g.substr(0, 40) + "]\"");
    const double lat = CalFloat(std::string_view(g).substr(0, c), true, dsBoth, "corners", Raise);
    D.Corners[k].Longit = CalFloat(std::string_view(g).substr(c + 1), true, dsBoth, "corners", Raise);
    D.Corners[k].Latit = lat;
    ++k;
  });
}

void ReadCalQuadsElement(const std::string& Attr, const std::string& Content, TCalibData& D, const TCalRaise& Raise) {
  const int32_t count = CalInt(ScanForXMLAttrib(Attr, "npoints"), "calquads npoints", Raise);
  if (count < 0) FailCalRead(Raise, "negative number of calibration points");
  const std::string tooMany = "too many calibration quads (at most " + std::to_string(kMaxCalQuads) + ")";
  if (count > kMaxCalQuads) FailCalRead(Raise, tooMany);
  D.NumCalQuads = count;
  int32_t k = 0;
  ForEachCalGroup(Content, "calquads", Raise, [&](const std::string& g) {
    if (k >= kMaxCalQuads) FailCalRead(Raise, tooMany);
    const auto f = CalGroupFields(g, 4, "calquads", Raise);
    TCalQuad& q = D.CalQuads[static_cast<size_t>(k)];
    q.Latitude = CalFloat(f[0], false, dsDot, "calquads", Raise);
    q.Longitude = CalFloat(f[1], false, dsDot, "calquads", Raise);
    q.MapX = CalInt(f[2], "calquads", Raise);
    q.MapY = CalInt(f[3], "calquads", Raise);
    ++k;
  });
  if (k != count) FailCalRead(Raise, "specified number of calibration points and actual number does not match");
}

}  // namespace

std::string EscapeCalText(std::string_view Text) {
  std::string s;
  s.reserve(Text.size());
  for (char c : Text) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      // Line ends as character references: the readers take a document line by line.
      case '\r': s += "&#13;"; break;
      case '\n': s += "&#10;"; break;
      default: s += c;
    }
  }
  return s;
}

std::string UnescapeCalText(std::string_view Text) {
  // "&#61;" stands in documents written with "=" as a reference.
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#13;", '\r'}, {"&#10;", '\n'}, {"&#61;", '='}};
  std::string s;
  s.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    bool done = false;
    if (Text[i] == '&') {
      for (const auto& [name, c] : kEntities) {
        if (Text.substr(i, name.size()) == name) {
          s += c;
          i += name.size();
          done = true;
          break;
        }
      }
    }
    if (!done) s += Text[i++];
  }
  return s;
}

std::vector<std::string> CalDocLines(bool WriteHeader, const std::string& DataID, const TCalibData& Data,
                                     TCalibModel Model, bool StreamForm, const TCalRaise& Raise) {
  // Every other identifier would name another ellipsoid, and the reader refuses no identifier.
  if (Data.Ellipsoid >= GeoEllipsoidId.size())
    FailCalRead(Raise, "ellipsoid ordinal " + std::to_string(static_cast<int>(Data.Ellipsoid)) + " has no identifier");
  std::vector<std::string> lines;
  if (WriteHeader || StreamForm) lines.emplace_back("<?xml version=\"1.0\"?>");
  lines.emplace_back();
  lines.emplace_back("<!-- TGeoMap Calibration / Zavrellon -->");
  const size_t model = std::min<size_t>(Model, CalibModelNames.size() - 1);
  lines.push_back("<geomap sig=\"Zavrellon\" vers=\"1.0\" id=\"" + EscapeCalText(DataID) + "\" model=\"" +
                  std::string(CalibModelNames[model]) + "\" map=\"" + EscapeCalText(Data.MapFName) + "\" caption=\"" +
                  EscapeCalText(Data.Caption) + "\">");
  lines.emplace_back("<corners>");
  std::string corners;
  for (const TCoords& c : Data.Corners) corners += "[" + strff(c.Latit, 1, 5) + "," + strff(c.Longit, 1, 5) + "] ";
  lines.push_back(corners);
  lines.emplace_back("</corners>");
  if (Data.Resolution > 0 || StreamForm)
    lines.push_back("<resolution>" + strff(Data.Resolution, 1, 3) + "</resolution>");
  if (Data.UTMZone >= 1 && Data.UTMZone <= 60) {
    lines.push_back("<utmzone>" + std::to_string(Data.UTMZone) + "</utmzone>");
    lines.push_back("<utmsouth>" + BoolToStr(Data.UTMSouth, 0) + "</utmsouth>");
  }
  lines.push_back("<ellipsoid>" + std::string(GeoEllipsoidId[Data.Ellipsoid]) + "</ellipsoid>");
  const int numLines = std::clamp(Data.NumCalLines, 0, kMaxCalLines);
  for (int i = 0; i < numLines; ++i) {
    const TCalibLine& l = Data.CalLines[static_cast<size_t>(i)];
    const int n = std::clamp(l.NumPoints, 0, kMaxCalPointsPerLine);
    lines.push_back(std::string("<calline type=\"") + (l.LineType == gtlParallel ? "parallel" : "meridian") +
                    "\" value=\"" + FloatToStr(l.LineValue) + "\" npoints=\"" + std::to_string(n) + "\">");
    std::string pts;
    for (int j = 0; j < n; ++j) {
      const TCalPoint& p = l.CalPoints[static_cast<size_t>(j)];
      pts += "[" + std::to_string(p.X) + "," + std::to_string(p.Y) + "] ";
    }
    lines.push_back(pts);
    lines.emplace_back("</calline>");
  }
  const int numQuads = std::clamp(Data.NumCalQuads, 0, kMaxCalQuads);
  if (numQuads > 0 || StreamForm) {
    lines.push_back("<calquads npoints=\"" + std::to_string(numQuads) + "\">");
    std::string quads;
    for (int i = 0; i < numQuads; ++i) {
      const TCalQuad& q = Data.CalQuads[static_cast<size_t>(i)];
      quads += "[" + strff(q.Latitude, 1, 5) + "," + strff(q.Longitude, 1, 5) + "," + std::to_string(q.MapX) + "," +
               std::to_string(q.MapY) + "] ";
    }
    lines.push_back(quads);
    lines.emplace_back("</calquads>");
  }
  lines.emplace_back("</geomap>");
  return lines;
}

bool TFileCalSource::ReadLine(std::string& Line) {
  Line.clear();
  if (FFile.Eof()) return false;
  FFile.ReadLn(Line);
  return true;
}

int TFileCalSource::ReadTag(std::string& Attr, std::string& Content) {
  return ReadNextTagInTextFile(FFile, std::span<const std::string_view>(GeoMapTags), Attr, Content);
}

bool TFileCalSource::AtEnd() { return FFile.Eof(); }

// A stream that cannot seek, read through a one-byte look-ahead: whether it has ended is then
// known at once, without a byte being lost to the next read.
class TOneWayCalStream final : public TStream {
 public:
  explicit TOneWayCalStream(TStream* S) : FStream(S) {}
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* /*Buffer*/, int64_t /*Count*/) override { return 0; }
  int64_t Seek(int64_t /*Offset*/, TSeekOrigin /*Origin*/) override { return -1; }
  bool AtEnd();

 private:
  TStream* FStream;
  char FByte = 0;
  bool FHeld = false;
};

int64_t TOneWayCalStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  auto* p = static_cast<char*>(Buffer);
  int64_t n = 0;
  if (FHeld) {
    FHeld = false;
    *p++ = FByte;
    if (--Count == 0) return 1;
    n = 1;
  }
  return n + std::max<int64_t>(FStream->Read(p, Count), 0);
}

bool TOneWayCalStream::AtEnd() {
  if (!FHeld) FHeld = FStream->Read(&FByte, 1) == 1;
  return !FHeld;
}

TStreamCalSource::TStreamCalSource(TStream* S) : FStream(S) {
  if (S->Seek(0, soCurrent) < 0) {
    FOneWay = std::make_unique<TOneWayCalStream>(S);
    FStream = FOneWay.get();
  }
}

TStreamCalSource::~TStreamCalSource() = default;

bool TStreamCalSource::ReadLine(std::string& Line) {
  Line.clear();
  if (FEnded) return false;
  // A CR ends a line as an LF does, as in a text file; the LF of a CR LF then gives an empty
  // line, which is never a root line.
  bool eos = false;
  Line = ReadLnStream(FStream, eos, 2);
  if (eos) {
    FEnded = true;
    return !Line.empty();
  }
  return true;
}

int TStreamCalSource::ReadTag(std::string& Attr, std::string& Content) {
  return ReadNextTagInStream(FStream, std::span<const std::string_view>(GeoMapTags), Attr, Content);
}

bool TStreamCalSource::AtEnd() {
  if (FOneWay) return FOneWay->AtEnd();
  const int64_t pos = FStream->Position();
  return pos >= FStream->Size();
}

bool FindCalRoot(TCalLineSource& Source, const std::string& DataID,
                 const std::function<void(const TCalRootLine&)>& OnCandidate) {
  // Blanks around the caller's id do not count, as around the document's; only an empty id
  // takes any block.
  const std::string wanted = StripLTBlanks(LowerAZ(DataID));
  std::string line;
  while (Source.ReadLine(line)) {
    const std::string lower = LowerAZ(line);
    if (lower.find("<geomap") == std::string::npos || lower.find("zavrellon") == std::string::npos) continue;
    TCalRootLine root;
    bool found = false;
    root.Id = StripLTBlanks(UnescapeCalText(CalRootAttribute(lower, lower, "id", found)));
    root.Model = CalRootAttribute(lower, lower, "model", root.HasModel);
    root.MapLower = UnescapeCalText(CalRootAttribute(lower, lower, "map", found));
    root.MapAsRead = UnescapeCalText(CalRootAttribute(lower, line, "map", found));
    root.Caption = UnescapeCalText(CalRootAttribute(lower, line, "caption", found));
    OnCandidate(root);
    if (DataID.empty() || wanted == root.Id) return true;
  }
  return false;
}

void ReadCalBlockTags(TCalLineSource& Source, TCalibData& Data, bool DropShortLines, const TCalRaise& Raise) {
  for (;;) {
    std::string attr, content;
    const int tag = Source.ReadTag(attr, content);
    if (tag == 1) return;
    // An element whose end tag the input lacks (a stream keeps what it read of it, a file drops
    // it), one that the input ends right after, and a block without "</geomap>" are refused
    // alike by every form, before the element is used.
    if (Source.AtEnd()) FailCalRead(Raise, "document ends before </geomap>");
    if (tag >= 15 || tag < 0) return;
    switch (tag) {
      case 2: ReadCalLineElement(attr, content, Data, DropShortLines, Raise); break;
      case 3: ReadCalCornersElement(content, Data, Raise); break;
      case 4: Data.Resolution = CalFloat(content, true, dsBoth, "resolution", Raise); break;
      case 8: ReadCalQuadsElement(attr, content, Data, Raise); break;
      case 12: Data.UTMZone = CalInt(content, "utmzone", Raise); break;
      case 13: Data.UTMSouth = LowerAZ(content) == "true"; break;
      case 14: {
        const auto it = std::find(GeoEllipsoidId.begin(), GeoEllipsoidId.end(), content);
        if (it == GeoEllipsoidId.end()) FailCalRead(Raise, "unknown ellipsoid: \"" + content + "\"");
        Data.Ellipsoid = static_cast<TGeoEllipsoid>(it - GeoEllipsoidId.begin());
        break;
      }
      default: break;
    }
  }
}

}  // namespace qel::geomap_internal

// The model table's XML element. One tag per line:
//
//   <datatable id="MBLModel">
//   <comment>text</comment>
//   <size>columns rows</size>
//   <vardef> <col ix="c">scale ordinal</col> ... </vardef>
//   <idf> <col ix="c" slot="s">identifier</col> ... (filled slots only) </idf>
//   <colnames> <col ix="c">name</col> ... </colnames>      <rownames> <row ix="r">... </rownames>
//   <colattrib> <col ix="c">attribute</col> ... </colattrib>  <rowattrib> likewise </rowattrib>
//   <datacells> <row ix="r">the row's values as stored</row> ... </datacells>
//   <cell> <row ix="r">the row's cell states</row> ... </cell>
//   </datatable>
//
// Values are the shortest decimal texts that read back to the same double ("NAN", "INF",
// "-INF" for the rest), so a table round-trips bit for bit.
#include <charconv>
#include <cmath>
#include <string>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/base/Qel_streams/tags.h"
#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_membl/internal/membl.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/textfile.h"

namespace qel::membl_internal {

// Works byte by byte: a line feed becomes "&#10;", while bytes from 128 up pass unchanged, so the
// encoding of the text does not matter. The apostrophe can stay because attributes are written in
// double quotes.
std::string XmlEscape(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  for (const char ch : S) {
    const auto u = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Line breaks and other controls too, so that every element stays on its line.
        if (u < 32) {
          out += "&#" + std::to_string(u) + ";";
        } else {
          out += ch;
        }
    }
  }
  return out;
}

// Undoes XmlEscape in a single pass and does not look at its own output again, so "&amp;lt;" gives
// the text "&lt;" and not "<". An ampersand that starts no known entity is copied as it stands.
std::string XmlUnescape(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  size_t i = 0;
  while (i < S.size()) {
    if (S[i] == '&') {
      const size_t semi = S.find(';', i);
      // At most five characters may stand between & and the semicolon, enough for "quot" or
      // "#x0FF"; a stray ampersand thus does not pair with a distant semicolon.
      if (semi != std::string_view::npos && semi - i <= 6) {
        const std::string_view ent = S.substr(i + 1, semi - i - 1);
        int code = -1;
        if (ent == "amp")
          code = '&';
        else if (ent == "lt")
          code = '<';
        else if (ent == "gt")
          code = '>';
        else if (ent == "quot")
          code = '"';
        else if (ent == "apos")
          code = '\'';
        else if (ent.size() >= 2 && ent[0] == '#') {
          int v = 0;
          const bool hex = ent[1] == 'x' || ent[1] == 'X';
          const std::string_view digits = ent.substr(hex ? 2 : 1);
          const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
          // The digits must be used up entirely and fit one byte. In "a&#10;b" the digits "10"
          // give code 10, and reading goes on at the b; "&#300;" stays plain text.
          if (ec == std::errc() && p == digits.data() + digits.size() && !digits.empty() && v >= 0 && v <= 255)
            code = v;
        }
        if (code >= 0) {
          out += static_cast<char>(code);
          i = semi + 1;
          continue;
        }
      }
    }
    out += S[i++];
  }
  return out;
}

namespace {

std::string MemblNumText(double v) {
  // The special values are written in the capitals that MemblParseDouble compares with; to_chars
  // would write them in lower case.
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char buf[32];
  // Without a precision to_chars picks the shortest text that reads back to the same double, 0.1
  // as "0.1". That takes at most 24 characters, so the buffer suffices and the error code is not
  // needed.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Drops every character up to code 32, line breaks and tabs included. The result is a view into
// the caller's text and must not outlive it.
std::string_view MemblTrim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

// A whole decimal integer (sign and at most ten digits), blanks around it allowed.
bool MemblParseInt(std::string_view s, int& v) {
  s = MemblTrim(s);
  const size_t sign = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  // Refuses blank text and a sign without digits; the limit of ten digits also keeps the sum below
  // far inside a long long.
  if (s.size() <= sign || s.size() - sign > 10) return false;
  for (size_t i = sign; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  const std::string t(s);
  int pos = 1;
  const long long wide = ScanDecimalInString(t, pos);
  // Ten digits may pass 32 bits: check on the text's own value.
  long long exact = 0;
  for (size_t i = sign; i < s.size(); ++i) exact = exact * 10 + (s[i] - '0');
  if (s[0] == '-') exact = -exact;
  if (exact != wide) return false;
  v = static_cast<int>(wide);
  return true;
}

bool MemblParseDouble(std::string_view s, double& v) {
  if (s == "NAN")
    v = std::nan("");
  else if (s == "INF")
    v = INFINITY;
  else if (s == "-INF")
    v = -INFINITY;
  else {
    const std::string t(s);
    int pos = 1;
    v = ScanFloatInString(t, true, dsDot, pos);
    // Positions count from 1, so after "2.5" the scan must stand at 4. If it stops earlier,
    // something other than the number follows and the text is refused.
    return pos == static_cast<int>(t.size()) + 1 && !t.empty();
  }
  return true;
}

// Calls Fn(attributes, content) for every element of Text; false when Fn refuses one.
template <class Fn>
bool MemblForEachElement(std::string_view Text, std::string_view Name, Fn&& fn) {
  TStringStream s{std::string(Text)};
  std::string attr, content;
  // The second name is a filler that marks the end of the list: any index other than 0 means that
  // no further element called Name was found.
  const std::string_view tags[] = {Name, "$none$"};
  while (s.Position() < s.Size()) {
    const int ix = ReadNextTagInStream(&s, std::span<const std::string_view>(tags), attr, content);
    if (ix != 0) {
      // Only blanks may remain after the last element.
      if (!MemblTrim(content).empty() || !attr.empty()) return false;
      break;
    }
    // The elements may come in any order and number, none included; the callers find the place by
    // the ix attribute, so of two elements with the same index the later one wins.
    if (!fn(attr, content)) return false;
  }
  return true;
}

// Indices count from 1 to hi. With hi 0, as in a table without rows, every index is refused.
bool MemblIndexAttr(const std::string& attr, std::string_view name, int hi, int& v) {
  return MemblParseInt(ScanForXMLAttrib(attr, name), v) && v >= 1 && v <= hi;
}

}  // namespace

void WriteTableXml(TextFile& F, const TDataTable& T, std::string_view Id) {
  const int nc = T.NrOfColumns();
  const int nr = T.NrOfRows();
  F.WriteLn("<datatable id=\"" + XmlEscape(Id) + "\">");
  F.WriteLn("<comment>" + XmlEscape(T.Comment()) + "</comment>");
  // Must come before everything but the comment, because ReadTableXml refuses the other elements
  // until it knows the size.
  F.WriteLn("<size>" + std::to_string(nc) + " " + std::to_string(nr) + "</size>");
  F.WriteLn("<vardef>");
  for (int c = 1; c <= nc; ++c)
    F.WriteLn("<col ix=\"" + std::to_string(c) + "\">" + std::to_string(int{T.MScaleType(c)}) + "</col>");
  F.WriteLn("</vardef>");
  F.WriteLn("<idf>");
  // Identifiers are written for every column whatever its scale, unlike in the binary file. As
  // empty slots are left out, each element has to name its slot.
  for (int c = 1; c <= nc; ++c)
    for (int s = 0; s <= kMaxNominalID; ++s) {
      const std::string id = T.NominalID(c, s);
      if (!id.empty())
        F.WriteLn("<col ix=\"" + std::to_string(c) + "\" slot=\"" + std::to_string(s) + "\">" + XmlEscape(id) +
                  "</col>");
    }
  F.WriteLn("</idf>");
  F.WriteLn("<colnames>");
  for (int c = 1; c <= nc; ++c)
    F.WriteLn("<col ix=\"" + std::to_string(c) + "\">" + XmlEscape(T.ColName(c).str()) + "</col>");
  F.WriteLn("</colnames>");
  F.WriteLn("<rownames>");
  for (int r = 1; r <= nr; ++r)
    F.WriteLn("<row ix=\"" + std::to_string(r) + "\">" + XmlEscape(T.RowName(r).str()) + "</row>");
  F.WriteLn("</rownames>");
  F.WriteLn("<colattrib>");
  for (int c = 1; c <= nc; ++c)
    F.WriteLn("<col ix=\"" + std::to_string(c) + "\">" + std::to_string(T.ColAttrib(c)) + "</col>");
  F.WriteLn("</colattrib>");
  F.WriteLn("<rowattrib>");
  for (int r = 1; r <= nr; ++r)
    F.WriteLn("<row ix=\"" + std::to_string(r) + "\">" + std::to_string(T.RowAttrib(r)) + "</row>");
  F.WriteLn("</rowattrib>");
  std::string line;
  F.WriteLn("<datacells>");
  for (int r = 1; r <= nr; ++r) {
    line = "<row ix=\"" + std::to_string(r) + "\">";
    for (int c = 1; c <= nc; ++c) {
      if (c > 1) line += ' ';
      // Takes the number straight from the matrix, and the reader puts it back with SetVal in the
      // same way.
      line += MemblNumText(T.NumericData->GetVal(c, r));
    }
    F.WriteLn(line + "</row>");
  }
  F.WriteLn("</datacells>");
  F.WriteLn("<cell>");
  for (int r = 1; r <= nr; ++r) {
    line = "<row ix=\"" + std::to_string(r) + "\">";
    for (int c = 1; c <= nc; ++c) {
      if (c > 1) line += ' ';
      line += std::to_string(int{T.CellState(c, r)});
    }
    F.WriteLn(line + "</row>");
  }
  F.WriteLn("</cell>");
  F.WriteLn("</datatable>");
}

// Fills T as it goes, so after false the table may be resized and half filled; callers should hand
// in a scratch table, as ProcessXmlTag does. Except for the size, the sections may be missing, and
// then T keeps what it holds after Resize.
bool ReadTableXml(std::string_view Text, TDataTable& T) {
  static constexpr std::string_view kTags[] = {"datatable", "comment",   "size",      "vardef",    "idf",  "colnames",
                                               "rownames",  "colattrib", "rowattrib", "datacells", "cell", "$invalid$"};
  // These values are positions in kTags, so both lists must keep the same order. The last name
  // there, "$invalid$", has no value here and is tested by its index, 11.
  enum { tTable, tComment, tSize, tVarDef, tIdf, tColNames, tRowNames, tColAttrib, tRowAttrib, tCells, tStates };
  TStringStream outer{std::string(Text)};
  std::string attr, body;
  // Only the first element of Text is looked at, and it must be the table.
  if (ReadNextTagInStream(&outer, std::span<const std::string_view>(kTags), attr, body) != tTable) return false;
  TStringStream s{body};
  bool sized = false;
  int nc = 0, nr = 0;
  std::string content;
  while (s.Position() < s.Size()) {
    const int tag = ReadNextTagInStream(&s, std::span<const std::string_view>(kTags), attr, content);
    if (tag == tSize) {
      const auto text = MemblTrim(content);
      const size_t gap = text.find(' ');
      // The first blank splits the text, so "3 2" gives 3 columns and 2 rows. A second size
      // element is refused, since it would resize a table that may already be partly filled.
      if (sized || gap == std::string_view::npos || !MemblParseInt(text.substr(0, gap), nc) ||
          !MemblParseInt(text.substr(gap + 1), nr) || nc < 0 || nr < 0)
        return false;
      // Each cell takes at least two characters of the element: no size the text cannot back.
      if (static_cast<long long>(nc) * nr > static_cast<long long>(Text.size()) ||
          static_cast<long long>(nc) + nr > static_cast<long long>(Text.size()))
        return false;
      T.Resize(nc, nr);
      sized = true;
      continue;
    }
    if (tag == tComment) {
      T.SetFComment(XmlUnescape(content));
      continue;
    }
    if (tag == static_cast<int>(std::size(kTags)) - 1) {
      // The end of the element, or an unknown tag.
      if (!attr.empty() || !MemblTrim(content).empty()) return false;
      break;
    }
    // The handlers below check their indices against nc and nr, which are known only after the
    // size element.
    if (!sized) return false;
    bool ok = true;
    switch (tag) {
      case tVarDef:
        // The number is checked against the enum's range before the cast, so no undefined scale
        // reaches the table.
        ok = MemblForEachElement(content, "col", [&](const std::string& a, const std::string& v) {
          int c = 0, st = 0;
          if (!MemblIndexAttr(a, "ix", nc, c) || !MemblParseInt(v, st) || st < stUnknown || st > stRatio) return false;
          T.SetMScaleType(c, static_cast<TMScaleType>(st));
          return true;
        });
        break;
      case tIdf:
        ok = MemblForEachElement(content, "col", [&](const std::string& a, const std::string& v) {
          int c = 0, slot = 0;
          if (!MemblIndexAttr(a, "ix", nc, c) || !MemblParseInt(ScanForXMLAttrib(a, "slot"), slot) || slot < 0 ||
              slot > kMaxNominalID)
            return false;
          T.SetNominalID(c, slot, XmlUnescape(v));
          return true;
        });
        break;
      case tColNames:
      case tColAttrib:
        ok = MemblForEachElement(content, "col", [&](const std::string& a, const std::string& v) {
          int c = 0, at = 0;
          if (!MemblIndexAttr(a, "ix", nc, c)) return false;
          // Names and attributes share one handler because both address a column by ix; they
          // differ in that a name is any text to be unescaped and an attribute must be a whole
          // number.
          if (tag == tColNames) {
            T.SetColName(c, XmlUnescape(v));
            return true;
          }
          if (!MemblParseInt(v, at)) return false;
          T.SetColAttrib(c, at);
          return true;
        });
        break;
      case tRowNames:
      case tRowAttrib:
        ok = MemblForEachElement(content, "row", [&](const std::string& a, const std::string& v) {
          int r = 0, at = 0;
          if (!MemblIndexAttr(a, "ix", nr, r)) return false;
          if (tag == tRowNames) {
            T.SetRowName(r, XmlUnescape(v));
            return true;
          }
          if (!MemblParseInt(v, at)) return false;
          T.SetRowAttrib(r, at);
          return true;
        });
        break;
      case tCells:
      case tStates:
        ok = MemblForEachElement(content, "row", [&](const std::string& a, const std::string& v) {
          int r = 0;
          if (!MemblIndexAttr(a, "ix", nr, r)) return false;
          // With nc 3, "1 NAN 2.5" is cut into "1", "NAN" and "2.5"; trimming the rest after each
          // cut lets several blanks stand between two values.
          std::string_view rest = MemblTrim(v);
          for (int c = 1; c <= nc; ++c) {
            // Fewer values than columns end here; more of them leave a rest and fail at the return
            // after the loop.
            if (rest.empty()) return false;
            const size_t gap = rest.find(' ');
            const std::string_view tok = rest.substr(0, gap);
            rest = gap == std::string_view::npos ? std::string_view{} : MemblTrim(rest.substr(gap));
            if (tag == tCells) {
              double x = 0.0;
              if (!MemblParseDouble(tok, x)) return false;
              T.NumericData->SetVal(c, r, x);
            } else {
              int st = 0;
              // A cell state is stored in one byte, so a larger number is refused before the cast
              // could cut it down.
              if (!MemblParseInt(tok, st) || st < 0 || st > 255) return false;
              T.SetCellState(c, r, static_cast<uint8_t>(st));
            }
          }
          return rest.empty();
        });
        break;
      // Reached by a datatable nested inside the table.
      default: ok = false;
    }
    if (!ok) return false;
  }
  // False when no size element was found, even if nothing else was wrong.
  return sized;
}

}  // namespace qel::membl_internal

// The learner's two model files: the XML document and the binary file of counted lines and
// little-endian numbers.
#include <cstring>
#include <memory>
#include <optional>

#include "qel/base/Qel_streams/mixedfstream.h"
#include "qel/base/Qel_streams/tags.h"
#include "qel/base/Qel_stringl/strings.h"
#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_membl/internal/membl.h"
#include "qel/math/Qel_membl/membl.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

using membl_internal::ReadTableXml;
using membl_internal::WriteTableXml;
using membl_internal::XmlEscape;
using membl_internal::XmlUnescape;

namespace {

// MemblReadBin compares this text exactly, case included, and gives -1 when the first counted line
// differs, so a changed text makes the files already stored unreadable.
constexpr std::string_view kMemblBinSig = "TMemBasedLearner/Morvelda";
// One line for each identifier slot from 0 to kMaxNominalID, hence the + 1.
constexpr int kMemblIdLines = kMaxNominalID + 1;

// Only A to Z change and the length stays the same, so a position found in the lowered copy also
// fits the original string; MemblReadBin relies on this to cut out the "dataid=" prefix.
std::string MemblLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Strips spaces only; tabs and line breaks at the ends stay.
std::string MemblStripBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The table takes the model's handlers back after an Assign, which copies the source's.
struct TMemblHandlers {
  // A handler added here must also be added to the constructor and to Restore, or it is lost
  // whenever a model is loaded.
  TNotifyEvent OnChange, OnChangeSetup, OnChangeNames, OnChangeAttrib, OnChangeCellState;
  TOnPercentDoneEvent OnPercentDone;
  TDataTableResizeEvent OnResize;
  explicit TMemblHandlers(const TDataTable& T)
      : OnChange(T.OnChange),
        OnChangeSetup(T.OnChangeSetup),
        OnChangeNames(T.OnChangeNames),
        OnChangeAttrib(T.OnChangeAttrib),
        OnChangeCellState(T.OnChangeCellState),
        OnPercentDone(T.OnPercentDone),
        OnResize(T.OnResize) {}
  void Restore(TDataTable& T) const {
    T.OnChange = OnChange;
    T.OnChangeSetup = OnChangeSetup;
    T.OnChangeNames = OnChangeNames;
    T.OnChangeAttrib = OnChangeAttrib;
    T.OnChangeCellState = OnChangeCellState;
    T.OnPercentDone = OnPercentDone;
    T.OnResize = OnResize;
  }
};

// The order matters: the handlers are saved before Assign overwrites them and put back before
// Recompute, which then works on the new rows with the learner's own handlers in place.
void MemblAdoptTable(TMemBasedLearner& L, const TDataTable& Src) {
  const TMemblHandlers keep(*L.ModelData);
  L.ModelData->Assign(&Src);
  keep.Restore(*L.ModelData);
  membl_internal::Access::Recompute(L);
}

// A cursor over the binary file's bytes: every read checks what is left.
struct TMemblBinReader {
  // Pos never passes Buf.size(), so Left cannot wrap around. A read that fails may already have
  // moved Pos, as Counted does on a wrong line end, so the callers give up at the first false.
  std::string Buf;
  size_t Pos = 0;
  size_t Left() const { return Buf.size() - Pos; }
  bool Int(int32_t& v) {
    if (Left() < 4) return false;
    uint32_t u = 0;
    // Starts at the highest byte and shifts down to the lowest, which gives the same number on any
    // host: the bytes 2C 01 00 00 become 0x0000012C, that is 300.
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(Buf[Pos + static_cast<size_t>(i)]);
    Pos += 4;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool Double(double& v) {
    if (Left() < 8) return false;
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(Buf[Pos + static_cast<size_t>(i)]);
    Pos += 8;
    // Copies the bit pattern instead of converting the number, so NaN and infinities come through
    // too.
    std::memcpy(&v, &u, 8);
    return true;
  }
  bool Byte(uint8_t& v) {
    if (Left() < 1) return false;
    v = static_cast<uint8_t>(Buf[Pos++]);
    return true;
  }
  // A counted line takes exactly its count of characters, line breaks included, then CR LF.
  bool Counted(std::string& s) {
    int32_t n = 0;
    // The + 2 reserves room for CR LF, which keeps the two Buf accesses below inside the buffer.
    // The text "abc" takes 9 bytes: 4 for the count, 3 characters, 2 for the line end.
    if (!Int(n) || n < 0 || static_cast<size_t>(n) + 2 > Left()) return false;
    s.assign(Buf, Pos, static_cast<size_t>(n));
    Pos += static_cast<size_t>(n);
    if (Buf[Pos] != '\r' || Buf[Pos + 1] != '\n') return false;
    Pos += 2;
    return true;
  }
  // A bare line runs to CR LF; control characters other than the tab are dropped.
  bool Bare(std::string& s) {
    // The search stops at the first CR LF pair; a lone CR or LF before it counts as a control
    // character and is dropped.
    const size_t end = Buf.find("\r\n", Pos);
    if (end == std::string::npos) return false;
    s.clear();
    for (size_t i = Pos; i < end; ++i)
      if (static_cast<unsigned char>(Buf[i]) >= 32 || Buf[i] == '\t') s += Buf[i];
    Pos = end + 2;
    return true;
  }
};

void MemblWriteCounted(TMixedFStream& f, std::string_view s) {
  // The count leaves out the line end that WriteLn adds; Counted expects that line end right after
  // the counted characters.
  f.WriteInteger(static_cast<int32_t>(s.size()));
  f.WriteLn(s);
}

// The settings a binary file holds beside the table.
struct TMemblBinModel {
  std::string DataId, Comment, ModelName;
  int K = 3;
  TMBLDistMode Dist = mblDistEuclid;
  TMBLScalingMode Scaling = mblUnscaled;
  TMBLLocalModel Local = mblLMAverage;
};

// 0 read, -1 another signature, -2 damaged.
int MemblReadBin(TMemblBinReader& in, TMemblBinModel& m, TDataTable& t) {
  std::string line;
  // A file whose first four bytes do not form a fitting count ends here with -2; -1 needs a
  // well-formed first line with other text.
  if (!in.Counted(line)) return -2;
  if (line != kMemblBinSig) return -1;
  std::string version;
  if (!in.Counted(version) || !in.Counted(line)) return -2;
  const bool oldLayout = version == "vers=1.000";
  // The prefix is searched for without regard to case, and 7 is its length. A line without it is
  // taken whole as the id.
  const size_t at = MemblLower(line).find("dataid=");
  if (at != std::string::npos) line.erase(at, 7);
  m.DataId = line;
  if (!in.Counted(m.Comment) || !in.Counted(m.ModelName)) return -2;
  int32_t k = 0, dm = 0, sm = 0, lm = 0;
  if (!in.Int(k) || !in.Int(dm) || !in.Int(sm) || !in.Int(lm)) return -2;
  // A k out of range is pulled into 1..100, whereas a mode number out of range makes the file
  // count as damaged, since it would be cast to an enum value that does not exist.
  m.K = std::clamp(k, 1, 100);
  if (dm < 0 || dm > mblDistMahalanobis || sm < 0 || sm > mblStandardized || lm < 0 || lm > mblLMRegress) return -2;
  m.Dist = static_cast<TMBLDistMode>(dm);
  m.Scaling = static_cast<TMBLScalingMode>(sm);
  m.Local = static_cast<TMBLLocalModel>(lm);
  std::string tableComment;
  int32_t nc = 0, nr = 0, idCount = 0;
  if (!in.Counted(tableComment) || !in.Int(nc) || !in.Int(nr) || !in.Int(idCount)) return -2;
  // The least the rest of the file takes for nc x nr: scales, names, attributes, cells.
  if (nc < 1 || nr < 1 || idCount < 0) return -2;
  const auto unc = static_cast<uint64_t>(nc), unr = static_cast<uint64_t>(nr);
  // A column takes at least 14 bytes (scale 4, empty name 6, attribute 4), a row 10 (empty name 6,
  // attribute 4), a cell 9 (value 8, state 1); 2 columns by 3 rows need 28 + 30 + 54 = 112. The
  // first test keeps 9 * unc * unr from overflowing in the second, and both come before Resize so
  // that a false size cannot ask for huge memory.
  if (unc * unr > in.Left() / 9 || 14 * unc + 10 * unr + 9 * unc * unr > in.Left()) return -2;
  t.Resize(nc, nr);
  t.SetFComment(tableComment);
  for (int c = 1; c <= nc; ++c) {
    int32_t st = 0;
    if (!in.Int(st) || st < stUnknown || st > stRatio) return -2;
    t.SetMScaleType(c, static_cast<TMScaleType>(st));
    if (st != stNominal && st != stOrdinal) continue;
    // Even an empty bare line takes two bytes for its CR LF.
    if (static_cast<uint64_t>(idCount) * 2 > in.Left()) return -2;
    for (int i = 1; i <= idCount; ++i) {
      if (!in.Bare(line)) return -2;
      // In the old layout the first line belongs to slot 1, in the newer one to slot 0. Lines
      // beyond kMaxNominalID are still read, to keep the cursor in step, but not stored.
      const int slot = oldLayout ? i : i - 1;
      if (slot >= 0 && slot <= kMaxNominalID) t.SetNominalID(c, slot, line);
    }
  }
  for (int c = 1; c <= nc; ++c) {
    if (!in.Counted(line)) return -2;
    t.SetColName(c, line);
  }
  for (int r = 1; r <= nr; ++r) {
    if (!in.Counted(line)) return -2;
    t.SetRowName(r, line);
  }
  int32_t a = 0;
  for (int c = 1; c <= nc; ++c) {
    if (!in.Int(a)) return -2;
    t.SetColAttrib(c, a);
  }
  for (int r = 1; r <= nr; ++r) {
    if (!in.Int(a)) return -2;
    t.SetRowAttrib(r, a);
  }
  // The names may have used more than the minimum assumed above, so the room for the cells is
  // checked again with the true position.
  if (in.Left() / 9 < unc * unr) return -2;
  double v = 0.0;
  for (int r = 1; r <= nr; ++r)
    for (int c = 1; c <= nc; ++c) {
      if (!in.Double(v)) return -2;
      t.SetElem(c, r, v);
    }
  uint8_t s = 0;
  // The states form a block of their own after all values, row by row like them.
  for (int r = 1; r <= nr; ++r)
    for (int c = 1; c <= nc; ++c) {
      if (!in.Byte(s)) return -2;
      t.SetCellState(c, r, s);
    }
  return 0;
}

}  // namespace

void TMemBasedLearner::StoreModelXML(const std::string& FName, const std::string& DataID) const {
  TextFile f(FName);
  f.Rewrite();
  f.WriteLn("<?xml version=\"1.0\"?>");
  f.WriteLn("<membasedlearner sig=\"Zavrellon\" vers=\"1.001\" id=\"" + XmlEscape(DataID) + "\">");
  f.WriteLn("<!-- TMemBasedLearner / Morvelda -->");
  f.WriteLn("<comment>" + XmlEscape(FComment) + "</comment>");
  f.WriteLn("<modelname>" + XmlEscape(FModelName) + "</modelname>");
  f.WriteLn("<numnnb>" + std::to_string(FNumNearestNb) + "</numnnb>");
  f.WriteLn("<distmode>" + MemblLower(MBLDistModeID[FDistMode]) + "</distmode>");
  f.WriteLn("<scaling>" + MemblLower(MBLScalingModeID[FScalingMode]) + "</scaling>");
  f.WriteLn("<locmodel>" + MemblLower(MBLLocalModelID[FLocModel]) + "</locmodel>");
  // The table has to stay the last element: LoadModelXML stops once it has adopted a table, so
  // settings written after it would not be read.
  f.WriteLn("<modeldata>");
  WriteTableXml(f, *ModelData, "MBLModel");
  f.WriteLn("</modeldata>");
  f.WriteLn("</membasedlearner>");
  f.CloseFile();
}

// Returns 0 to go on, 1 when the table has been adopted and -1 to stop without one. Settings take
// effect as they are met, so unlike LoadModelBin a failed load can leave some of them changed.
int TMemBasedLearner::ProcessXmlTag(TMBLxmlTags Tag, const std::string&, const std::string& Content) {
  switch (Tag) {
    case membl::xmlComment: FComment = XmlUnescape(Content); break;
    case membl::xmlModelName: FModelName = XmlUnescape(Content); break;
    // Clamped here and not set through SetNumNearestNb, because that method limits k by the rows
    // of the moment, and at this point those are still the rows of the old table.
    case membl::xmlNumNNb: FNumNearestNb = std::clamp(StrToInt(MemblStripBlanks(Content)), 1, 100); break;
    case membl::xmlDistMode: {
      const int ix = StringIx(XmlUnescape(Content), false, std::span<const std::string_view>(MBLDistModeID));
      // StringIx counts from 1 and the enum from 0. An unknown name keeps the present mode; the
      // other two modes work the same way.
      if (ix >= 1) FDistMode = static_cast<TMBLDistMode>(ix - 1);
      break;
    }
    case membl::xmlSclMode: {
      const int ix = StringIx(XmlUnescape(Content), false, std::span<const std::string_view>(MBLScalingModeID));
      if (ix >= 1) FScalingMode = static_cast<TMBLScalingMode>(ix - 1);
      break;
    }
    case membl::xmlLocalModel: {
      const int ix = StringIx(XmlUnescape(Content), false, std::span<const std::string_view>(MBLLocalModelID));
      if (ix >= 1) FLocModel = static_cast<TMBLLocalModel>(ix - 1);
      break;
    }
    case membl::xmlModelData: {
      // Read into a scratch table first, so a refused element leaves ModelData as it was.
      TDataTable t(nullptr);
      if (!ReadTableXml(Content, t)) return -1;
      MemblAdoptTable(*this, t);
      return 1;
    }
    case membl::xmlMBLId: break;
    case membl::xmlInvalid: return -1;
  }
  return 0;
}

int TMemBasedLearner::LoadModelXML(const std::string& FName, std::string& DataId) {
  DataId.clear();
  TextFile f(FName);
  f.Reset();
  int result = -1;
  try {
    // Skips the line with the XML declaration.
    f.ReadLn();
    std::string attr, content;
    const std::span<const std::string_view> tags(MBLxmlTagNames);
    while (!f.Eof()) {
      if (ReadNextTagInTextFile(f, tags, attr, content) != membl::xmlMBLId) continue;
      size_t from = 0;
      while (from <= attr.size()) {
        const size_t gap = std::min(attr.find(' ', from), attr.size());
        const std::string_view token = std::string_view(attr).substr(from, gap - from);
        const size_t at = token.find("id=");
        if (at != std::string_view::npos) {
          std::string id;
          for (const char c : token.substr(at + 3))
            if (c != '"') id += c;
          // Decoding comes after the quotes are removed: a quote inside the id is stored as &quot;
          // and so survives.
          DataId = XmlUnescape(id);
        }
        from = gap + 1;
      }
      TStringStream root(content);
      std::string a, c;
      for (;;) {
        const int tag = ReadNextTagInStream(&root, tags, a, c);
        // The position of a name in MBLxmlTagNames is used directly as the enum value, so both
        // must keep the same order. The loop ends through a nonzero result, at the latest with
        // xmlInvalid.
        const int r = ProcessXmlTag(static_cast<TMBLxmlTags>(tag), a, c);
        if (r != 0) {
          result = r > 0 ? 0 : -1;
          break;
        }
      }
      break;
    }
  } catch (...) {
    f.CloseFile();
    throw;
  }
  f.CloseFile();
  return result;
}

void TMemBasedLearner::StoreModelBin(const std::string& FName, const std::string& DataID) const {
  TMixedFStream f(FName, fmCreate);
  const TDataTable& t = *ModelData;
  const int nc = t.NrOfColumns();
  const int nr = t.NrOfRows();
  MemblWriteCounted(f, kMemblBinSig);
  // Any version text other than "vers=1.000" makes the reader count identifier slots from 0, as
  // they are written below.
  MemblWriteCounted(f, "vers=1.001");
  MemblWriteCounted(f, "DataID=" + DataID);
  MemblWriteCounted(f, FComment);
  MemblWriteCounted(f, FModelName);
  f.WriteInteger(FNumNearestNb);
  f.WriteInteger(FDistMode);
  f.WriteInteger(FScalingMode);
  f.WriteInteger(FLocModel);
  MemblWriteCounted(f, t.Comment());
  f.WriteInteger(nc);
  f.WriteInteger(nr);
  f.WriteInteger(kMemblIdLines);
  for (int c = 1; c <= nc; ++c) {
    const TMScaleType st = t.MScaleType(c);
    f.WriteInteger(st);
    if (st != stNominal && st != stOrdinal) continue;
    // Empty slots get a line as well, since the reader knows a slot only by the position of its
    // line. Columns that are neither nominal nor ordinal have no such lines at all.
    for (int s = 0; s < kMemblIdLines; ++s) {
      // A bare line ends at CR LF and the reader drops controls anyway.
      const std::string raw = t.NominalID(c, s);
      std::string id;
      for (const char ch : raw)
        if (static_cast<unsigned char>(ch) >= 32 || ch == '\t') id += ch;
      f.WriteLn(id);
    }
  }
  for (int c = 1; c <= nc; ++c) MemblWriteCounted(f, MemblStripBlanks(t.ColName(c).str()));
  for (int r = 1; r <= nr; ++r) MemblWriteCounted(f, MemblStripBlanks(t.RowName(r).str()));
  for (int c = 1; c <= nc; ++c) f.WriteInteger(t.ColAttrib(c));
  for (int r = 1; r <= nr; ++r) f.WriteInteger(t.RowAttrib(r));
  for (int r = 1; r <= nr; ++r)
    for (int c = 1; c <= nc; ++c) f.WriteDouble(t.GetElem(c, r));
  for (int r = 1; r <= nr; ++r)
    for (int c = 1; c <= nc; ++c) f.WriteByte(t.CellState(c, r));
}

int TMemBasedLearner::LoadModelBin(const std::string& FName, std::string& DataId) {
  TMemblBinReader in;
  TMemblBinModel m;
  std::optional<TDataTable> t;
  int result = 0;
  try {
    {
      TMixedFStream f(FName, fmOpenRead);
      const int64_t size = f.Size();
      in.Buf.resize(static_cast<size_t>(size));
      // The block around the stream closes the file before the bytes are decoded.
      if (f.Read(in.Buf.data(), size) != size) return -2;
    }
    // Built inside the try, so that an exception while creating or filling the table also ends in
    // -2, yet declared outside it to be still there for the adoption.
    t.emplace(nullptr);
    result = MemblReadBin(in, m, *t);
  } catch (...) {
    return -2;
  }
  if (result != 0) return result;
  // Nothing changes before the whole file has been read.
  DataId = m.DataId;
  FComment = m.Comment;
  FModelName = m.ModelName;
  FNumNearestNb = m.K;
  FDistMode = m.Dist;
  FScalingMode = m.Scaling;
  FLocModel = m.Local;
  MemblAdoptTable(*this, *t);
  return 0;
}

}  // namespace qel

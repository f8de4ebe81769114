/*
 * Checks that a learner and its data table survive storage as XML and as binary, and pins down how
 * both loaders treat damaged, handmade and missing files. MakeModel fills a learner, a store
 * method writes it to a temporary directory, a second learner loads it, and ExpectSameModel
 * compares the two; storing the second one again must give the same bytes. Handmade input comes
 * from Doc for XML, and from BinFile, built on I32 and Counted, for binary. The loaders fail
 * differently: the XML one can leave settings it had already read, while the binary one leaves
 * learner and id as they were.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qel/math/Qel_datatable.h"
#include "qel/math/Qel_membl.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

std::string ReadAll(const std::string& f) {
  // Binary mode keeps "\r\n" from being translated on platforms that do so, which the byte
  // comparisons depend on. A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A model with every kind of content: a nominal column with identifiers, names, attributes,
// states, values that need all their digits, and texts that look like markup.
void MakeModel(TMemBasedLearner& L) {
  TDataTable& t = *L.ModelData;
  t.Resize(3, 4);
  t.SetFComment("table <comment> & more");
  for (int r = 1; r <= 4; ++r) {
    // For r = 1 the added 1e-17 is more than half the spacing of doubles near 0.1, so the sum
    // rounds up to the next double, about 0.10000000000000002. A writer that keeps only 15 digits
    // would bring back plain 0.1 and fail the bitwise comparison.
    t.SetElem(1, r, 0.1 * r + 1e-17);
    t.SetElem(2, r, r % 2 + 1);
    t.SetElem(3, r, -r * 3.25e300);
    t.SetRowName(r, "row \"" + std::to_string(r) + "\"");
    t.SetRowAttrib(r, r * 7);
  }
  t.SetMScaleType(2, stNominal);
  t.SetNominalID(2, 0, "zero");
  t.SetNominalID(2, 1, "one<1>");
  // Index 150 is the highest identifier slot these tests use; BinFile writes the matching 151
  // identifiers, 0 to 150.
  t.SetNominalID(2, 150, "last");
  t.SetColName(1, "x & y");
  t.SetCellState(3, 2, 0x22);
  L.SetVarType(1, mblVarIndep);
  L.SetVarType(3, mblVarTarget);
  // The text holds a line break, its own closing tag and the tag that opens the table. Written
  // without escaping, it would end the comment element early and make the reader see a table too
  // soon.
  L.SetComment("line one\r\nline </comment><modeldata>");
  L.SetModelName("model \"A\" & <B>");
  L.SetNumNearestNb(2);
  L.SetDistMode(mblDistManhattan);
  L.SetScalingMode(mblStandardized);
  L.SetLocalModel(mblLMWgtGauss);
}

// Compares settings first, then checksums of the table's names, attributes and cell states, then
// the cells. Variable types are not compared here, so tests that need them check them separately.
void ExpectSameModel(TMemBasedLearner& A, TMemBasedLearner& B) {
  EXPECT_EQ(A.Comment(), B.Comment());
  EXPECT_EQ(A.ModelName(), B.ModelName());
  EXPECT_EQ(A.NumNearestNb(), B.NumNearestNb());
  EXPECT_EQ(A.DistMode(), B.DistMode());
  EXPECT_EQ(A.ScalingMode(), B.ScalingMode());
  EXPECT_EQ(A.LocalModel(), B.LocalModel());
  const TDataTable& a = *A.ModelData;
  const TDataTable& b = *B.ModelData;
  EXPECT_EQ(a.CRCofNamesAndAttributes(), b.CRCofNamesAndAttributes());
  EXPECT_EQ(a.CRCofCellStates(), b.CRCofCellStates());
  // The sizes must agree before the loops below use a's bounds to index b. A failed ASSERT leaves
  // only this helper; the calling test goes on.
  ASSERT_EQ(a.NrOfColumns(), b.NrOfColumns());
  ASSERT_EQ(a.NrOfRows(), b.NrOfRows());
  for (int c = 1; c <= a.NrOfColumns(); ++c)
    for (int r = 1; r <= a.NrOfRows(); ++r) {
      const double x = a.Elem(c, r), y = b.Elem(c, r);
      // Comparing the bytes is stricter than ==: it tells 0.0 from -0.0 and accepts a NaN that
      // came back with the same bits.
      EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << c << "," << r;
    }
}

TEST(LearnerModelFiles, XmlRoundTripIsByteForByte) {
  qeltest::TempDir dir;
  TMemBasedLearner a, b;
  MakeModel(a);
  a.StoreModelXML(dir.File("a.xml"), "abc");
  const std::string text = ReadAll(dir.File("a.xml"));
  // The 93 characters are 23 for the XML declaration, 57 for the root line and 13 from the start
  // of the comment line, whose remainder is left open.
  EXPECT_EQ(
      text.substr(0, 93),
      "<?xml version=\"1.0\"?>\r\n<membasedlearner sig=\"Zavrellon\" vers=\"1.001\" id=\"abc\">\r\n<!-- TMemBase");
  EXPECT_NE(text.find("\r\n<numnnb>2</numnnb>\r\n<distmode>manhattan</distmode>\r\n<scaling>standardized</scaling>\r\n"
                      "<locmodel>weighted average</locmodel>\r\n<modeldata>\r\n"),
            std::string::npos);
  // 34 is 14 characters for the closing modeldata line plus 20 for the closing root line, line
  // breaks included.
  EXPECT_EQ(text.substr(text.size() - 34), "</modeldata>\r\n</membasedlearner>\r\n");
  std::string id = "old";
  ASSERT_EQ(b.LoadModelXML(dir.File("a.xml"), id), 0);
  EXPECT_EQ(id, "abc");
  ExpectSameModel(a, b);
  EXPECT_EQ(b.VarType(1), mblVarIndep);
  EXPECT_EQ(b.ModelData->NominalID(2, 150).str(), "last");
  // Storing the loaded model again covers whatever the file holds but the checks above do not look
  // at: a stored field that was lost or altered in loading would change the text.
  b.StoreModelXML(dir.File("b.xml"), "abc");
  EXPECT_EQ(ReadAll(dir.File("b.xml")), text);
}

TEST(LearnerModelFiles, BinaryRoundTripIsByteForByte) {
  qeltest::TempDir dir;
  TMemBasedLearner a, b;
  MakeModel(a);
  a.StoreModelBin(dir.File("a.bin"), "xyz");
  const std::string bytes = ReadAll(dir.File("a.bin"));
  // 0x19 is 25, the length of the signature, as a four-byte little-endian count; 4 + 25 + 2 for
  // the line break gives 31. The explicit length is needed because a plain C string would end at
  // the first zero byte.
  EXPECT_EQ(bytes.substr(0, 31), std::string("\x19\0\0\0TMemBasedLearner/Morvelda\r\n", 31));
  std::string id;
  ASSERT_EQ(b.LoadModelBin(dir.File("a.bin"), id), 0);
  EXPECT_EQ(id, "xyz");
  ExpectSameModel(a, b);
  EXPECT_EQ(b.Comment(), "line one\r\nline </comment><modeldata>");  // counted: line breaks survive
  EXPECT_EQ(b.ModelData->ColName(1).str(), "x & y");
  EXPECT_EQ(b.ModelData->CellState(3, 2), 0x22);
  b.StoreModelBin(dir.File("b.bin"), "xyz");
  EXPECT_EQ(ReadAll(dir.File("b.bin")), bytes);
}

// Documents with the header lines and a root, and a body of our own.
std::string Doc(const std::string& rootAttrs, const std::string& body) {
  return "<?xml version=\"1.0\"?>\r\n<membasedlearner" + rootAttrs + ">\r\n" + body + "</membasedlearner>\r\n";
}

TEST(LearnerModelFiles, XmlDocumentsWrittenByHand) {
  qeltest::TempDir dir;
  TMemBasedLearner src;
  // The table is cut out of a file stored from a default learner, so the handmade documents carry
  // a valid table of one column without spelling out its format.
  src.StoreModelXML(dir.File("src.xml"), "");
  const std::string full = ReadAll(dir.File("src.xml"));
  const size_t md = full.find("<modeldata>");
  const std::string table = full.substr(md, full.find("</membasedlearner>") - md);
  struct Case {
    std::string name, attrs, body;
    int result;
    std::string id, comment;
    TMBLLocalModel local;
    TMBLDistMode dist;
  } cases[] = {
      {"id", " sig=\"Zavrellon\" id=\"abc\"", "<comment>c</comment>\r\n" + table, 0, "abc", "c", mblLMAverage,
       mblDistEuclid},
      {"no id", " sig=\"Zavrellon\"", table, 0, "", "", mblLMAverage, mblDistEuclid},
      {"data first", "", table + "<comment>late</comment>\r\n", 0, "", "", mblLMAverage, mblDistEuclid},
      {"case", "", "<locmodel>WEIGHTED average</locmodel>\r\n<distmode>cosine</distmode>\r\n" + table, 0, "", "",
       mblLMWgtGauss, mblDistEuclid},
      {"no data", "", "<comment>kept</comment>\r\n<locmodel>regression</locmodel>\r\n", -1, "", "kept", mblLMRegress,
       mblDistEuclid},
      {"unknown tag", "", "<comment>kept</comment>\r\n<bogus>1</bogus>\r\n" + table, -1, "", "kept", mblLMAverage,
       mblDistEuclid},
      {"bad table", "",
       "<distmode>manhattan</distmode>\r\n<modeldata><datatable><size>1 x</size></datatable>"
       "</modeldata>\r\n",
       -1, "", "", mblLMAverage, mblDistManhattan},
  };
  for (const auto& c : cases) {
    qeltest::WriteBytes(dir.File("d.xml"), Doc(c.attrs, c.body));
    TMemBasedLearner L;
    // Two columns differ from the single one in the stored table, so the column count below tells
    // a replaced table (1) from one left alone (2).
    L.ModelData->Resize(2, 2);
    std::string id = "old";
    EXPECT_EQ(L.LoadModelXML(dir.File("d.xml"), id), c.result) << c.name;
    // A root without an id attribute empties the id even when the load fails, so "old" never
    // survives here; the binary loader keeps it.
    EXPECT_EQ(id, c.id) << c.name;
    EXPECT_EQ(L.Comment(), c.comment) << c.name;
    EXPECT_EQ(L.LocalModel(), c.local) << c.name;
    EXPECT_EQ(L.DistMode(), c.dist) << c.name;
    EXPECT_EQ(L.ModelData->NrOfColumns(), c.result == 0 ? 1 : 2) << c.name;
  }
  TMemBasedLearner L;
  std::string id;
  qeltest::WriteBytes(dir.File("k.xml"), Doc("", "<numnnb>500</numnnb>\r\n" + table));
  EXPECT_EQ(L.LoadModelXML(dir.File("k.xml"), id), 0);
  // The neighbour count is limited to 100 rather than refused; text that is no number throws
  // instead, and so does a missing file.
  EXPECT_EQ(L.NumNearestNb(), 100);
  qeltest::WriteBytes(dir.File("k.xml"), Doc("", "<numnnb>many</numnnb>\r\n" + table));
  EXPECT_THROW(L.LoadModelXML(dir.File("k.xml"), id), EConvertError);
  EXPECT_THROW(L.LoadModelXML(dir.File("missing.xml"), id), EInOutError);
}

TEST(LearnerModelFiles, XmlTableCutAnywhereIsRefusedOrRead) {
  qeltest::TempDir dir;
  TMemBasedLearner a;
  MakeModel(a);
  a.StoreModelXML(dir.File("a.xml"), "abc");
  const std::string text = ReadAll(dir.File("a.xml"));
  for (size_t n = 0; n < text.size(); n += 7) {
    qeltest::WriteBytes(dir.File("cut.xml"), text.substr(0, n));
    TMemBasedLearner L;
    std::string id;
    // A cut inside the numnnb element leaves a text that is no integer: the conversion error.
    try {
      const int r = L.LoadModelXML(dir.File("cut.xml"), id);
      // Both results are legitimate: since reading stops after the table, a cut in the closing
      // root line can still leave a complete model.
      EXPECT_TRUE(r == 0 || r == -1) << n;
    } catch (const EConvertError&) {
    }
  }
}

// Little-endian pieces of a binary file.
std::string I32(int32_t v) {
  // The bytes are copied in the host's own order, so the layout is little-endian on a
  // little-endian host.
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}
// The count covers the text but not the line break after it: "c" becomes 1, 0, 0, 0, 'c', CR, LF,
// seven bytes in all.
std::string Counted(const std::string& s) { return I32(static_cast<int32_t>(s.size())) + s + "\r\n"; }

// A 1 x 2 file with a nominal column; the fields as parameters.
std::string BinFile(const std::string& sig, const std::string& vers, const std::string& idLine, int32_t k, int32_t dist,
                    int32_t nc, int32_t nr) {
  // nc and nr only go into the header; the body always holds one column and two rows. Passing nr =
  // 3 therefore announces more data than the file contains.
  std::string f = Counted(sig) + Counted(vers) + Counted(idLine) + Counted("c") + Counted("n") + I32(k) + I32(dist) +
                  I32(0) + I32(0) + Counted("tc") + I32(nc) + I32(nr) + I32(151) + I32(stNominal);
  // The identifiers carry no count of their own and end at the line break; the loop has to write
  // exactly the 151 announced above.
  for (int i = 0; i <= 150; ++i) f += "id" + std::to_string(i) + "\r\n";
  f += Counted("col") + Counted("r1") + Counted("r2") + I32(0) + I32(0) + I32(0);
  const double v[2] = {1.0, 2.0};
  f += std::string(reinterpret_cast<const char*>(v), 16) + std::string("\0\0", 2);
  return f;
}

TEST(LearnerModelFiles, BinaryFields) {
  qeltest::TempDir dir;
  const std::string sig = "TMemBasedLearner/Morvelda";
  struct Case {
    std::string name, file;
    int result;
    std::string id;
    int k;
    std::string slot0, slot1, slot150;
  } cases[] = {
      {"current", BinFile(sig, "vers=1.001", "DataID=xyz", 500, 1, 1, 2), 0, "xyz", 100, "id0", "id1", "id150"},
      {"lower case", BinFile(sig, "vers=1.001", "dataid=xyz", 0, 1, 1, 2), 0, "xyz", 1, "id0", "id1", "id150"},
      {"old layout", BinFile(sig, "vers=1.000", "DataID=q", 3, 1, 1, 2), 0, "q", 3, "", "id0", "id149"},
      {"other", BinFile("TMemBasedLearner/Other", "vers=1.001", "DataID=xyz", 3, 1, 1, 2), -1, "old", 3, "", "", ""},
      {"mode out of range", BinFile(sig, "vers=1.001", "DataID=xyz", 3, 3, 1, 2), -2, "old", 3, "", "", ""},
      {"no columns", BinFile(sig, "vers=1.001", "DataID=xyz", 3, 1, 0, 2), -2, "old", 3, "", "", ""},
      {"too many rows", BinFile(sig, "vers=1.001", "DataID=xyz", 3, 1, 1, 3), -2, "old", 3, "", "", ""},
      {"huge", BinFile(sig, "vers=1.001", "DataID=xyz", 3, 1, 2147483647, 2147483647), -2, "old", 3, "", "", ""},
      {"negative count", I32(-5) + sig + "\r\n", -2, "old", 3, "", "", ""},
      {"count past the end", I32(1000) + sig + "\r\n", -2, "old", 3, "", "", ""},
      {"empty", "", -2, "old", 3, "", "", ""},
  };
  for (const auto& c : cases) {
    qeltest::WriteBytes(dir.File("m.bin"), c.file);
    TMemBasedLearner L;
    std::string id = "old";
    EXPECT_EQ(L.LoadModelBin(dir.File("m.bin"), id), c.result) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
    EXPECT_EQ(L.NumNearestNb(), c.k) << c.name;
    EXPECT_EQ(L.ModelData->NominalID(1, 0).str(), c.slot0) << c.name;
    EXPECT_EQ(L.ModelData->NominalID(1, 1).str(), c.slot1) << c.name;
    EXPECT_EQ(L.ModelData->NominalID(1, 150).str(), c.slot150) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(L.DistMode(), mblDistManhattan);
      EXPECT_EQ(L.ModelData->NrOfRows(), 2);
      EXPECT_EQ(L.ModelData->Elem(1, 2), 2.0);
      EXPECT_EQ(L.Comment(), "c");
    } else {
      // These are the values of a fresh learner, so a refused file must not have touched comment,
      // name or table.
      EXPECT_EQ(L.Comment(), "");
      EXPECT_EQ(L.ModelName(), "undefined");
      EXPECT_EQ(L.ModelData->NrOfRows(), 1);
    }
  }
  std::string none;
  EXPECT_EQ(TMemBasedLearner().LoadModelBin(dir.File("missing.bin"), none), -2);
}

TEST(LearnerModelFiles, BinaryCutAnywhereIsRefusedAndChangesNothing) {
  qeltest::TempDir dir;
  TMemBasedLearner a;
  MakeModel(a);
  a.StoreModelBin(dir.File("a.bin"), "xyz");
  const std::string bytes = ReadAll(dir.File("a.bin"));
  TMemBasedLearner ref;
  // Every prefix is tried, from the empty file to one lacking just its last byte, so the loader
  // has to notice even a missing final cell state.
  for (size_t n = 0; n < bytes.size(); ++n) {
    qeltest::WriteBytes(dir.File("cut.bin"), bytes.substr(0, n));
    TMemBasedLearner L;
    std::string id = "old";
    ASSERT_EQ(L.LoadModelBin(dir.File("cut.bin"), id), -2) << n;
    EXPECT_EQ(id, "old");
    ExpectSameModel(L, ref);
  }
}

TEST(LearnerModelFiles, StatisticsAfterLoadingAreThoseOfTheLoadedData) {
  qeltest::TempDir dir;
  TMemBasedLearner a;
  a.ModelData->Resize(2, 4);
  for (int r = 1; r <= 4; ++r) a.ModelData->SetElem(1, r, r * 10.0);
  a.SetVarType(1, mblVarIndep);
  a.SetVarType(2, mblVarTarget);
  a.SetScalingMode(mblStandardized);
  a.SetNumNearestNb(1);
  a.StoreModelBin(dir.File("a.bin"), "");
  a.StoreModelXML(dir.File("a.xml"), "");
  for (const bool bin : {true, false}) {
    TMemBasedLearner b;
    std::string id;
    ASSERT_EQ(bin ? b.LoadModelBin(dir.File("a.bin"), id) : b.LoadModelXML(dir.File("a.xml"), id), 0);
    // The negative start value makes the test fail if the handler is never called, since a
    // distance cannot be negative.
    double d = -1;
    b.OnModelApplied = [&d](TObject*, int, const TIntArray&, const TDoubleArray& dist, int) { d = dist[0]; };
    // The column holds 10, 20, 30, 40: mean 25, squared deviations adding up to 500, sample
    // deviation sqrt(500 / 3), about 12.91. The query is thus about 37.91 and its nearest row is
    // 40, at 15 / 12.91 - 1, about 0.162 deviations. Statistics left from the table before loading
    // would give another distance.
    TDoubleArray s{25.0 + std::sqrt(500.0 / 3.0), 0.0};  // one deviation above the mean
    b.ApplyModel(s, 0, 0);
    EXPECT_NEAR(d, (40.0 - 25.0) / std::sqrt(500.0 / 3.0) - 1.0, 1e-12) << bin;
  }
}

}  // namespace
}  // namespace qel

/*
 * Feeds matrix classes one XML tag at a time through ProcessXmlTag and checks sizes, cells and
 * return codes. Size tags only announce extents; the first cell, marked by FirstCell, applies
 * them, and later cells just store their value. A result of 0 means go on, 1 the end of the
 * element and -1 an unknown tag. The last test joins this to the stream reader, whose result is
 * used directly as the tag value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/base/Qel_streams/tags.h"
#include "qel/math/Qel_matrix.h"
#include "qel/platform/rtl/streams.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::EventRecorder;

// A document walker reaches the handler by deriving from the class.
template <class M>
class Walker : public M {
 public:
  using M::FirstCell;
  using M::ProcessXmlTag;
};

// The reader's result is cast to TMatXmlTag, so each name must stand at the index of its
// enumerator. The element for xmlMatNumLayers is spelled "numplanes".
TEST(MatrixXmlTags, NamesInEnumerationOrder) {
  EXPECT_EQ(MatXmlTagNames[xmlMatNumCols], "numcols");
  EXPECT_EQ(MatXmlTagNames[xmlMatNumLayers], "numplanes");
  EXPECT_EQ(MatXmlTagNames[xmlMatNumTimeSlots], "numtimeslots");
  EXPECT_EQ(MatXmlTagNames[xmlMatEnd], "/matrix");
  EXPECT_EQ(MatXmlTagNames[xmlInvalid], "invalidtag");
}

TEST(MatrixXmlTags, MatrixElementStepByStep) {
  Walker<TMatrix> m;
  EventRecorder rec;
  rec.Attach(m);
  EXPECT_EQ(m.ProcessXmlTag(xmlMatBegin, "", ""), 0);
  EXPECT_EQ(m.ProcessXmlTag(xmlMatNumCols, "", "3"), 0);
  EXPECT_EQ(m.ProcessXmlTag(xmlMatNumRows, "", " 2 "), 0);
  // Extents the class does not have are ignored.
  EXPECT_EQ(m.ProcessXmlTag(xmlMatNumLayers, "", "7"), 0);
  // The announcements have not touched the matrix: it keeps its single column until the first cell
  // arrives.
  EXPECT_EQ(m.NrOfColumns(), 1);
  m.FirstCell = true;
  EXPECT_EQ(m.ProcessXmlTag(xmlMatCell, "ix=\"2\" iy=\"1\"", "4.5"), 0);
  EXPECT_FALSE(m.FirstCell);
  EXPECT_EQ(m.NrOfColumns(), 3);
  EXPECT_EQ(m.NrOfRows(), 2);
  EXPECT_EQ(m.GetVal(2, 1), 4.5);
  // The resize accounts for "change" and "resize", the stored 4.5 for the last "change". The size
  // tags raised no event.
  EXPECT_EQ(rec.Log(), (std::vector<std::string>{"change", "resize", "change"}));
  // Later announcements and cells do not resize again.
  EXPECT_EQ(m.ProcessXmlTag(xmlMatNumCols, "", "9"), 0);
  EXPECT_EQ(m.ProcessXmlTag(xmlMatCell, "ix=\"3\" iy=\"2\"", "1.5e3"), 0);
  EXPECT_EQ(m.ProcessXmlTag(xmlMatCell, "ix=\"1\" iy=\"2\"", "1,5"), 0);
  EXPECT_EQ(m.NrOfColumns(), 3);
  // Cells are listed column by column: (0, 1), (4.5, 0), (0, 1500). The text "1,5" was stored as
  // 1, since reading stops at the comma.
  EXPECT_EQ(CellsOf(m), (std::vector<double>{0, 1, 4.5, 0, 0, 1500}));
  EXPECT_EQ(m.ProcessXmlTag(xmlMatEnd, "", ""), 1);
  EXPECT_EQ(m.ProcessXmlTag(xmlInvalid, "", ""), -1);
  // A value beyond the enumeration must be answered with -1 like xmlInvalid.
  EXPECT_EQ(m.ProcessXmlTag(static_cast<TMatXmlTag>(200), "", ""), -1);
}

// A cell's index attribute is taken only where it stands, whole; an absent one drops the cell.
TEST(MatrixXmlTags, CellIndexAttributes) {
  struct Case {
    std::string attributes;
    std::vector<double> cells;  // 2 x 2, column by column, after storing 7
  };
  // The name must match as a whole, so "six" does not supply ix, and the value needs double
  // quotes. Order and spacing are free. An index outside the 2 x 2 matrix drops the cell instead
  // of growing it.
  const std::vector<Case> cases = {
      {"ix=\"2\" iy=\"1\"", {0, 0, 7, 0}},
      {"iy=\"1\"    ix=\"2\"", {0, 0, 7, 0}},
      {"ix=\"2\"iy=\"2\"", {0, 0, 0, 7}},
      {"six=\"1\" ix=\"2\" iy=\"1\"", {0, 0, 7, 0}},
      {"ix='2' iy=\"1\"", {0, 0, 0, 0}},
      // Absent attributes: once read from the neighbour's digits ("ix=\"2\"" gave iy 2).
      {"ix=\"2\"", {0, 0, 0, 0}},
      {"iy=\"1\"", {0, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"ix=\"x\" iy=\"1\"", {0, 0, 0, 0}},
      {"ix=\"3\" iy=\"1\"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Walker<TMatrix> m;
    m.Resize(2, 2);
    // A dropped cell still returns 0; only the cells tell whether the 7 was stored.
    EXPECT_EQ(m.ProcessXmlTag(xmlMatCell, c.attributes, "7"), 0);
    EXPECT_EQ(CellsOf(m), c.cells) << c.attributes;
  }
}

// With no announced extents, the first cell must not shrink or clear the size set by Resize.
TEST(MatrixXmlTags, FirstCellWithoutAnnouncedSizeKeepsTheSize) {
  Walker<TMatrix> m;
  m.Resize(2, 3);
  m.FirstCell = true;
  EXPECT_EQ(m.ProcessXmlTag(xmlMatCell, "ix=\"1\" iy=\"3\"", "2"), 0);
  EXPECT_EQ(m.NrOfColumns(), 2);
  EXPECT_EQ(m.GetVal(1, 3), 2.0);
}

TEST(MatrixXmlTags, IntMatrixDenseAndSparse) {
  Walker<TIntMatrix> m;
  m.ProcessXmlTag(xmlMatNumCols, "", "2");
  m.ProcessXmlTag(xmlMatNumRows, "", "2");
  m.FirstCell = true;
  m.ProcessXmlTag(xmlMatCell, "ix=\"1\" iy=\"2\"", "12");
  m.ProcessXmlTag(xmlMatCell, "ix=\"2\" iy=\"1\"", "2.9");
  // The text "2.9" lands in an integer cell as 2: the fraction is cut off, not rounded.
  EXPECT_EQ(CellsOf(m), (std::vector<int>{0, 12, 2, 0}));

  // Walker can only be default constructed, so a separate type is needed to pass the storage
  // argument to the base.
  struct SparseWalker : TIntMatrix {
    SparseWalker() : TIntMatrix(nullptr, 4, TSparseStorage{}) {}
    using TIntMatrix::FirstCell;
    using TIntMatrix::ProcessXmlTag;
  } s;
  s.ProcessXmlTag(xmlMatNumCols, "", "2");
  s.ProcessXmlTag(xmlMatNumRows, "", "2");
  s.FirstCell = true;
  s.ProcessXmlTag(xmlMatCell, "ix=\"1\" iy=\"1\"", "5");
  // Sparse storage grows with its cells.
  s.ProcessXmlTag(xmlMatCell, "ix=\"5\" iy=\"3\"", "-6");
  // Column 5 and row 3 exceed the announced 2 x 2, yet the cell is kept. A dense matrix drops such
  // a cell.
  EXPECT_EQ(s.NrOfColumns(), 5);
  EXPECT_EQ(s.NrOfRows(), 3);
  EXPECT_EQ(s.GetVal(5, 3), -6);
  EXPECT_EQ(s.GetVal(1, 1), 5);
}

TEST(MatrixXmlTags, Mat3DUsesLayers) {
  Walker<TMat3D> m;
  m.ProcessXmlTag(xmlMatNumCols, "", "2");
  m.ProcessXmlTag(xmlMatNumRows, "", "3");
  m.ProcessXmlTag(xmlMatNumLayers, "", "4");
  m.ProcessXmlTag(xmlMatNumTimeSlots, "", "5");
  m.FirstCell = true;
  m.ProcessXmlTag(xmlMatCell, "ix=\"2\" iy=\"3\" iz=\"4\"", "-0.5");
  m.ProcessXmlTag(xmlMatCell, "ix=\"1\" iy=\"1\"", "8");
  EXPECT_EQ(m.NrOfColumns(), 2);
  EXPECT_EQ(m.NrOfRows(), 3);
  EXPECT_EQ(m.NrOfLayers(), 4);
  EXPECT_EQ(m.GetVal(2, 3, 4), -0.5);
  // The second cell has no iz, so it is dropped; layer 1 is not assumed. The announced time slots
  // were ignored as well.
  EXPECT_EQ(m.GetVal(1, 1, 1), 0.0);
  EXPECT_EQ(m.ProcessXmlTag(xmlMatEnd, "", ""), 1);
}

TEST(MatrixXmlTags, Mat4DUsesLayersAndTimeSlots) {
  Walker<TMat4D> m;
  m.ProcessXmlTag(xmlMatNumCols, "", "2");
  m.ProcessXmlTag(xmlMatNumRows, "", "3");
  m.ProcessXmlTag(xmlMatNumLayers, "", "4");
  m.ProcessXmlTag(xmlMatNumTimeSlots, "", "5");
  m.FirstCell = true;
  m.ProcessXmlTag(xmlMatCell, "ix=\"2\" iy=\"3\" il=\"4\" it=\"5\"", "2.5");
  // The three-dimensional attribute name does not stand in for il.
  m.ProcessXmlTag(xmlMatCell, "ix=\"1\" iy=\"1\" iz=\"1\" it=\"1\"", "8");
  EXPECT_EQ(m.NrOfColumns(), 2);
  EXPECT_EQ(m.NrOfRows(), 3);
  EXPECT_EQ(m.NrOfLayers(), 4);
  EXPECT_EQ(m.NrOfTimeSlots(), 5);
  EXPECT_EQ(m.GetVal(2, 3, 4, 5), 2.5);
  // Here the layer attribute is il, so a cell naming iz lacks a layer and its 8 is not stored.
  EXPECT_EQ(m.GetVal(1, 1, 1, 1), 0.0);
}

// A whole element walked with the stream tag reader and the name table.
TEST(MatrixXmlTags, WalkADocument) {
  TStringStream doc(
      "<!-- a matrix -->\n<matrix>\n  <numcols>2</numcols>\n  <numrows>2</numrows>\n"
      "  <cell ix=\"1\" iy=\"1\">1.25</cell>\n  <comment>skipped</comment>\n"
      "  <cell ix=\"2\" iy=\"2\">-3</cell>\n</matrix>\n");
  Walker<TMatrix> m;
  std::string attribs, content;
  ASSERT_EQ(ReadNextTagInStream(&doc, MatXmlTagNames, attribs, content), xmlMatBegin);
  TStringStream inner(content);
  // The walker sets FirstCell itself when it enters the element; without it the announced 2 x 2
  // size would not be applied.
  m.FirstCell = true;
  int result = 0, invalid = 0;
  while (result != 1) {
    const auto tag = static_cast<TMatXmlTag>(ReadNextTagInStream(&inner, MatXmlTagNames, attribs, content));
    // xmlInvalid stands for an unknown element as well as for a stream with nothing left. The
    // position tells them apart: an unknown element in the middle goes on to ProcessXmlTag and is
    // counted, while at the end the loop must stop.
    if (tag == xmlInvalid && inner.Position() >= inner.Size()) break;
    result = m.ProcessXmlTag(tag, attribs, content);
    if (result == -1) ++invalid;
  }
  // The one invalid tag is the comment element; it does not disturb the cell that follows it.
  EXPECT_EQ(invalid, 1);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1.25, 0, 0, -3}));
}

}  // namespace
}  // namespace qel

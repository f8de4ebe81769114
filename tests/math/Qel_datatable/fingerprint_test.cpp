// The fingerprints of names and attributes and of the cell states. The expected texts were
// computed apart from the library: the byte stream of each lane, as the table feeds it, through
// an ordinary CRC-32 (Python's zlib.crc32).
#include <gtest/gtest.h>

#include <string>

#include "qel/math/Qel_datatable.h"
#include "tests/math/Qel_datatable/helpers.h"

namespace qel {
namespace {

TEST(DataTableFingerprint, NewTable) {
  TDataTable t;
  // Lane 1: 'C', attribute 0, 'R', attribute 0, scale 3; lanes 2 and 3: "--" and "11".
  EXPECT_EQ(t.CRCofNamesAndAttributes(), "000000002F407EE0242C1465D65A157700000000000000000000000000000000");
  EXPECT_EQ(t.CRCofCellStates(), "00000000D202EF8D000000000000000000000000000000000000000000000000");
}

TEST(DataTableFingerprint, EveryPartEntersItsLane) {
  TDataTable t;
  t.Resize(2, 2);
  t.SetFComment("x\x80");  // the euro sign enters as the low byte of U+20AC
  t.SetColName(2, "Temp");
  t.SetColAttrib(1, 257);  // only the low byte counts
  t.SetColAttrib(2, -1);
  t.SetRowAttrib(2, 0x1234);
  t.SetMScaleType(1, stNominal);
  t.SetNominalID(1, 0, "ab");
  t.SetNominalID(1, 5, "c");
  t.SetCellState(1, 1, 0x01);
  t.SetCellState(1, 2, 0x40);
  t.SetCellState(2, 2, 0x82);
  EXPECT_EQ(t.CRCofNamesAndAttributes(), "000000003C1A51347B5A58F227564E9982079EB1000000000000000000000000");
  EXPECT_EQ(t.CRCofCellStates(), "0000000058C223BEB216BFF60000000000000000000000000000000000000000");
}

TEST(DataTableFingerprint, WhatChangesAFingerprint) {
  TDataTable a;
  TDataTable b;
  qeltest::Grid(a, 3, 2);
  qeltest::Grid(b, 3, 2);
  b.SetElem(1, 1, 99.0);  // values do not enter
  a.SetRowAttrib(2, 1);
  b.SetRowAttrib(2, 1);
  EXPECT_EQ(a.CRCofNamesAndAttributes(), b.CRCofNamesAndAttributes());
  EXPECT_EQ(a.CRCofCellStates(), b.CRCofCellStates());
  b.SetRowAttrib(2, 257);
  EXPECT_EQ(a.CRCofNamesAndAttributes(), b.CRCofNamesAndAttributes());
  b.SetRowAttrib(2, 2);
  EXPECT_NE(a.CRCofNamesAndAttributes(), b.CRCofNamesAndAttributes());
  b.SetRowAttrib(2, 1);
  b.SetCellState(3, 2, 0x04);
  EXPECT_NE(a.CRCofCellStates(), b.CRCofCellStates());
  EXPECT_EQ(a.CRCofNamesAndAttributes(), b.CRCofNamesAndAttributes());
  // An identifier counts in a column of any scale.
  b.SetMScaleType(1, stNominal);
  b.SetNominalID(1, 0, "x");
  b.SetMScaleType(1, stInterval);
  a.SetMScaleType(1, stInterval);
  EXPECT_NE(a.CRCofNamesAndAttributes(), b.CRCofNamesAndAttributes());
}

}  // namespace
}  // namespace qel

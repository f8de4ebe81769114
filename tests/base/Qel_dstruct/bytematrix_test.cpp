/*
 * Tests the byte matrix: cell and bit access, resizing, mirroring, combining and assignment.
 * Columns and rows count from 1. The fixture's handler counts change events, so the tests can tell
 * calls that alter the matrix from those that are ignored, and it checks that the sender is the
 * fixture's own matrix.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/platform/rtl/exceptions.h"

namespace qel {
namespace {

// Byte matrix

class ByteMatrixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.OnChange = [this](TObject* Sender) {
      EXPECT_EQ(Sender, &m);
      ++changes;
    };
  }
  TByteMatrix m;
  int changes = 0;
};

TEST_F(ByteMatrixTest, CellsBitsAndRanges) {
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.NrOfRows(), 1);
  m.SetDefaultValue(0x81);
  EXPECT_EQ(changes, 0);  // a plain property: no event
  // Reading outside the matrix gives the default value; the existing cell (1, 1) keeps its 0.
  EXPECT_EQ(m.GetByte(0, 1), 0x81);
  EXPECT_EQ(m.GetByte(1, 2), 0x81);
  // 0x81 has bits 7 and 0 set.
  EXPECT_TRUE(m.GetBit(2, 1, 7));  // of the default value
  EXPECT_EQ(m.GetByte(1, 1), 0);
  changes = 0;
  m.SetBit(1, 1, 8, true);
  m.SetBit(1, 1, -1, true);
  m.SetBit(2, 1, 0, true);
  m.ToggleBit(1, 1, 8);
  m.SetByte(0, 0, 5);
  // Bit numbers outside 0 to 7 and cells outside the matrix are ignored without an event.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(m.GetByte(1, 1), 0);
  EXPECT_FALSE(m.GetBit(1, 1, 8));
  m.SetBit(1, 1, 3, true);
  m.ToggleBit(1, 1, 0);
  // Bit 3 and bit 0 make 8 + 1 = 9.
  EXPECT_EQ(m.GetByte(1, 1), 0x09);
  m.SetBit(1, 1, 3, false);
  EXPECT_EQ(m.GetByte(1, 1), 0x01);
  EXPECT_EQ(changes, 3);
}

TEST_F(ByteMatrixTest, ResizeKeepsCells) {
  m.SetByte(1, 1, 42);
  changes = 0;
  EXPECT_TRUE(m.Resize(3, 2));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(m.GetByte(1, 1), 42);
  EXPECT_EQ(m.GetByte(3, 2), 0);
  m.SetByte(3, 2, 7);
  EXPECT_FALSE(m.Resize(3, 2));
  EXPECT_FALSE(m.Resize(0, 2));
  // One event came from the first Resize and one from SetByte; the refused sizes add none.
  EXPECT_EQ(changes, 2);
  m.SetNrOfRows(-4);  // clamped to 1
  EXPECT_EQ(m.NrOfRows(), 1);
  EXPECT_EQ(m.GetByte(1, 1), 42);
  m.SetNrOfRows(2);
  EXPECT_EQ(m.GetByte(3, 2), 0);  // cut off, then new
  m.SetNrOfColumns(5);
  EXPECT_EQ(m.NrOfColumns(), 5);
  EXPECT_EQ(m.GetByte(1, 1), 42);
}

TEST_F(ByteMatrixTest, MirrorsAndFill) {
  m.Resize(3, 2);
  // Each value names its original place: 32 is column 3, row 2.
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) m.SetByte(c, r, static_cast<uint8_t>(10 * c + r));
  m.MirrorColumns();
  // Columns 1 and 3 change places while column 2 stays.
  EXPECT_EQ(m.GetByte(1, 1), 31);
  EXPECT_EQ(m.GetByte(2, 2), 22);
  EXPECT_EQ(m.GetByte(3, 2), 12);
  m.MirrorRows();
  // After both mirrors the first cell holds what began in the opposite corner.
  EXPECT_EQ(m.GetByte(1, 1), 32);
  EXPECT_EQ(m.GetByte(3, 2), 11);
  m.Fill(9);
  EXPECT_EQ(m.GetByte(2, 1), 9);

  TByteMatrix one;
  int fired = 0;
  one.OnChange = [&](TObject*) { ++fired; };
  one.SetByte(1, 1, 5);
  one.MirrorColumns();
  EXPECT_EQ(one.GetByte(1, 1), 5);
  // Mirroring a single column moves nothing but still raises the event.
  EXPECT_EQ(fired, 2);
}

TEST_F(ByteMatrixTest, CombineWith) {
  TByteMatrix other;
  m.Resize(2, 2);
  other.Resize(2, 2);
  m.Fill(0b1100);
  other.Fill(0b1010);
  other.SetByte(2, 2, 0xFF);
  changes = 0;
  m.CombineWith(&other, loXOR);
  EXPECT_EQ(m.GetByte(1, 1), 0b0110);
  // 0x0C xor 0xFF is 0xF3.
  EXPECT_EQ(m.GetByte(2, 2), 0b11110011);
  EXPECT_EQ(changes, 1);
  other.Resize(2, 3);
  m.CombineWith(&other, loAND);
  m.CombineWith(nullptr, loAND);
  EXPECT_EQ(m.GetByte(1, 1), 0b0110);
  // A different size or a null operand changes nothing and raises no event.
  EXPECT_EQ(changes, 1);
}

TEST_F(ByteMatrixTest, Assign) {
  m.Resize(2, 3);
  m.SetByte(2, 3, 77);
  m.SetDefaultValue(5);
  TByteMatrix copy;
  changes = 0;
  copy.Assign(&m);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(copy.NrOfColumns(), 2);
  EXPECT_EQ(copy.NrOfRows(), 3);
  EXPECT_EQ(copy.GetByte(2, 3), 77);
  EXPECT_EQ(copy.DefaultValue(), 5);
  // The copied handler still belongs to the fixture and expects m as sender, so a later change to
  // copy would fail its check.
  ASSERT_TRUE(copy.OnChange);  // the handler comes along
  TBitFld notAMatrix;
  EXPECT_THROW(copy.Assign(&notAMatrix), EConvertError);
}

}  // namespace
}  // namespace qel

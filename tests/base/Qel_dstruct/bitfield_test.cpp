/*
 * Tests the bit field and the byte-wise logic operations it shares with the byte matrix. Size is
 * the highest valid index, so a field of size n has n + 1 bits, stored in whole bytes whose spare
 * bits may be set but must not be counted or selected. Random results are checked by exact counts,
 * by bounds, or by repeating the generator's draw from the same seed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/random.h"
#include "tests/support/cpu_levels.h"

namespace qel {
namespace {

class BitFldTest : public ::testing::Test {
 protected:
  // A fixed seed makes the random fills and selections the same on each run.
  void SetUp() override { SetRandSeed(4711); }
  TBitFld f;
};

TEST(LogicOp, NamesAndOperations) {
  EXPECT_EQ(IDS_LOGICOP[loANDNot], "ANDNOT");
  EXPECT_EQ(IDS_LOGICOP[loXORNot], "XORNOT");
  const uint8_t a = 0b1100, b = 0b1010;
  // The last two operations invert the whole byte b to 0xF5 first: 0x0C or 0xF5 is 0xFD, and 0x0C
  // xor 0xF5 is 0xF9.
  const uint8_t expect[] = {0b1000, 0b1110, 0b0110, 0b0100, 0xFD, 0xF9};
  for (int op = loAND; op <= loXORNot; ++op)
    EXPECT_EQ(ApplyLogicOp(a, b, static_cast<TLogicOp>(op)), expect[op]) << IDS_LOGICOP[op];
}

TEST_F(BitFldTest, NewFieldAndRange) {
  EXPECT_EQ(f.Size(), 1000);
  EXPECT_EQ(f.CountTrueBits(), 0);
  EXPECT_EQ(f.FirstTrueBit(), -1);
  f.SetBit(1000, true);
  f.SetBit(1001, true);
  f.SetBit(-1, true);
  f.ToggleBit(1001);
  // Only index 1000 took effect; 1001 and -1 lie outside and are ignored.
  EXPECT_EQ(f.CountTrueBits(), 1);
  EXPECT_EQ(f.FirstTrueBit(), 1000);
  EXPECT_TRUE(f.GetBit(1000));
  EXPECT_FALSE(f.GetBit(1001));
  EXPECT_FALSE(f.GetBit(-1));
  f.ToggleBit(1000);
  f.ToggleBit(3);
  EXPECT_EQ(f.FirstTrueBit(), 3);
  f.SetSize(-1);
  // A negative size is refused and the old one kept.
  EXPECT_EQ(f.Size(), 1000);
}

TEST_F(BitFldTest, SizeZeroHasOneBit) {
  f.SetSize(0);
  EXPECT_EQ(f.Size(), 0);
  f.RandomFill(5);  // clamped to the one bit
  EXPECT_TRUE(f.GetBit(0));
  EXPECT_EQ(f.CountTrueBits(), 1);
  EXPECT_EQ(f.SelectRandomBit(true), 0);
  EXPECT_EQ(f.SelectRandomBit(false), -1);
}

TEST_F(BitFldTest, RandomFillCounts) {
  struct Case {
    double percent;
    int expected;
  } cases[] = {{50.0, 500}, {-5.0, 0}, {150.0, 1000}, {0.05, 0}, {0.15, 2}, {0.25, 2}, {99.9, 999}};
  for (const auto& c : cases) {
    f.RandomFill(c.percent);
    EXPECT_EQ(f.CountTrueBits(), c.expected) << c.percent;
  }
  for (int n : {0, 1, 500, 501, 1000, 1001, 5000, -3}) {
    // An int argument selects the overload that takes a number of bits, which can reach all 1001.
    f.RandomFill(n);
    EXPECT_EQ(f.CountTrueBits(), std::clamp(n, 0, 1001)) << n;
  }
}

TEST_F(BitFldTest, SelectRandomBitPicksAMatchingBit) {
  EXPECT_EQ(f.SelectRandomBit(true), -1);
  f.SetBit(637, true);
  EXPECT_EQ(f.SelectRandomBit(true), 637);
  f.SetSize(20);
  f.Clear();
  f.Invert();  // bits 21..23 of the last byte are set too, but are not part of the field
  f.SetBit(5, false);
  EXPECT_EQ(f.SelectRandomBit(false), 5);
  std::vector<int> seen(21, 0);
  for (int i = 0; i < 2000; ++i) {
    const int ix = f.SelectRandomBit(true);
    ASSERT_GE(ix, 0);
    ASSERT_LE(ix, 20);
    ASSERT_NE(ix, 5);
    ++seen[static_cast<size_t>(ix)];
  }
  for (int ix = 0; ix <= 20; ++ix)
    if (ix != 5) {
      // 2000 draws over 20 candidates average 100 each, so 40 leaves a wide margin.
      EXPECT_GT(seen[static_cast<size_t>(ix)], 40) << ix;  // every candidate comes up
    }
}

// Counting and selection on every path (tables, POPCNT, AVX2, AVX-512), on fields long enough
// for whole-block counting: the count of GetBit, and the (r + 1)-th matching bit for the r
// the generator gives.
TEST_F(BitFldTest, CountAndSelectOnEveryPath) {
  // The lengths lie on and around multiples of 64 and 2048 bits, where block loops hand over to
  // their remainders. Size 63, for example, is exactly 64 bits.
  std::vector<int> sizes = {0, 7, 63, 64, 200, 2047, 2048, 2049, 4100, 20000, 70001};
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    for (int size : sizes) {
      TBitFld g;
      g.SetSize(size);
      SetRandSeed(size);
      g.RandomFill(size % 3 == 0 ? 90.0 : 30.0);
      g.Invert();  // sets bits above Size in the last byte, which must not count
      int ones = 0;
      for (int i = 0; i <= size; ++i) ones += g.GetBit(i);
      ASSERT_EQ(g.CountTrueBits(), ones) << size;
      for (bool state : {true, false}) {
        const int64_t count = state ? ones : size + 1 - ones;
        for (int32_t seed : {1, 99, -5}) {
          SetRandSeed(seed);
          // Recovers the 32-bit number behind the generator's next value.
          const auto x = static_cast<uint64_t>(Random() * 4294967296.0);
          // Scales the draw to 0 up to count - 1 without a division: with count 10, a draw of 2^31
          // gives 5. With count 0 no bit matches and want stays -1.
          int64_t r = static_cast<int64_t>((x * static_cast<uint64_t>(count)) >> 32);
          int want = -1;
          for (int i = 0; i <= size && want < 0; ++i)
            if (g.GetBit(i) == state && r-- == 0) want = i;
          // Seeding again makes SelectRandomBit consume the same draw that was used for want.
          SetRandSeed(seed);
          ASSERT_EQ(g.SelectRandomBit(state), want) << size << " " << state << " " << seed;
        }
      }
    }
  });
}

TEST_F(BitFldTest, MakeListOfBits) {
  f.SetSize(9);
  f.SetBit(3, true);
  TIntArray list{42};
  f.MakeListOfBits(list, false);
  // The old content, 42, is replaced rather than extended.
  EXPECT_EQ(list, (TIntArray{0, 1, 2, 4, 5, 6, 7, 8, 9}));
  f.MakeListOfBits(list, true);
  EXPECT_EQ(list, (TIntArray{3}));
  f.Clear();
  f.MakeListOfBits(list, true);
  EXPECT_TRUE(list.empty());
}

TEST_F(BitFldTest, CombineWith) {
  TBitFld other;
  f.SetSize(100);
  other.SetSize(100);
  for (int i : {1, 2, 50, 100}) f.SetBit(i, true);
  for (int i : {2, 100}) other.SetBit(i, true);
  f.CombineWith(&other, loANDNot);
  TIntArray list;
  f.MakeListOfBits(list, true);
  // Bits 2 and 100 are set in both fields and so drop out.
  EXPECT_EQ(list, (TIntArray{1, 50}));
  EXPECT_TRUE(other.GetBit(2));  // the other field is not changed

  other.SetSize(101);
  f.CombineWith(&other, loOR);
  // Fields of different size are not combined, and neither is a null one.
  EXPECT_EQ(f.CountTrueBits(), 2);
  f.CombineWith(nullptr, loOR);
  EXPECT_EQ(f.CountTrueBits(), 2);
}

TEST_F(BitFldTest, WholeByteOperationsReachTheInvisibleBits) {
  f.SetSize(3);
  f.Invert();
  // Size 3 has four visible bits, though Invert changed all eight of the byte.
  EXPECT_EQ(f.CountTrueBits(), 4);
  EXPECT_EQ(f.FirstTrueBit(), 0);
  f.SetSize(20);
  EXPECT_EQ(f.CountTrueBits(), 8);  // bits 4 to 7 were inverted with their byte
  EXPECT_TRUE(f.GetBit(7));
  EXPECT_FALSE(f.GetBit(8));
}

TEST_F(BitFldTest, HashDigestsStorageBytes) {
  f.SetSize(15);  // bytes 0 and 1 are digested, the spare byte is not
  f.SetBit(0, true);
  f.SetBit(15, true);
  // Bit 0 is the lowest bit of the first byte (0x01) and bit 15 the highest of the second (0x80).
  EXPECT_EQ(f.Hash(), SHA1FromString(std::string("\x01\x80", 2)));
}

TEST_F(BitFldTest, CloneAndAssign) {
  f.SetSize(30);
  f.SetBit(30, true);
  f.SetBit(7, true);
  TBitFld c;
  c.Clone(&f);
  EXPECT_EQ(c.Size(), 30);
  EXPECT_EQ(c.Hash(), f.Hash());
  c.Clone(nullptr);
  // Cloning from null leaves the field as it was.
  EXPECT_EQ(c.Size(), 30);

  TBitFld a;
  a.Assign(&f);
  EXPECT_EQ(a.Size(), 30);
  EXPECT_TRUE(a.GetBit(30));
  EXPECT_EQ(a.CountTrueBits(), 2);

  TFifo notAField;
  EXPECT_THROW(a.Assign(&notAField), EConvertError);
  EXPECT_THROW(notAField.Assign(&a), EConvertError);
}

}  // namespace
}  // namespace qel

/*
 * Checks the exchange of values and raw bytes, the conditional exchange used for ordering, byte
 * order reversal and compensated summation. Exchanges are verified on both operands, so a value
 * that is copied over but not handed back fails.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "qel/math/Qel_math1.h"

namespace qel {
namespace {

template <class T>
void ExpectExchanged(T a, T b) {
  T x = a, y = b;
  ExChange(x, y);
  EXPECT_TRUE(x == b && y == a);
}

TEST(ExChange, EveryOverload) {
  // The type is spelled out because a plain literal such as 7 would be deduced as int and miss the
  // intended overload.
  ExpectExchanged<int32_t>(INT32_MIN, 7);
  ExpectExchanged<uint32_t>(UINT32_MAX, 7);
  ExpectExchanged<int64_t>(INT64_MIN, 7);
  ExpectExchanged<uint8_t>(255, 7);
  ExpectExchanged<int8_t>(-128, 7);
  ExpectExchanged<uint16_t>(65535, 7);
  ExpectExchanged<float>(1.5f, -2.5f);
  ExpectExchanged<double>(1e300, -2.5);
  ExpectExchanged<bool>(true, false);
  ExpectExchanged<char16_t>(u'\u20AC', u'a');
  ExpectExchanged<std::string>(std::string(100, 'x'), "short");

  TBoolArray flags{true, false};
  ExChange(flags[0], flags[1]);
  EXPECT_TRUE(!flags[0] && flags[1]);
}

TEST(ExChange, UntypedBuffersByteByByte) {
  char a[] = "abcde", b[] = "vwxyz";
  // Only the first three bytes change places; the tails and the terminators stay.
  ExChange(a, b, 3);
  EXPECT_STREQ(a, "vwxde");
  EXPECT_STREQ(b, "abcyz");
  ExChange(a, b, 0);
  EXPECT_STREQ(a, "vwxde");
}

TEST(SortSwap, AscendingAndDescending) {
  struct Case {
    double a, b;
    // Equal values count as exchanged when ascending but not when descending, which only the
    // return value can show.
    bool ascending, exchanged;
  } cases[] = {
      {3, 1, true, true},  {1, 3, true, false},  {2, 2, true, true},
      {1, 3, false, true}, {3, 1, false, false}, {2, 2, false, false},
  };
  for (const auto& c : cases) {
    double a = c.a, b = c.b;
    EXPECT_EQ(SortSwap(a, b, c.ascending), c.exchanged) << c.a << ' ' << c.b;
    EXPECT_EQ(a, c.exchanged ? c.b : c.a);
    EXPECT_EQ(b, c.exchanged ? c.a : c.b);
  }
}

TEST(ConvertEndian, ReversesTheBytesAndIsItsOwnInverse) {
  EXPECT_EQ(ConvertEndian(int32_t{0x01020304}), 0x04030201);
  EXPECT_EQ(ConvertEndian(uint16_t{0x0102}), 0x0201);
  // 1.0 has the bits 0x3FF0000000000000, so its two nonzero bytes end up lowest, in reverse order.
  EXPECT_EQ(ConvertEndian(1.0), std::bit_cast<double>(uint64_t{0x000000000000F03F}));
  EXPECT_EQ(ConvertEndian(1.0f), std::bit_cast<float>(uint32_t{0x0000803F}));
  EXPECT_EQ(ConvertEndian(ConvertEndian(-123.456)), -123.456);
  EXPECT_EQ(ConvertEndian(ConvertEndian(-1.5f)), -1.5f);
  EXPECT_EQ(ConvertEndian(ConvertEndian(int32_t{INT32_MIN})), INT32_MIN);
}

TEST(KahanSum, KeepsTheLowOrderPart) {
  auto k = std::make_unique<TKahanSum>();
  EXPECT_EQ(k->Sum, 0.0);
  k->Add(1.0);
  double naive = 1.0;
  for (int i = 0; i < 10'000'000; ++i) {
    // 1e-16 is less than half the spacing of doubles at 1, so each plain addition is rounded away.
    // Ten million of them should add 1e-9.
    k->Add(1e-16);
    naive += 1e-16;
  }
  EXPECT_EQ(naive, 1.0);
  EXPECT_NEAR(k->Sum, 1.000000001, 1e-15);
  k->Reset();
  EXPECT_EQ(k->Sum, 0.0);
  k->Add(0.5);
  EXPECT_EQ(k->Sum, 0.5);  // no compensation left over from before the reset
}

TEST(KahanSum, IsAComponentOfItsOwner) {
  TComponent owner;
  // The constructor argument alone links both sides: k reports its owner, and the owner counts one
  // component.
  auto* k = new TKahanSum(&owner);
  EXPECT_EQ(k->Owner(), &owner);
  EXPECT_EQ(owner.ComponentCount(), 1);
}

}  // namespace
}  // namespace qel

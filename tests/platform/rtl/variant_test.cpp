/*
 * Pins down what a Variant holds and gives back: its type code, the result or error of each
 * conversion, and the bounds and ownership of arrays. Values enter through constructors, the
 * static makers such as Null and Date, or the VarArray functions, and leave through the As calls;
 * nested arrays are reached by repeated indexing. Tables drive most checks, with error messages
 * caught as text by VariantErrorOf so that they can be compared like other values. Copies must
 * share no elements with their source, so a write to one is checked against the other.
 */
#include "qel/platform/rtl/variant.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qel/platform/rtl/exceptions.h"

namespace qel {
namespace {

// Turns a call into its error text. A call that does not throw gives a marker equal to no expected
// message, so the comparison fails; exceptions of other types pass through and fail the test.
template <class F>
std::string VariantErrorOf(F&& f) {
  try {
    f();
  } catch (const EVariantError& e) {
    return e.Message();
  }
  return "<no exception>";
}

TEST(Variant, EachConstructorGivesItsTypeCode) {
  // The braced types choose the constructor: a plain 1 is an int and would only reach the 32-bit
  // one. The code of an array joins varArray with the element type, and an array without elements
  // is still an array, neither empty nor null. VarArrayOf has varVariant elements even when its
  // list is empty.
  struct Case {
    const char* what;
    Variant v;
    TVarType type;
    bool empty, null, array;
  } cases[] = {
      {"default", Variant(), varEmpty, true, false, false},
      {"Null", Variant::Null(), varNull, false, true, false},
      {"int8", Variant(int8_t{-1}), varShortInt, false, false, false},
      {"uint8", Variant(uint8_t{1}), varByte, false, false, false},
      {"int16", Variant(int16_t{1}), varSmallint, false, false, false},
      {"uint16", Variant(uint16_t{1}), varWord, false, false, false},
      {"int32", Variant(int32_t{1}), varInteger, false, false, false},
      {"uint32", Variant(uint32_t{1}), varLongWord, false, false, false},
      {"int64", Variant(int64_t{1}), varInt64, false, false, false},
      {"uint64", Variant(uint64_t{1}), varUInt64, false, false, false},
      {"float", Variant(1.0f), varSingle, false, false, false},
      {"double", Variant(1.0), varDouble, false, false, false},
      {"bool", Variant(false), varBoolean, false, false, false},
      {"char*", Variant("text"), varString, false, false, false},
      {"string", Variant(std::string()), varString, false, false, false},
      {"char16_t*", Variant(u"text"), varUString, false, false, false},
      {"u16string", Variant(std::u16string()), varUString, false, false, false},
      {"Date", Variant::Date(0.0), varDate, false, false, false},
      {"currency", Variant::OfType(varCurrency, 12345), varCurrency, false, false, false},
      {"error", Variant::OfType(varError, 5), varError, false, false, false},
      {"array", VarArrayCreate(0, 1, varDouble), varArray | varDouble, false, false, true},
      {"empty array", VarArrayCreate(0, -1, varInteger), varArray | varInteger, false, false, true},
      {"VarArrayOf", VarArrayOf({}), varArray | varVariant, false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.VarType(), c.type) << c.what;
    // The free function and the method must agree on each row.
    EXPECT_EQ(VarType(c.v), c.type) << c.what;
    EXPECT_EQ(VarIsEmpty(c.v), c.empty) << c.what;
    EXPECT_EQ(VarIsNull(c.v), c.null) << c.what;
    EXPECT_EQ(VarIsArray(c.v), c.array) << c.what;
  }
  // OfType keeps the integer it is given: 12345 comes back unchanged through IntValue.
  EXPECT_EQ(Variant::OfType(varCurrency, 12345).IntValue(), 12345);
}

// One row per value: the result of each conversion, or nullopt where it must raise.
TEST(Variant, ConversionsBetweenKinds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The four optional fields hold the expected results of AsInt64, AsDouble, AsBoolean and
  // AsString, in that order. An empty pair of braces in a row is nullopt, while "" is a real
  // expected string: the empty variant converts to "", whereas Null raises.
  struct Case {
    const char* what;
    Variant v;
    std::optional<int64_t> i;
    std::optional<double> d;
    std::optional<bool> b;
    std::optional<std::string> s;
  } cases[] = {
      {"empty", Variant(), 0, 0.0, false, ""},
      {"null", Variant::Null(), {}, {}, {}, {}},
      {"int32", Variant(int32_t{-7}), -7, -7.0, true, "-7"},
      {"int32 0", Variant(int32_t{0}), 0, 0.0, false, "0"},
      {"uint8", Variant(uint8_t{255}), 255, 255.0, true, "255"},
      {"int64", Variant(int64_t{INT64_MIN}), INT64_MIN, -9223372036854775808.0, true, "-9223372036854775808"},
      {"uint64", Variant(uint64_t{10000000000000000000u}), {}, 1e19, true, "10000000000000000000"},  // beyond Int64
      {"true", Variant(true), -1, -1.0, true, "True"},
      {"false", Variant(false), 0, 0.0, false, "False"},
      {"2.5", Variant(2.5), 2, 2.5, true, "2.5"},  // to integer: half to even
      {"3.5", Variant(3.5), 4, 3.5, true, "3.5"},
      {"-0.4", Variant(-0.4), 0, -0.4, true, "-0.4"},
      {"0.1", Variant(0.1), 0, 0.1, true, "0.1"},
      {"100", Variant(100.0), 100, 100.0, true, "100"},
      {"20", Variant(20.0), 20, 20.0, true, "20"},
      {"123456", Variant(123456.0), 123456, 123456.0, true, "123456"},
      {"1e20", Variant(1e20), INT64_MAX, 1e20, true, "1e+20"},
      {"1e-7", Variant(1e-7), 0, 1e-7, true, "1e-07"},
      {"1e300", Variant(1e300), INT64_MAX, 1e300, true, "1e+300"},
      {"single", Variant(0.1f), 0, double(0.1f), true, "0.1"},
      {"single 1/3", Variant(1.0f / 3.0f), 0, double(1.0f / 3.0f), true, "0.33333334"},
      {"NaN", Variant(nan), 0, nan, true, "Nan"},
      {"+inf", Variant(inf), INT64_MAX, inf, true, "+Inf"},
      {"-inf", Variant(-inf), INT64_MIN, -inf, true, "-Inf"},
      {"date", Variant::Date(1.75), 2, 1.75, true, "1.75"},
      {"date within day 0", Variant::Date(0.25), 0, 0.25, true, "0.25"},  // true: not rounded first
      {"'12'", Variant("12"), 12, 12.0, true, "12"},
      {"' 2.5'", Variant(" 2.5"), 2, 2.5, true, " 2.5"},
      {"'1e3'", Variant("1e3"), 1000, 1000.0, true, "1e3"},
      {"'0'", Variant("0"), 0, 0.0, false, "0"},
      {"'True'", Variant("True"), {}, {}, true, "True"},
      {"'false'", Variant("false"), {}, {}, false, "false"},
      {"'abc'", Variant("abc"), {}, {}, {}, "abc"},
      {"'12 '", Variant("12 "), {}, {}, {}, "12 "},
      {"''", Variant(""), {}, {}, {}, ""},
      {"u'42'", Variant(u"42"), 42, 42.0, true, "42"},
      {"u'TRUE'", Variant(u"TRUE"), {}, {}, true, "TRUE"},
      // Text of UTF-16 becomes Windows-1252: Œ € é, and '?' where it has no character.
      {"u'OE euro e-acute'", Variant(u"\u0152\u20AC\u00E9"), {}, {}, {}, "\x8C\x80\xE9"},
      {"u'a CJK emoji b'", Variant(u"a\u4E2D\U0001F600b"), {}, {}, {}, "a??b"},
      {"array", VarArrayOf({Variant(1)}), {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    // Doubles round half to even, so 2.5 gives 2 and 3.5 gives 4. Beyond the range they stop at
    // the limit, as 1e20 does at INT64_MAX, and NaN gives 0. An unsigned value above INT64_MAX
    // raises instead. Numeric text follows the doubles: " 2.5" gives 2.
    if (c.i) {
      EXPECT_EQ(c.v.AsInt64(), *c.i) << c.what;
    } else {
      EXPECT_THROW(c.v.AsInt64(), EVariantError) << c.what;
    }
    if (c.d) {
      const double d = c.v.AsDouble();
      // NaN is unequal to itself, so its row needs the second test. A single is compared with its
      // exact widened value, not with 0.1.
      EXPECT_TRUE(d == *c.d || (std::isnan(d) && std::isnan(*c.d))) << c.what << ": " << d;
    } else {
      EXPECT_THROW(c.v.AsDouble(), EVariantError) << c.what;
    }
    // A number is true unless it is zero, without rounding, so 0.25 is true though AsInt64 gives 0
    // for it. Text counts as a number first or else as the word true or false, in the letter cases
    // shown. A leading blank is accepted, a trailing one is not.
    if (c.b) {
      EXPECT_EQ(c.v.AsBoolean(), *c.b) << c.what;
    } else {
      EXPECT_THROW(c.v.AsBoolean(), EVariantError) << c.what;
    }
    if (c.s) {
      EXPECT_EQ(c.v.AsString(), *c.s) << c.what;
    } else {
      EXPECT_THROW(c.v.AsString(), EVariantError) << c.what;
    }
  }
}

TEST(Variant, ConversionErrorsNameBothTypes) {
  const Variant null = Variant::Null();
  const Variant text("abc");
  const Variant wide(u"abc");
  const Variant array = VarArrayCreate(0, 0, varInteger);
  // The calls run while the table is built, and the loop only compares texts. An array of integers
  // is named just "Array", without its element type, and the two kinds of text have different
  // names.
  struct Case {
    std::string message, expected;
  } cases[] = {
      {VariantErrorOf([&] { null.AsInt64(); }), "Could not convert variant of type (Null) into type (Int64)"},
      {VariantErrorOf([&] { null.AsDouble(); }), "Could not convert variant of type (Null) into type (Double)"},
      {VariantErrorOf([&] { null.AsBoolean(); }), "Could not convert variant of type (Null) into type (Boolean)"},
      {VariantErrorOf([&] { null.AsString(); }), "Could not convert variant of type (Null) into type (String)"},
      {VariantErrorOf([&] { text.AsInt64(); }), "Could not convert variant of type (String) into type (Int64)"},
      {VariantErrorOf([&] { text.AsDouble(); }), "Could not convert variant of type (String) into type (Double)"},
      {VariantErrorOf([&] { text.AsBoolean(); }), "Could not convert variant of type (String) into type (Boolean)"},
      {VariantErrorOf([&] { wide.AsDouble(); }),
       "Could not convert variant of type (UnicodeString) into type (Double)"},
      {VariantErrorOf([&] { array.AsDouble(); }), "Could not convert variant of type (Array) into type (Double)"},
      {VariantErrorOf([&] { array.AsString(); }), "Could not convert variant of type (Array) into type (String)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);
}

TEST(Variant, CopiesAreDeepAndMovesLeaveAUsableSource) {
  // The nested array has bounds 1 to 2 inside an outer array that starts at 0, so [1][1] is the
  // first element of the second one.
  Variant inner = VarArrayCreate(1, 2, varVariant);
  inner[1] = Variant("x");
  Variant outer = VarArrayOf({Variant(int32_t{1}), inner});

  Variant copy(outer);
  // A copy that shared the nested array would change outer here too; replacing element 0 then
  // tests the same for the type of a plain element.
  copy[1][1] = Variant("changed");
  copy[0] = Variant(2.5);
  EXPECT_EQ(outer[1][1].AsString(), "x");
  EXPECT_EQ(outer[0].VarType(), varInteger);
  EXPECT_EQ(copy[1][1].AsString(), "changed");

  Variant assigned(3.0);
  assigned = outer;  // scalar becomes an array
  EXPECT_EQ(assigned.VarType(), varArray | varVariant);
  EXPECT_EQ(assigned[1][1].AsString(), "x");
  assigned[1][1] = Variant(int32_t{5});
  EXPECT_EQ(outer[1][1].AsString(), "x");
  assigned = Variant("plain");  // and back
  EXPECT_FALSE(assigned.IsArray());
  EXPECT_EQ(assigned.AsString(), "plain");

  const Variant& self = outer;
  // Assigning through the reference is a self-assignment. An operator that released its old array
  // before copying would destroy the source, and "x" would be gone.
  outer = self;
  EXPECT_EQ(outer[1][1].AsString(), "x");

  Variant moved(std::move(outer));
  EXPECT_EQ(moved[1][1].AsString(), "x");
  // Nothing is read from outer between the move and this line; only assigning to it is relied on.
  outer = Variant(int32_t{9});  // the moved-from variant takes a new value
  EXPECT_EQ(outer.AsInt64(), 9);
  Variant target("old");
  target = std::move(moved);
  EXPECT_EQ(target.HighBound(), 1);
  // The second nested element was never set, so it is still empty after a copy and two moves.
  EXPECT_EQ(target[1][2].VarType(), varEmpty);
}

TEST(Variant, ArraysKeepTheirBoundsAndRefuseOtherIndices) {
  // An index counts from the low bound: these bounds give five elements, with -2 the first.
  Variant a = VarArrayCreate(-2, 2, varVariant);
  EXPECT_EQ(a.LowBound(), -2);
  EXPECT_EQ(a.HighBound(), 2);
  EXPECT_EQ(VarArrayLowBound(a, 1), -2);
  EXPECT_EQ(VarArrayHighBound(a, 1), 2);
  // Elements of varVariant start empty, unlike those of a fixed type such as varInteger below.
  for (int i = -2; i <= 2; ++i) EXPECT_TRUE(a[i].IsEmpty()) << i;

  // An element can take an array with bounds of its own, and indexing a non-const variant gives
  // access for writing, so the next line changes the nested array in place.
  a[-2] = VarArrayCreate(1, 3, varInteger);
  a[-2][3] = Variant(int32_t{7});
  a[2] = Variant("end");
  // The const view reads through the const form of the index operator, which the table below tries
  // with INT_MIN.
  const Variant& ca = a;
  EXPECT_EQ(ca[-2][3].AsInt64(), 7);
  EXPECT_EQ(ca[-2][1].VarType(), varInteger);  // elements start as zero of their type
  EXPECT_EQ(ca[-2][1].AsInt64(), 0);
  EXPECT_EQ(ca[2].AsString(), "end");

  const std::string outOfBounds = "Variant or safe array index out of bounds";
  const std::string notArray = "Variant is not an array";
  const std::string badDim = "Variant array bounds error";
  // Each error has its own text. Indexing just outside the bounds is one, indexing something that
  // is no array another: a[0] is still empty and a[2] holds a string. Dimensions count from 1 and
  // these arrays have one, so asking for dimension 2 or 0 is a bounds error.
  struct Case {
    std::string message, expected;
  } cases[] = {
      {VariantErrorOf([&] { a[-3]; }), outOfBounds},
      {VariantErrorOf([&] { a[3]; }), outOfBounds},
      {VariantErrorOf([&] { ca[INT_MIN]; }), outOfBounds},
      {VariantErrorOf([&] { a[-2][0]; }), outOfBounds},
      {VariantErrorOf([&] { a[-2][4]; }), outOfBounds},
      {VariantErrorOf([&] { a[0][0]; }), notArray},  // an empty element
      {VariantErrorOf([&] { a[2][1]; }), notArray},
      {VariantErrorOf([&] { a[2].LowBound(); }), notArray},
      {VariantErrorOf([&] { VarArrayHighBound(Variant(1.0), 1); }), notArray},
      {VariantErrorOf([&] { VarArrayLowBound(a, 2); }), badDim},
      {VariantErrorOf([&] { VarArrayHighBound(a, 0); }), badDim},
  };
  for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);
}

TEST(Variant, EmptyAndExtremeBounds) {
  // A high bound below the low one gives no elements, however far below, and both bounds are kept
  // as given. For the last pair high - low + 1 is -4294967294, which does not fit in an int, so a
  // 32-bit size calculation would overflow.
  struct Case {
    int low, high;
  } empties[] = {{0, -1}, {5, 4}, {5, 1}, {INT_MAX, INT_MIN}};
  for (const auto& c : empties) {
    const Variant e = VarArrayCreate(c.low, c.high, varDouble);
    EXPECT_EQ(e.LowBound(), c.low);
    EXPECT_EQ(e.HighBound(), c.high);
    // Neither bound is a valid index when there are no elements.
    EXPECT_THROW(e[c.low], EVariantError) << c.low;
    EXPECT_THROW(e[c.high], EVariantError) << c.high;
  }

  // Two elements at the top of the int range: low + count would be INT_MAX + 1, so code that forms
  // such an end index in an int overflows.
  Variant top = VarArrayCreate(INT_MAX - 1, INT_MAX, varDouble);
  top[INT_MAX] = Variant(1.5);
  EXPECT_EQ(top[INT_MAX - 1].AsDouble(), 0.0);
  EXPECT_EQ(top[INT_MAX].AsDouble(), 1.5);
  // At the other end, negating the low bound would overflow, since -INT_MIN does not fit in an
  // int.
  Variant bottom = VarArrayCreate(INT_MIN, INT_MIN + 1, varString);
  bottom[INT_MIN] = Variant("low");
  EXPECT_EQ(bottom[INT_MIN].AsString(), "low");
  // Untouched elements of a string array have the string type and an empty text rather than being
  // empty variants.
  EXPECT_EQ(bottom[INT_MIN + 1].VarType(), varString);
  EXPECT_EQ(bottom[INT_MIN + 1].AsString(), "");
}

TEST(Variant, VarArrayOfKeepsEachValueAndItsType) {
  // The inner array stays one element and is not flattened, so there are four elements and the
  // bounds are 0 to 3.
  const Variant v = VarArrayOf({Variant(int32_t{1}), Variant("a"), VarArrayOf({Variant(2.5)}), Variant::Null()});
  EXPECT_EQ(v.LowBound(), 0);
  EXPECT_EQ(v.HighBound(), 3);
  EXPECT_EQ(v[0].VarType(), varInteger);
  EXPECT_EQ(v[1].AsString(), "a");
  EXPECT_EQ(v[2].VarType(), varArray | varVariant);
  EXPECT_EQ(v[2][0].AsDouble(), 2.5);
  EXPECT_TRUE(v[3].IsNull());
  const Variant none = VarArrayOf({});
  EXPECT_EQ(none.LowBound(), 0);
  // With no values the low bound stays 0 and the high bound is count - 1, here -1.
  EXPECT_EQ(none.HighBound(), -1);
}

}  // namespace
}  // namespace qel

/*
 * Saves TVector and TIntVector objects to binary streams, plain text files and ASC files, loads
 * them again, and checks the bytes, results, elements and events. Small helpers build expected
 * bytes and hide the signature differences between the two classes, so one typed fixture can run
 * the same case on both. The loaders also get hand-made input that is cut short, malformed or
 * announces a huge size, since what stays in the vector then matters as much as the returned
 * result. The last tests pin the data fingerprint, which the stream round trip uses as well.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "tests/math/Qel_vector/helpers.h"
#include "tests/support/event_recorder.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using qeltest::EventRecorder;
using qeltest::ReadBytes;
using qeltest::SetTo;
using qeltest::TempDir;
using qeltest::Vals;
using qeltest::ValuesOf;
using qeltest::WriteBytes;

// Little-endian bytes of the values in the element width of V.
template <class V>
std::string LE(std::initializer_list<double> Values) {
  // The bytes are taken by shifting, lowest first, so the expected text does not depend on the
  // byte order of the machine running the tests.
  std::string s;
  for (double x : Values) {
    if constexpr (std::is_same_v<V, TVector>) {
      // The bit pattern is copied, not the value converted, so -0.0 or a fraction keeps its exact
      // eight bytes.
      const auto u = std::bit_cast<uint64_t>(x);
      for (int j = 0; j < 8; ++j) s += static_cast<char>(u >> (8 * j));
    } else {
      // Going through int32_t first keeps negative numbers in two's complement: -1 becomes FF FF
      // FF FF. The values given must fit in 32 bits, as an out-of-range double has no defined
      // conversion.
      const auto u = static_cast<uint32_t>(static_cast<int32_t>(x));
      for (int j = 0; j < 4; ++j) s += static_cast<char>(u >> (8 * j));
    }
  }
  return s;
}

// Takes the whole buffer from its start, whatever the stream position is, so a test can compare
// everything written so far without seeking.
std::string Content(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// Writing leaves the position at the end; without the reset to 0 a loader would find nothing to
// read.
std::unique_ptr<TMemoryStream> StreamOf(const std::string& Bytes) {
  auto s = std::make_unique<TMemoryStream>();
  s->Write(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  s->SetPosition(0);
  return s;
}

// Each test gets a fresh fixture, so v starts as a new vector and files of one test cannot be seen
// by another. Table-driven tests declare their own vector per case instead, to keep cases
// independent.
template <class V>
class VectorStorage : public ::testing::Test {
 protected:
  V v;
  EventRecorder rec;
  TempDir dir;
};
// The suite is instantiated for each type in BothVectors. Inside a TYPED_TEST the fixture is a
// dependent base class, hence the this-> in front of its members.
TYPED_TEST_SUITE(VectorStorage, qeltest::BothVectors);

// ---- Binary streams ----

TYPED_TEST(VectorStorage, SaveToStreamWritesPositionsThenElements) {
  SetTo(this->v, {5, 6, 7});
  // A null pointer passed by reference makes SaveToStream create the stream. The caller owns it
  // afterwards, so it goes into a unique_ptr at once.
  TMemoryStream* s = nullptr;
  this->v.SaveToStream(s, 2, 3);
  std::unique_ptr<TMemoryStream> owned(s);
  ASSERT_NE(s, nullptr);
  // The range 2..3 is written as lo and hi in the element width, followed by elements 2 and 3.
  // That is 32 bytes for TVector and 16 for TIntVector.
  EXPECT_EQ(Content(*s), LE<TypeParam>({2, 3, 6, 7}));
  EXPECT_EQ(s->Position(), s->Size());
  // Onto an existing stream, at its position; the range is made valid (0, 0 is all).
  this->v.SaveToStream(s, 0, 0);
  EXPECT_EQ(Content(*s), LE<TypeParam>({2, 3, 6, 7, 1, 3, 5, 6, 7}));
  TMemoryStream held;
  this->v.SaveToStream(&held, 3, 3);
  EXPECT_EQ(Content(held), LE<TypeParam>({3, 3, 7}));
}

TYPED_TEST(VectorStorage, SaveToFileStreamAndReadBack) {
  SetTo(this->v, {-1, 4, 9, 16});
  const std::string name = this->dir.File("v.bin");
  {
    TFileStream fs(name, fmCreate);
    // The bounds are reversed on purpose: 4, 2 is stored as 2, 4, followed by elements 2 to 4. The
    // inner block closes the file before it is read.
    this->v.SaveToStream(&fs, 4, 2);
  }
  EXPECT_EQ(ReadBytes(name), LE<TypeParam>({2, 4, 4, 9, 16}));
  TFileStream in(name, fmOpenRead);
  TypeParam w;
  EXPECT_TRUE(w.LoadFromStream(&in, true));
  // The new vector holds one zero and grows to hi = 4. Element 1 lies before lo = 2, so it stays 0
  // while 4, 9, 16 land at 2 to 4.
  EXPECT_EQ(ValuesOf(w), Vals<TypeParam>({0, 4, 9, 16}));
}

TYPED_TEST(VectorStorage, LoadFromStreamCases) {
  // The same stream serves all cases: lo 2, hi 3, then the elements 6 and 7. What differs is the
  // size before the call and whether the vector may adjust it.
  const std::string data = LE<TypeParam>({2, 3, 6, 7});
  struct Case {
    int size;
    bool adjust;
    bool result;
    std::vector<double> after;
    // A load fires one change per stored element and one at the end: two elements give three. An
    // adjusted size puts the change and resize of the resizing in front of these.
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {3, false, true, {1, 6, 7}, {"change", "change", "change"}},
      // hi beyond the size: nothing read, but OnChange fires.
      {2, false, false, {1, 1}, {"change"}},
      // The size becomes hi, not hi - lo + 1.
      {1, true, true, {1, 6, 7}, {"change", "resize", "change", "change", "change"}},
  };
  for (const Case& c : cases) {
    TypeParam v;
    v.Resize(c.size);
    v.Fill(1);
    EventRecorder rec;
    rec.Attach(v);
    auto s = StreamOf(data);
    EXPECT_EQ(v.LoadFromStream(s.get(), c.adjust), c.result) << c.size;
    // Converted to the element type first, because vectors of double and of int32_t cannot be
    // compared with each other.
    std::vector<qeltest::ElemT<TypeParam>> want(c.after.begin(), c.after.end());
    EXPECT_EQ(ValuesOf(v), want) << c.size;
    EXPECT_EQ(rec.Log(), c.events) << c.size;
  }
  EXPECT_FALSE(this->v.LoadFromStream(nullptr, true));
}

TYPED_TEST(VectorStorage, LoadFromShortStream) {
  const std::string full = LE<TypeParam>({1, 4, 10, 20, 30, 40});
  // Element width in bytes, so the cuts below fall at the same logical places for both classes:
  // the header takes 2 * w bytes and element k ends at (2 + k) * w.
  const size_t w = std::is_same_v<TypeParam, TVector> ? 8 : 4;
  // Cut within the positions: false, nothing changed, no event.
  for (size_t cut : {size_t{0}, w - 1, w, 2 * w - 1}) {
    TypeParam v;
    SetTo(v, {9, 9, 9, 9});
    EventRecorder rec;
    rec.Attach(v);
    auto s = StreamOf(full.substr(0, cut));
    EXPECT_FALSE(v.LoadFromStream(s.get(), true)) << cut;
    EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({9, 9, 9, 9})) << cut;
    EXPECT_TRUE(rec.Log().empty()) << cut;
  }
  // Cut within the elements: the values before the cut stay stored, false.
  {
    TypeParam v;
    SetTo(v, {9, 9, 9, 9});
    // Four whole items, lo, hi, 10 and 20, plus one stray byte of the third element. The
    // incomplete element is not stored, so position 3 keeps its 9.
    auto s = StreamOf(full.substr(0, 4 * w + 1));
    EXPECT_FALSE(v.LoadFromStream(s.get(), false));
    EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({10, 20, 9, 9}));
  }
  // A stream too short for the elements it announces does not set the size: a corrupted hi
  // asks for no memory.
  {
    TypeParam v;
    SetTo(v, {9, 9});
    auto s = StreamOf(LE<TypeParam>({1, 2000000000, 5, 6}));
    EXPECT_FALSE(v.LoadFromStream(s.get(), true));
    EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({9, 9}));
    // Announces 1..4 but holds two elements. With adjusting on, this is refused before the size
    // changes, unlike the call above without adjusting, which stored what it found.
    auto t = StreamOf(full.substr(0, 4 * w));
    EXPECT_FALSE(v.LoadFromStream(t.get(), true));
    EXPECT_EQ(v.NrOfElem(), 2);
    // One element stored at the last position of a 2^31 - 1 vector: a 16-byte stream may not
    // make the reader zero-fill gigabytes; a store just inside the limit still sizes the vector.
    auto u = StreamOf(LE<TypeParam>({2147483647, 2147483647, 5}));
    EXPECT_FALSE(v.LoadFromStream(u.get(), true));
    EXPECT_EQ(v.NrOfElem(), 2);
    // The value is 16777217, so a stream of three items grows the vector from 2 to that many
    // elements. The refusal of sparse input must not reach down to this size.
    const double last = double(1 << 24) + 1;
    auto x = StreamOf(LE<TypeParam>({last, last, 5}));
    EXPECT_TRUE(v.LoadFromStream(x.get(), true));
    EXPECT_EQ(v.NrOfElem(), (1 << 24) + 1);
  }
}

TYPED_TEST(VectorStorage, StreamRoundTripIsByteExact) {
  TypeParam v;
  if constexpr (std::is_same_v<TypeParam, TVector>) {
    // Values whose bits are easily lost by a detour through text or arithmetic: negative zero, a
    // subnormal, infinity and a fraction with no exact binary form. Element 3 is then replaced by
    // a NaN with a payload.
    SetTo(v, {-0.0, 1e-310, 3.141592653589793, -1.7e308, INFINITY, 0.1});
    v.SetVal(3, std::nan("0x123"));
  } else {
    // Includes both ends of the 32-bit range, which would expose a sign or width error in the
    // stored integers.
    SetTo(v, {-2147483648.0, 2147483647, 0, -1, 7, 65536});
  }
  TMemoryStream* a = nullptr;
  v.SaveToStream(a, 0, 0);
  std::unique_ptr<TMemoryStream> oa(a);
  a->SetPosition(0);
  TypeParam w;
  ASSERT_TRUE(w.LoadFromStream(a, true));
  TMemoryStream* b = nullptr;
  w.SaveToStream(b, 0, 0);
  std::unique_ptr<TMemoryStream> ob(b);
  // Bytes are compared instead of elements, because a NaN is not equal to itself and -0.0 equals
  // 0.0. An element comparison would fail on the first and overlook the second.
  EXPECT_EQ(Content(*a), Content(*b));
  EXPECT_EQ(w.CRCofData(), v.CRCofData());
}

TEST(VectorStorageReal, StreamPositionsAreRoundedHalfToEven) {
  TVector v;
  v.Resize(4);
  // TVector stores its positions as doubles, so a stream can hold fractions there. Both 1.5 and
  // 2.5 become 2, which makes the range 2..2, and only the 10 is read.
  auto s = StreamOf(LE<TVector>({1.5, 2.5, 10, 20}));
  EXPECT_TRUE(v.LoadFromStream(s.get(), false));
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{0, 10, 0, 0}));
  EXPECT_EQ(s->Position(), 24);  // lo 2, hi 2: one element read
}

// ---- Plain text files ----

TEST(VectorStorageReal, StoreOnFileFormats) {
  TempDir dir;
  TVector v;
  SetTo(v, {1.5, 2, -0.25});
  const std::string name = dir.File("v.txt");
  struct Case {
    // A precision from 0 upwards gives that many decimals, with 99 cut to 20. The value -1 selects
    // a short exponent form and -2 a long one, while -7 gives the same text as 2. Bounds 3, 1 are
    // swapped and 0, 9 is cut to 1..3.
    int first, last, precision;
    std::string text;
  };
  const std::vector<Case> cases = {
      {1, 3, 2, "1 3\r\n1.50\r\n2.00\r\n-0.25\r\n"},
      {3, 1, -7, "1 3\r\n1.50\r\n2.00\r\n-0.25\r\n"},
      {2, 2, 0, "2 2\r\n2\r\n"},
      {2, 2, 99, "2 2\r\n2.00000000000000000000\r\n"},
      {3, 3, -1, "3 3\r\n-2.5000E-0001\r\n"},
      {3, 3, -2, "3 3\r\n -2.5000000000000000E-0001\r\n"},
      {0, 9, 1, "1 3\r\n1.5\r\n2.0\r\n-0.3\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(v.StoreOnFile(c.first, c.last, c.precision, name)) << c.precision;
    // The complete file is compared, so a store that left lines of the longer previous case behind
    // would fail here.
    EXPECT_EQ(ReadBytes(name), c.text) << c.precision;
  }
}

TEST(VectorStorageInt, StoreOnFileClampsWithoutOtherNormalisation) {
  TempDir dir;
  TIntVector v;
  SetTo(v, {4, -5, 6});
  const std::string name = dir.File("v.txt");
  // Size 3 and bounds 3, 2 give the range 2..3, so reversed bounds are swapped here too.
  EXPECT_TRUE(v.StoreOnFile(3, 2, name));
  EXPECT_EQ(ReadBytes(name), "2 3\r\n-5\r\n6\r\n");
  // Unlike in TVector, 0, 0 does not mean the whole vector: the lower bound is raised to 1, the
  // upper stays 0, and only the header of an empty range is written.
  EXPECT_TRUE(v.StoreOnFile(0, 0, name));
  EXPECT_EQ(ReadBytes(name), "1 0\r\n");
  EXPECT_TRUE(v.StoreOnFile(-4, 7, name));
  EXPECT_EQ(ReadBytes(name), "1 3\r\n4\r\n-5\r\n6\r\n");
}

template <class V>
bool Store(const V& v, const std::string& Name) {
  // TIntVector needs its bounds spelled out, since 0, 0 would store no elements. TVector uses
  // precision -2, whose 17 significant digits are enough to give each finite double back exactly.
  if constexpr (std::is_same_v<V, TVector>)
    return v.StoreOnFile(0, 0, -2, Name);
  else
    return v.StoreOnFile(1, v.NrOfElem(), Name);
}

// Writing fails after the file was created: reported as false.
TYPED_TEST(VectorStorage, StoreOnFileReportsFailures) {
  SetTo(this->v, {1, 2, 3});
  // Here the directory does not exist, so the file cannot even be created.
  EXPECT_FALSE(Store(this->v, this->dir.File("no/such/dir/v.txt")));
  // On Linux this device can be opened, but writes to it fail with "no space left". The check
  // skips the step on systems without it.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(Store(this->v, "/dev/full"));
  }
}

TYPED_TEST(VectorStorage, TextRoundTrip) {
  if constexpr (std::is_same_v<TypeParam, TVector>)
    SetTo(this->v, {0.1, -2.5e-300, 1.7e308, 123456.789});
  else
    SetTo(this->v, {-2147483648.0, 2147483647, 0, 42});
  const std::string name = this->dir.File("v.txt");
  ASSERT_TRUE(Store(this->v, name));
  TypeParam w;
  EXPECT_TRUE(w.LoadFromFile(name, true));
  // Exact equality is intended, also for the reals: the stored digits must identify each double,
  // including those near the ends of its range.
  EXPECT_EQ(ValuesOf(w), ValuesOf(this->v));
}

TYPED_TEST(VectorStorage, LoadFromFileCases) {
  struct Case {
    std::string text;
    bool adjust;
    bool result;
    std::vector<double> after;  // from (9, 9, 9, 9)
    // Looks only at the last event, because stored elements and an adjusted size add events of
    // their own before it. An empty file still ends with a change, unlike one whose positions are
    // no integers.
    bool changed;               // the final OnChange fired
  };
  const std::vector<Case> cases = {
      // A token that is no number is consumed and leaves its element as it was.
      {"1 3\r\n1\r\nx\r\n3\r\n", false, true, {1, 9, 3, 9}, true},
      {"2 3 5 6", true, true, {9, 5, 6}, true},
      // hi beyond the size: nothing read, false, OnChange.
      {"1 5\n1 2 3 4 5", false, false, {9, 9, 9, 9}, true},
      // Ends before hi: what was read stays, the rest as it was, false.
      {"1 4\n1\n2\n", false, false, {1, 2, 9, 9}, true},
      // A tiny file announcing a huge size keeps the size.
      {"1 2000000000\n1\n", true, false, {9, 9, 9, 9}, true},
      // Positions that are no integers: false, nothing changed, no event.
      {"1.0 3\n1 2 3", true, false, {9, 9, 9, 9}, false},
      {"", true, false, {9, 9, 9, 9}, true},
  };
  const std::string name = this->dir.File("v.txt");
  for (const Case& c : cases) {
    WriteBytes(name, c.text);
    TypeParam v;
    SetTo(v, {9, 9, 9, 9});
    EventRecorder rec;
    rec.Attach(v);
    EXPECT_EQ(v.LoadFromFile(name, c.adjust), c.result) << c.text;
    std::vector<qeltest::ElemT<TypeParam>> want(c.after.begin(), c.after.end());
    EXPECT_EQ(ValuesOf(v), want) << c.text;
    // The test for an empty log comes first, since calling back() on an empty vector is undefined.
    EXPECT_EQ(!rec.Log().empty() && rec.Log().back() == "change", c.changed) << c.text;
  }
  TypeParam v;
  // A file that does not exist gives false rather than an exception, unlike an import of one named
  // as a FIFO below.
  EXPECT_FALSE(v.LoadFromFile(this->dir.File("missing.txt"), true));
}

TEST(VectorStorageInt, TextNumbersAreRoundedHalfToEven) {
  TempDir dir;
  const std::string name = dir.File("v.txt");
  // 2.5 and 3.5 go to the even neighbours 2 and 4, and -2.5 to -2. Exponents are accepted, so 1e3
  // is read as 1000.
  WriteBytes(name, "1 4\n2.5 3.5 -2.5 1e3\n");
  TIntVector v;
  EXPECT_TRUE(v.LoadFromFile(name, true));
  EXPECT_EQ(ValuesOf(v), (std::vector<int32_t>{2, 4, -2, 1000}));
}

TEST(VectorStorageReal, LoadFromFileAutoDetect) {
  TempDir dir;
  const std::string name = dir.File("v.txt");
  struct Case {
    std::string text;
    bool adjust;
    bool result;
    std::vector<double> after;  // from (9, 9, 9)
  };
  // The third argument of LoadFromFile lets it accept a bare list without a position line. Blank
  // lines and the word abc do not count as elements, so with adjusting the size becomes the count
  // of numbers found.
  const std::vector<Case> cases = {
      {"4\r\n\r\n5\r\n", true, true, {4, 5}},
      {"7\r\nabc\r\n", true, true, {7}},
      // Without adjusting, elements 1..NrOfElem; the list ends first.
      {"1\n2\n", false, false, {1, 2, 9}},
      {"1\n2\n3\n4\n", false, true, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    WriteBytes(name, c.text);
    TVector v;
    SetTo(v, {9, 9, 9});
    EXPECT_EQ(v.LoadFromFile(name, c.adjust, true), c.result) << c.text;
    EXPECT_EQ(ValuesOf(v), c.after) << c.text;
  }
  WriteBytes(name, "2 2\n8\n");
  TVector v;
  // With detection off, the first two numbers are again positions: 2 2 sizes the vector to 2 and
  // puts the 8 at position 2.
  EXPECT_TRUE(v.LoadFromFile(name, true, false));
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{0, 8}));
}

// ---- ASC files ----

TEST(VectorStorageReal, ExportAsASCLayout) {
  TempDir dir;
  TVector v;
  SetTo(v, {1.5, -2, 1234.5678});
  const std::string name = dir.File("v.asc");
  // An empty comment is replaced by a default line that contains the file name as it was passed.
  // The reals are right-aligned to 12 characters with 3 decimals, so 1234.5678 ends as 1234.568.
  EXPECT_EQ(v.ExportAsASC(name, 3, ""), 0);
  EXPECT_EQ(ReadBytes(name), "Exported by QEL TVector component: " + name +
                                 "\r\n"
                                 "1\t;nr. of columns\r\n"
                                 "3\t;nr. of rows\r\n"
                                 "FALSE FALSE FALSE FALSE\t;row attributes, column names, row names, nominal "
                                 "variables\r\n"
                                 "       1.500\r\n"
                                 "      -2.000\r\n"
                                 "    1234.568\r\n");
  TIntVector iv;
  SetTo(iv, {7, -8});
  // The comment must stay on one line, because the reader expects the column count on the next.
  // Each CR and LF becomes a space, so the CR LF pair leaves two.
  EXPECT_EQ(iv.ExportAsASC(name, "two\nlines\r\nand a CR"), 0);
  EXPECT_EQ(ReadBytes(name),
            "two lines  and a CR\r\n1\t;nr. of columns\r\n2\t;nr. of rows\r\n"
            "FALSE FALSE FALSE FALSE\t;row attributes, column names, row names, nominal variables\r\n7\r\n-8\r\n");
  EXPECT_EQ(v.ExportAsASC(dir.File("no/dir/v.asc"), 3, ""), -1);
}

template <class V>
int Export(const V& v, const std::string& Name, const std::string& Comment) {
  // Six decimals are enough for the values of the round trip below, such as 1.25, but would not
  // preserve an arbitrary double.
  if constexpr (std::is_same_v<V, TVector>)
    return v.ExportAsASC(Name, 6, Comment);
  else
    return v.ExportAsASC(Name, Comment);
}

TYPED_TEST(VectorStorage, ASCRoundTrip) {
  SetTo(this->v, {1.25, -3, 1000000, 0});
  const std::string name = this->dir.File("v.asc");
  ASSERT_EQ(Export(this->v, name, "my data"), 0);
  TypeParam w;
  std::string comment;
  EXPECT_EQ(w.ImportASC(name, comment), 0);
  EXPECT_EQ(comment, "my data");
  EXPECT_EQ(ValuesOf(w), ValuesOf(this->v));
}

TYPED_TEST(VectorStorage, ImportASCCases) {
  // The comment line and a column count of 1; the cases that fail on the column or row count write
  // their own header instead.
  const std::string head = "c\r\n1\r\n";
  struct Case {
    std::string text;
    // Negative codes tell where reading stopped: -1 column count, -2 row count, -3 flags, -5 row
    // attribute, -6 value, -7 more than one column. Header failures leave the 9 alone. After -6
    // the vector ends at the failing row, which holds 0; after -5 it ends before it.
    int code;
    std::vector<double> after;  // from (9)
  };
  const std::vector<Case> cases = {
      {head + "3\r\nFALSE FALSE FALSE FALSE\r\n1\r\nNAN\r\n###\r\n", 0, {1, 0, 0}},
      // Row attributes, row names and column names are skipped.
      {head + "2\r\nTRUE TRUE TRUE\r\n\"value\"\r\n1.5 \"row one\" 4\r\n2 \"say \\\"hi\\\"\" 5\r\n", 0, {4, 5}},
      {head + "2\r\nfalse false true\r\nr1 4\r\nr2 5\r\n", 0, {4, 5}},
      // abc at row 4 of 10: -6, the rows up to it kept.
      {head + "10\r\nFALSE FALSE FALSE\r\n1\r\n2\r\n3\r\nabc\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n", -6, {1, 2, 3, 0}},
      {head + "2\r\nTRUE FALSE FALSE\r\nx 1\r\n2 2\r\n", -5, {1}},
      {"c\r\n2\r\n3\r\nFALSE FALSE FALSE\r\n1 2\r\n", -7, {9}},
      {"c\r\n0\r\n3\r\nFALSE FALSE FALSE\r\n", -1, {9}},
      {"c\r\n1\r\nmany\r\nFALSE FALSE FALSE\r\n", -2, {9}},
      {"c\r\n1\r\n1\r\nMAYBE FALSE FALSE\r\n", -3, {9}},
      // Fewer rows than announced: -6 at the first missing one.
      {head + "5\r\nFALSE FALSE FALSE\r\n1\r\n2\r\n", -6, {1, 2, 0}},
      // A tiny file announcing a huge number of rows never gets the memory.
      {head + "2000000000\r\nFALSE FALSE FALSE\r\n7\r\n", -6, {7, 0}},
  };
  const std::string name = this->dir.File("v.asc");
  for (const Case& c : cases) {
    WriteBytes(name, c.text);
    TypeParam v;
    v.SetVal(1, 9);
    std::string comment;
    EXPECT_EQ(v.ImportASC(name, comment), c.code) << c.text;
    std::vector<qeltest::ElemT<TypeParam>> want(c.after.begin(), c.after.end());
    EXPECT_EQ(ValuesOf(v), want) << c.text;
    // The comment is handed back even when the import fails later, as it is read before anything
    // that can go wrong in these cases.
    EXPECT_EQ(comment, "c") << c.text;
  }
  std::string comment = "kept";
  // A missing file gives -8 and leaves the caller's comment alone, so a value set beforehand
  // survives.
  EXPECT_EQ(this->v.ImportASC(this->dir.File("missing.asc"), comment), -8);
  EXPECT_EQ(comment, "kept");
}

// A FIFO named as a vector file is refused at once (a blocking open would wait for a writer):
// the text reader gives false, the ASC reader the I/O error 5 of a file that cannot be opened.
TYPED_TEST(VectorStorage, FifoIsRefusedAtOnce) {
  const std::string fifo = this->dir.File("fifo");
  ASSERT_TRUE(qeltest::MakeFifo(fifo));
  auto& v = this->v;
  SetTo(v, {1, 2});
  EXPECT_EQ(qeltest::InChildWithin([&] {
              // Starts at 1 and is only ever lowered to 0, so one wrong outcome cannot be hidden
              // by a later right one. The lambda returns 1 if both readers refused and the size is
              // still 2.
              int result = v.LoadFromFile(fifo, true) ? 0 : 1;
              std::string comment;
              try {
                v.ImportASC(fifo, comment);
                result = 0;
              } catch (const EInOutError& e) {
                if (e.ErrorCode != 5) result = 0;
              }
              return result == 1 && v.NrOfElem() == 2 ? 1 : 0;
            }),
            1);
}

// ---- Data fingerprint ----

TEST(VectorFingerprint, KnownValues) {
  TVector v;
  std::string zero;
  // A new TVector holds one zero element. Its fingerprint has eight groups of eight hex digits,
  // here all alike.
  for (int j = 0; j < 8; ++j) zero += "D202EF8D";
  EXPECT_EQ(v.CRCofData(), zero);
  SetTo(v, {1, 2});
  EXPECT_EQ(v.CRCofData(),
            "41D912FF41D912FF41D912FF41D912FF41D912FF41D912FF"
            "5565F3426FDB7953");
  TIntVector iv;
  iv.SetVal(1, 1);
  // A TIntVector gives four groups. With the single element 1 only the first differs from the
  // group seen for zeros above.
  EXPECT_EQ(iv.CRCofData(), "A505DF1BD202EF8DD202EF8DD202EF8D");
}

TYPED_TEST(VectorStorage, FingerprintFollowsTheElementsInOrder) {
  SetTo(this->v, {1, 2, 3});
  TypeParam w;
  SetTo(w, {1, 3, 2});
  // The same three values in another order must give another fingerprint.
  EXPECT_NE(this->v.CRCofData(), w.CRCofData());
  w.SetVal(2, 2);
  w.SetVal(3, 3);
  // Once the elements agree the fingerprints do too, so the way a vector reached its content has
  // no influence.
  EXPECT_EQ(this->v.CRCofData(), w.CRCofData());
  const size_t len = std::is_same_v<TypeParam, TVector> ? 64 : 32;
  EXPECT_EQ(this->v.CRCofData().size(), len);
}

}  // namespace
}  // namespace qel

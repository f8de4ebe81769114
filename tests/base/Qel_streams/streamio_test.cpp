#include "qel/base/Qel_streams/streamio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qel/platform/rtl/exceptions.h"
#include "tests/base/Qel_streams/fixtures.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using namespace std::string_literals;

std::string Bytes(TStringStream& S) { return S.DataString(); }

// The byte layout is a file format: little-endian, Extended at 8 bytes in this build.
TEST(StreamNumbers, ByteLayout) {
  struct Case {
    const char* what;
    void (*write)(TStream*);
    std::string bytes;
  } cases[] = {
      {"double 1.5", [](TStream* s) { WriteDoubleToStream(s, 1.5); }, "\0\0\0\0\0\0\xF8\x3F"s},
      {"extended -2", [](TStream* s) { WriteExtendedToStream(s, -2.0); }, "\0\0\0\0\0\0\0\xC0"s},
      {"single 1", [](TStream* s) { WriteSingleToStream(s, 1.0f); }, "\0\0\x80\x3F"s},
      {"longint -2", [](TStream* s) { WriteLongintToStream(s, -2); }, "\xFE\xFF\xFF\xFF"s},
      {"longint 0x01020304", [](TStream* s) { WriteLongintToStream(s, 0x01020304); }, "\x04\x03\x02\x01"s},
  };
  for (const auto& c : cases) {
    TStringStream s;
    c.write(&s);
    EXPECT_EQ(Bytes(s), c.bytes) << c.what;
  }
}

TEST(StreamNumbers, ReadBackWhatWasWritten) {
  TStringStream s;
  WriteDoubleToStream(&s, -0.1);
  WriteExtendedToStream(&s, std::numeric_limits<double>::infinity());
  WriteSingleToStream(&s, 0.25f);
  WriteLongintToStream(&s, std::numeric_limits<int32_t>::min());
  s.SetPosition(0);
  bool err = true;
  EXPECT_EQ(ReadDoubleFromStream(&s, err), -0.1);
  EXPECT_FALSE(err);
  EXPECT_TRUE(std::isinf(ReadExtendedFromStream(&s, err)));
  EXPECT_FALSE(err);
  EXPECT_EQ(ReadSingleFromStream(&s, err), 0.25f);
  EXPECT_FALSE(err);
  EXPECT_EQ(ReadLongintFromStream(&s, err), std::numeric_limits<int32_t>::min());
  EXPECT_FALSE(err);
  EXPECT_EQ(ReadLongintFromStream(&s, err), 0);
  EXPECT_TRUE(err);
}

// Missing bytes count as zero and set the flag; nothing is raised, not even by a failing device.
TEST(StreamNumbers, ShortReadsCountMissingBytesAsZero) {
  {
    TStringStream s("\x01\x02\x03"s);
    bool err = false;
    EXPECT_EQ(ReadLongintFromStream(&s, err), 0x030201);
    EXPECT_TRUE(err);
  }
  {
    TStringStream s("\0\0\0"s);
    bool err = false;
    EXPECT_EQ(ReadDoubleFromStream(&s, err), 0.0);
    EXPECT_TRUE(err);
  }
  {
    // The top two bytes of 1.5 are F8 3F; without them the value is 0.
    TStringStream s("\0\0\0\0\0\0"s);
    bool err = false;
    EXPECT_EQ(ReadExtendedFromStream(&s, err), 0.0);
    EXPECT_TRUE(err);
  }
  {
    qeltest::TFailingStream s(2);
    bool err = false;
    int32_t v = -1;
    EXPECT_NO_THROW(v = ReadLongintFromStream(&s, err));
    EXPECT_EQ(v, 0x1111);
    EXPECT_TRUE(err);
  }
  {
    // 00 00 80 and a missing 00 are the bits of the smallest normal single.
    qeltest::TPipeStream s("\x00\x00\x80"s, 1);
    bool err = false;
    EXPECT_EQ(ReadSingleFromStream(&s, err), std::numeric_limits<float>::min());
    EXPECT_TRUE(err);
  }
  {
    qeltest::TPipeStream s("\x00\x00\x80\x3F"s, 1);  // one byte per read is no short read
    bool err = true;
    EXPECT_EQ(ReadSingleFromStream(&s, err), 1.0f);
    EXPECT_FALSE(err);
  }
}

TEST(StreamText, WritesBytesUnchanged) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string big(10000, 'q');  // more than one write block
  TStringStream s;
  WriteStringStream(&s, all);
  WriteLnStream(&s, "");
  WriteStringStream(&s, "");
  WriteLnStream(&s, big);
  EXPECT_EQ(Bytes(s), all + "\r\n" + big + "\r\n");
}

TEST(StreamText, FailingWriteRaises) {
  qeltest::TempDir dir;
  qeltest::WriteBytes(dir.File("ro.txt"), "x");
  TFileStream f(dir.File("ro.txt"), fmOpenRead);
  EXPECT_THROW(WriteLnStream(&f, "abc"), EWriteError);
  EXPECT_THROW(WriteDoubleToStream(&f, 1.0), EWriteError);
}

TEST(StreamText, StreamAsStringReadsUtf16FromThePosition) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"A\0b\0"s, "Ab"},
      {"A\0b\0c"s, "Ab"},               // odd last byte ignored
      {"\xAC\x20\xE9\0"s, "\x80\xE9"},  // euro sign and e-acute in Windows-1252
      {"\x2D\x4E"s, "?"},               // no Windows-1252 character
      {"\x3D\xD8\x00\xDE"
       "x\0"s,
       "?x"},  // a pair outside the basic plane
      {"\x3D\xD8"
       "x\0"s,
       "?x"},  // a lone surrogate
      {""s, ""},
  };
  for (const auto& c : cases) {
    TStringStream s("zz" + c.bytes);
    s.SetPosition(2);
    EXPECT_EQ(StreamAsString(&s), c.text) << testing::PrintToString(c.bytes);
    EXPECT_EQ(s.Position(), s.Size());
  }
}

TEST(StreamText, StreamAsByteStringReadsTheRest) {
  TStringStream s("head\0\xFFtail"s);
  s.SetPosition(4);
  EXPECT_EQ(StreamAsByteString(&s), "\0\xFFtail"s);
  EXPECT_EQ(StreamAsByteString(&s), "");
  qeltest::TPipeStream p("piped text", 4);
  EXPECT_EQ(StreamAsByteString(&p), "piped text");
}

}  // namespace
}  // namespace qel

/*
 * Checks a file stream that mixes text lines with binary numbers. Each test works on a file in a
 * temporary directory, either written through the stream and compared byte by byte, or prepared as
 * raw bytes and read back. Binary reads report missing bytes through a flag, while failed opens
 * and writes raise.
 */
#include "qel/base/Qel_streams/mixedfstream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "qel/platform/rtl/exceptions.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using namespace std::string_literals;
using qeltest::ReadBytes;
using qeltest::TempDir;
using qeltest::WriteBytes;

class MixedFStreamTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string name = dir.File("mixed.bin");
};

TEST_F(MixedFStreamTest, WritesTheDocumentedLayout) {
  {
    // The inner scope closes the stream before the file is read back.
    TMixedFStream f(name, fmCreate);
    f.Write("ab");
    f.WriteLn("cd");
    f.WriteDouble(1.5);
    f.WriteInteger(-2);
    f.WriteByte(7);
    f.Write("");
    f.WriteLn("");
  }
  // In order: "abcd" and its line end, eight bytes of 1.5, four of -2, both with the low byte
  // first, then the byte 7. The empty Write adds nothing, and the empty WriteLn adds a line end.
  EXPECT_EQ(ReadBytes(name), "abcd\r\n\0\0\0\0\0\0\xF8\x3F\xFE\xFF\xFF\xFF\x07\r\n"s);

  TMixedFStream f(name, fmOpenRead | fmShareDenyWrite);
  // Starting from true shows that a successful read clears the flag.
  bool err = true;
  EXPECT_EQ(f.ReadLn(0), "abcd");
  EXPECT_EQ(f.ReadDouble(err), 1.5);
  EXPECT_FALSE(err);
  EXPECT_EQ(f.ReadInteger(err), -2);
  EXPECT_FALSE(err);
  EXPECT_EQ(f.ReadByte(err), 7);
  EXPECT_FALSE(err);
  EXPECT_FALSE(f.Eos());
  EXPECT_EQ(f.ReadLn(0), "");
  EXPECT_TRUE(f.Eos());
  EXPECT_EQ(f.ReadByte(err), 0);
  EXPECT_TRUE(err);
}

TEST_F(MixedFStreamTest, ShortBinaryReadsSetTheFlag) {
  WriteBytes(name, "\x01\x02\x03");
  TMixedFStream f(name, fmOpenRead);
  bool err = false;
  // The missing top byte counts as 0.
  EXPECT_EQ(f.ReadInteger(err), 0x030201);
  EXPECT_TRUE(err);
  f.SetPosition(0);
  EXPECT_EQ(f.ReadExtended(err), std::bit_cast<double>(uint64_t{0x030201}));
  EXPECT_TRUE(err);
}

// Control bytes other than TAB never enter the line; they only end it by the mode.
TEST_F(MixedFStreamTest, ReadLnDropsControlBytes) {
  struct Case {
    std::string bytes;
    // In mode 2 CR and LF each end a line, hence the empty one between "ab" and "cd". In mode 7
    // neither does, so "a" and "b" join.
    int mode;
    std::vector<std::string> lines;  // read until Eos
  } cases[] = {
      {"a\tb\r\n", 0, {"a\tb"}},
      {"a\x01"
       "b\x7F\n",
       0,
       {"ab\x7F"}},
      {"ab\r\ncd", 2, {"ab", "", "cd"}},
      {"ab\r\ncd", 4, {"ab", "cd"}},
      {"ab\n\rcd\r", 3, {"ab", "cd"}},
      {"ab\rcd\n", 1, {"ab", "cd"}},
      {"a\r\nb\r\n", 7, {"ab"}},
      {"\xE9t\xE9\n", 0, {"\xE9t\xE9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    WriteBytes(name, c.bytes);
    TMixedFStream f(name, fmOpenRead);
    // The limit of 10 lines ends the loop even if Eos stays false.
    std::vector<std::string> lines;
    while (!f.Eos() && lines.size() < 10) lines.push_back(f.ReadLn(c.mode));
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(MixedFStreamTest, ReadsNumbersWrittenAsText) {
  WriteBytes(name, "12 3.5 -7\r\n2,5e1 x");
  TMixedFStream f(name, fmOpenRead);
  EXPECT_EQ(f.ReadDecimal(), 12);
  EXPECT_EQ(f.ReadFPNum(true, 1), 3.5);
  EXPECT_EQ(f.ReadDecimal(), -7);
  // The comma is taken as the decimal sign: 2.5 * 10 = 25.
  EXPECT_EQ(f.ReadFPNum(true, 3), 25.0);
  // The text "x" holds no number, so the result is 0.
  EXPECT_EQ(f.ReadFPNum(true, 3), 0.0);
  EXPECT_TRUE(f.Eos());
}

TEST_F(MixedFStreamTest, OpenFailuresRaise) {
  EXPECT_THROW(TMixedFStream(dir.File("missing.bin"), fmOpenRead), EFOpenError);
  EXPECT_THROW(TMixedFStream(dir.File("no/such/dir.bin"), fmCreate), EFCreateError);
  WriteBytes(name, "x");
  TMixedFStream ro(name, fmOpenRead);
  EXPECT_THROW(ro.WriteLn("y"), EWriteError);
  EXPECT_THROW(ro.WriteInteger(1), EWriteError);
}

}  // namespace
}  // namespace qel

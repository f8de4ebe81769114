/*
 * Exercises memory, file and string streams at their edges: short transfers, seeks past either
 * end, resizing, copying and failed opens. Each stream has one position that reading, writing and
 * seeking share, so the order of calls inside a test matters and the expected values follow from
 * the position left by the step before. On a short transfer Read returns a smaller count while
 * ReadBuffer raises, and the tests depend on that split. File tests take their paths from the
 * fixture's directory and compare the stream's view with the bytes on disk.
 */
#include "qel/platform/rtl/streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "qel/platform/rtl/exceptions.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using qeltest::ReadBytes;
using qeltest::TempDir;
using qeltest::WriteBytes;

// Adding i / 251 keeps the bytes from simply repeating every 256: index 0 gives 0, but index 256
// gives (1792 + 1) & 0xFF = 1. A block copied to the wrong offset therefore shows up as a
// difference.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// Reads from the start whatever the current position is, and leaves the stream at its end.
std::string ReadAll(TStream& s) {
  s.SetPosition(0);
  std::string r(static_cast<size_t>(s.Size()), '\0');
  s.ReadBuffer(r.data(), static_cast<int64_t>(r.size()));
  return r;
}

class StreamsTest : public ::testing::Test {
 protected:
  TempDir dir;
};

// The same seek rules for memory and file streams; the file stream is positioned by a read, so
// its read-ahead buffer is in play.
TEST_F(StreamsTest, SeekRulesAreTheSameForMemoryAndFileStreams) {
  WriteBytes(dir.File("ten.bin"), "0123456789");
  // Factories rather than ready streams, because each case moves the position and so needs a fresh
  // stream.
  std::function<std::unique_ptr<TStream>()> makers[] = {
      [] {
        auto m = std::make_unique<TMemoryStream>();
        m->WriteBuffer("0123456789", 10);
        return std::unique_ptr<TStream>(std::move(m));
      },
      [&] { return std::unique_ptr<TStream>(std::make_unique<TFileStream>(dir.File("ten.bin"), fmOpenRead)); },
  };
  struct Case {
    int64_t offset;
    TSeekOrigin origin;
    int64_t result;  // -1: refused, position stays 4
  } cases[] = {
      {0, soBeginning, 0},
      {3, soCurrent, 7},
      {-4, soCurrent, 0},
      {-5, soCurrent, -1},
      {-10, soEnd, 0},
      {-11, soEnd, -1},
      {5, soEnd, 15},
      {-1, soBeginning, -1},
      {INT64_MAX, soCurrent, -1},
      {1000, soBeginning, 1000},
      {0, soCurrent, 4},
  };
  for (auto& make : makers) {
    for (const auto& c : cases) {
      auto s = make();
      char head[4];
      // The memory stream stands at 10 after being filled, so it must be rewound before the read
      // brings both kinds to position 4.
      s->SetPosition(0);
      s->ReadBuffer(head, 4);
      // From position 4, offset 3 gives 7, -5 would give -1, and INT64_MAX would not fit in int64,
      // so the last two are refused. Five past the end of ten bytes gives 15, since a position
      // beyond the end is allowed.
      const int64_t r = s->Seek(c.offset, c.origin);
      EXPECT_EQ(r, c.result) << s->ClassName() << " " << c.offset << " " << int(c.origin);
      EXPECT_EQ(s->Position(), c.result < 0 ? 4 : c.result) << s->ClassName() << " " << c.offset;
      // The digit at each offset equals the offset, so reading '7' proves that the data really
      // comes from the new position and not just that the number was updated.
      if (c.result == 7) {
        char ch = 0;
        s->ReadBuffer(&ch, 1);
        EXPECT_EQ(ch, '7') << s->ClassName();
      }
    }
  }
}

TEST(MemoryStream, CountsAndPositionsAtTheEdges) {
  TMemoryStream m;
  EXPECT_EQ(m.Memory(), nullptr);
  EXPECT_EQ(m.Write("hello", 5), 5);
  char buf[16] = {};
  m.SetPosition(1);
  EXPECT_EQ(m.Read(buf, 0), 0);
  EXPECT_EQ(m.Read(buf, -3), 0);
  EXPECT_EQ(m.Write("x", -1), 0);
  EXPECT_EQ(m.Position(), 1);
  EXPECT_EQ(m.Read(buf, 100), 4);  // only what is there
  EXPECT_EQ(std::string(buf, 4), "ello");
  // Moving past the end does not grow the stream; the size stays 5 until the write at 9 makes it
  // 10, with zeros at 5 to 8.
  m.SetPosition(9);
  EXPECT_EQ(m.Read(buf, 1), 0);
  EXPECT_EQ(m.Size(), 5);
  // Writing beyond the end fills the gap with zeros.
  m.WriteBuffer("!", 1);
  EXPECT_EQ(m.Size(), 10);
  // The explicit length is needed because the expected text contains NUL bytes, which would
  // otherwise end it after "hello".
  EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), 10), std::string("hello\0\0\0\0!", 10));
}

TEST(MemoryStream, BufferCallsRaiseOnShortTransfers) {
  TMemoryStream m;
  m.WriteBuffer("abc", 3);
  m.SetPosition(1);
  char buf[4];
  try {
    // Two bytes remain after position 1, so asking for three must raise instead of returning a
    // partial result.
    m.ReadBuffer(buf, 3);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  EXPECT_THROW(m.ReadBuffer(buf, -1), EReadError);
  m.SetPosition(3);
  // At the end of the stream a request for zero bytes is still complete, so it must not raise.
  EXPECT_NO_THROW(m.ReadBuffer(buf, 0));
  EXPECT_THROW(m.WriteBuffer(buf, -1), EWriteError);
}

TEST(MemoryStream, SizeChangesKeepPositionInsideAndRefuseImpossibleSizes) {
  TMemoryStream m;
  m.WriteBuffer("abcdef", 6);
  // The write left the position at 6, so shrinking to 2 has to pull it back to 2.
  m.SetSize(2);
  EXPECT_EQ(m.Position(), 2);
  // Growing again must expose zeros, not the "cd" that was cut off.
  m.SetSize(4);
  EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), 4), std::string("ab\0\0", 4));
  EXPECT_THROW(m.SetSize(-1), EStreamError);
  // An end position beyond int64 must be refused before any memory is touched.
  m.Seek(INT64_MAX - 1, soBeginning);
  // The seek itself succeeds; it is adding four bytes to INT64_MAX - 1 that overflows. The size
  // checked next shows that the refused write changed nothing.
  EXPECT_THROW(m.Write("0123", 4), EStreamError);
  EXPECT_EQ(m.Size(), 4);
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
  EXPECT_EQ(m.Position(), 0);
}

TEST(Stream, CopyFromCopiesWholeSourceForCountZeroElseFromItsPosition) {
  TMemoryStream src;
  const std::string data = Pattern((3 << 20) + 5);  // several copy chunks
  src.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));

  TMemoryStream all;
  // A non-zero position shows that count 0 rewinds the source first: the result has the full
  // length, not seven bytes less.
  src.SetPosition(7);
  EXPECT_EQ(all.CopyFrom(&src, 0), static_cast<int64_t>(data.size()));
  EXPECT_EQ(ReadAll(all), data);

  TMemoryStream part;
  src.SetPosition(10);
  EXPECT_EQ(part.CopyFrom(&src, 3), 3);
  EXPECT_EQ(ReadAll(part), data.substr(10, 3));

  // Two bytes are left, so a request for three raises rather than copying what there is.
  src.SetPosition(static_cast<int64_t>(data.size()) - 2);
  EXPECT_THROW(part.CopyFrom(&src, 3), EReadError);
}

TEST_F(StreamsTest, FileModesCreateTruncateAndKeepAsDocumented) {
  const std::string f = dir.File("modes.bin");
  {
    // The braces end each stream's lifetime before the file is read back or opened in another
    // mode.
    TFileStream s(f, fmCreate);
    s.WriteBuffer("abcdef", 6);
    EXPECT_EQ(s.FileName(), f);
  }
  {
    TFileStream s(f, fmOpenWrite | fmShareDenyNone);  // no truncation, writes from the start
    s.WriteBuffer("XY", 2);
    char c;
    EXPECT_EQ(s.Read(&c, 1), 0);  // write-only
  }
  EXPECT_EQ(ReadBytes(f), "XYcdef");
  {
    TFileStream s(f, fmOpenRead);
    EXPECT_THROW(s.WriteBuffer("Z", 1), EWriteError);
    EXPECT_EQ(s.Size(), 6);
  }
  {
    TFileStream s(f, fmOpenReadWrite);
    // Shrinking to 2 moves the position from 4 to 2, and growing to 5 then pads with three zeros,
    // which gives the "XY\0\0\0" found on disk.
    s.SetPosition(4);
    s.SetSize(2);
    EXPECT_EQ(s.Position(), 2);
    s.SetSize(5);
    EXPECT_EQ(s.Size(), 5);
  }
  EXPECT_EQ(ReadBytes(f), std::string("XY\0\0\0", 5));
  { TFileStream s(f, fmCreate | fmShareExclusive); }
  EXPECT_EQ(ReadBytes(f), "");
}

// Reads go through a read-ahead buffer: writes and seeks after a read must still land at the
// logical position, and byte-by-byte reading must see every byte across buffer refills.
TEST_F(StreamsTest, FileReadAheadStaysInvisible) {
  const std::string f = dir.File("big.bin");
  const std::string data = Pattern(200000);
  WriteBytes(f, data);
  TFileStream s(f, fmOpenReadWrite);
  std::string got;
  char c;
  while (s.Read(&c, 1) == 1) got += c;
  EXPECT_EQ(got, data);

  s.SetPosition(10);
  char head[10];
  s.ReadBuffer(head, 10);
  EXPECT_EQ(s.Position(), 20);
  // The write must land at 20, where the reader logically stands, even if the buffer has already
  // read further. It covers 20 to 22, and seeking back 13 from 23 returns to 10, whose ten bytes
  // must be unchanged.
  s.WriteBuffer("###", 3);
  EXPECT_EQ(s.Position(), 23);
  s.Seek(-13, soCurrent);
  s.ReadBuffer(head, 10);
  EXPECT_EQ(std::string(head, 10), data.substr(10, 10));
  s.SetPosition(70000);  // outside the buffered window
  s.ReadBuffer(head, 2);
  EXPECT_EQ(std::string(head, 2), data.substr(70000, 2));
  std::string expect = data;
  expect.replace(20, 3, "###");
  EXPECT_EQ(ReadAll(s), expect);
}

TEST_F(StreamsTest, FileOpenFailuresNameTheFileAndTheReason) {
  struct Case {
    std::string name;
    uint16_t mode;
    bool create;
  } cases[] = {
      {dir.File("missing.bin"), fmOpenRead, false},
      {dir.File("no/such/dir.bin"), fmOpenReadWrite, false},
      {dir.File("no/such/dir.bin"), fmCreate, true},
      {dir.Path().string(), fmOpenRead, false},  // a directory
  };
  for (const auto& c : cases) {
    const std::string prefix =
        std::string(c.create ? "Cannot create file \"" : "Cannot open file \"") + c.name + "\". ";
    try {
      TFileStream s(c.name, c.mode);
      ADD_FAILURE() << c.name << " opened";
    } catch (const EFCreateError& e) {
      EXPECT_TRUE(c.create) << e.what();
      // rfind with position 0 can match only at the start, so this tests for a prefix; the size
      // check after it requires some text to follow.
      EXPECT_EQ(e.Message().rfind(prefix, 0), 0u) << e.what();
      EXPECT_GT(e.Message().size(), prefix.size()) << "no reason given";
    } catch (const EFOpenError& e) {
      EXPECT_FALSE(c.create) << e.what();
      EXPECT_EQ(e.Message().rfind(prefix, 0), 0u) << e.what();
      EXPECT_GT(e.Message().size(), prefix.size()) << "no reason given";
    }
  }
}

TEST_F(StreamsTest, MemoryStreamFileRoundTripAndLoadReplacesContent) {
  const std::string f = dir.File("mem.bin");
  const std::string data = Pattern(70000);
  TMemoryStream a;
  a.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  a.SetPosition(5);  // saving ignores the position
  a.SaveToFile(f);
  EXPECT_EQ(ReadBytes(f), data);

  TMemoryStream b;
  b.WriteBuffer("old", 3);
  b.LoadFromFile(f);
  EXPECT_EQ(b.Position(), 0);
  EXPECT_EQ(ReadAll(b), data);

  // A load that fails to open its file must leave the earlier content in place, as the unchanged
  // size shows.
  EXPECT_THROW(b.LoadFromFile(dir.File("absent.bin")), EFOpenError);
  EXPECT_EQ(b.Size(), static_cast<int64_t>(data.size()));

  TMemoryStream c;
  a.SetPosition(100);
  c.LoadFromStream(&a);  // the whole source, not the rest from its position
  EXPECT_EQ(ReadAll(c), data);
}

TEST(StringStream, WritesOverwriteWithoutCuttingAndReadsClamp) {
  TStringStream s("hello world");
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.ReadString(5), "hello");
  // The read left the position at 5, so "_" replaces the blank there. The next read takes "world"
  // to the end, where "!!" then extends the text.
  s.WriteString("_");
  EXPECT_EQ(s.DataString(), "hello_world");
  EXPECT_EQ(s.ReadString(100), "world");
  EXPECT_EQ(s.ReadString(-1), "");
  s.WriteString("!!");
  EXPECT_EQ(s.DataString(), "hello_world!!");
  EXPECT_EQ(TStringStream().DataString(), "");
}

}  // namespace
}  // namespace qel

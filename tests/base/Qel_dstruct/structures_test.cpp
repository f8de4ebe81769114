/*
 * Checks four groups of classes through their public methods: two stacks, a run-length coder, a
 * byte matrix and a string accumulator. Positions count from 1 throughout, and a refused call
 * shows in its return value, a cleared output or unchanged contents. The coder tests mostly go
 * through EncodeAll and DecodeAll, which feed input, collect full blocks and then drain the
 * remainder. The matrix tests share a fixture whose handler counts change events; tests set that
 * counter back to 0 just before the steps they measure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/platform/rtl/exceptions.h"

namespace qel {
namespace {

// ---------------------------------------------------------------------------------------------
// Stacks

TEST(StringStack, PushPopAndCapacity) {
  TStringStack s;
  EXPECT_EQ(s.MaxSize(), 20);
  // Push returns the position of the new entry, so the twentieth string gives 20 and the next one,
  // finding the stack full, gives -1.
  for (int i = 1; i <= 20; ++i) ASSERT_EQ(s.Push("s" + std::to_string(i)), i);
  EXPECT_EQ(s.Push("x"), -1);
  std::string str;
  EXPECT_EQ(s.CloneString(1, str), 0);
  EXPECT_EQ(str, "s1");
  // A failed read empties the output: str still holds "s1" here and must come back as "".
  EXPECT_EQ(s.CloneString(21, str), -1);
  EXPECT_EQ(str, "");
  EXPECT_EQ(s.Pop(str), 0);
  EXPECT_EQ(str, "s20");
  EXPECT_EQ(s.Pop(str), 0);
  EXPECT_EQ(str, "s19");
  EXPECT_EQ(s.NumEntries(), 18);

  for (int n : {0, 1000}) {
    s.SetMaxSize(n);  // ignored
    EXPECT_EQ(s.MaxSize(), 20);
    EXPECT_EQ(s.NumEntries(), 18);
  }
  // A size that is accepted drops the entries, even though it is the only change asked for: 18
  // entries become 0.
  s.SetMaxSize(5);
  EXPECT_EQ(s.NumEntries(), 0);
  str = "left";
  EXPECT_EQ(s.Pop(str), -1);
  EXPECT_EQ(str, "");
}

TEST(StringStack, FindString) {
  TStringStack s;
  s.Push("Alpha");
  s.Push("beta");
  // The result is the position of the match, or 0 for none. Without sub the whole string must
  // match, so "lph" finds "Alpha" only with sub set. An empty search string matches nothing, even
  // as a substring.
  struct Case {
    std::string str;
    bool sub, ignoreCase;
    int expected;
  } cases[] = {
      {"beta", false, false, 2}, {"Beta", false, false, 0}, {"Beta", false, true, 2}, {"lph", true, false, 1},
      {"lph", false, false, 0},  {"ALPH", true, true, 1},   {"ALPH", true, false, 0}, {"", true, false, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(s.FindString(c.str, c.sub, c.ignoreCase), c.expected) << c.str;
}

TEST(D2DArrayStack, PushCopiesAndPopRestores) {
  TD2DArrayStack s;
  TDouble2DArray a = {{1, 2}, {3, 4}, {5, 6}};  // 3 columns of 2 rows
  EXPECT_EQ(s.Push(a, "First"), 1);
  // This copy is taken before a is altered. Comparing it with what the stack returns later proves
  // that Push stored its own data: the 99 must not show up.
  const TDouble2DArray pushed = a;
  a[0][0] = 99;
  EXPECT_EQ(s.Push(TDouble2DArray{}), 2);
  EXPECT_EQ(s.ArrayName(1), "First");
  EXPECT_EQ(s.ArrayName(2), "");
  EXPECT_EQ(s.ArrayName(3), "");
  s.SetArrayName(2, "Second");
  s.SetArrayName(5, "ignored");
  EXPECT_EQ(s.FindByName("SECOND"), 2);
  EXPECT_EQ(s.FindByName("third"), 0);

  // The array starts filled so that the clearing done by a failed CloneArray can be seen.
  TDouble2DArray out = {{7}};
  EXPECT_EQ(s.CloneArray(5, out), -1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(s.NumEntries(), 2);
  EXPECT_EQ(s.CloneArray(1, out), 0);
  EXPECT_EQ(out, pushed);

  std::string name;
  // An empty array is a valid entry. Since out is empty after a failed Pop too, only the return
  // value, 0 or -1, tells the two apart.
  EXPECT_EQ(s.Pop(out, name), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(name, "Second");
  EXPECT_EQ(s.Pop(out, name), 0);
  EXPECT_EQ(out, pushed);
  EXPECT_EQ(name, "First");
  EXPECT_EQ(s.Pop(out, name), -1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(name, "");
}

TEST(D2DArrayStack, RaggedArrayIsStoredRectangular) {
  TD2DArrayStack s;
  // The first column sets the number of rows, here 3. The column {4} is filled up with zeros and
  // the 8 in the last column is dropped.
  s.Push(TDouble2DArray{{1, 2, 3}, {4}, {5, 6, 7, 8}});
  TDouble2DArray out;
  s.Pop(out);
  EXPECT_EQ(out, (TDouble2DArray{{1, 2, 3}, {4, 0, 0}, {5, 6, 7}}));
}

TEST(D2DArrayStack, CapacityAndClear) {
  TD2DArrayStack s;
  s.SetMaxSize(2);
  s.Push({{1}});
  s.Push({{2}});
  EXPECT_EQ(s.Push({{3}}), -1);
  for (int n : {0, -1, 1000}) {
    s.SetMaxSize(n);  // ignored: the entries stay
    EXPECT_EQ(s.MaxSize(), 2);
    EXPECT_EQ(s.NumEntries(), 2);
  }
  s.Clear();
  EXPECT_EQ(s.NumEntries(), 0);
  EXPECT_EQ(s.Push({{3}}), 1);
  // 999 is still accepted where 1000 was refused, so the entry just pushed is lost.
  s.SetMaxSize(999);
  EXPECT_EQ(s.NumEntries(), 0);
  // Names compare without regard to the case of A-Z; the lowest entry wins.
  s.Push({{1}}, "Grid");
  s.Push({{2}}, "GRID");
  EXPECT_EQ(s.FindByName("grid"), 1);
}

// ---------------------------------------------------------------------------------------------
// Run-length coder

using Bytes = std::vector<uint8_t>;

// Encodes In in pieces of at most BufLeng bytes, collecting blocks, then finishes.
Bytes EncodeAll(TRLEncoder& e, const Bytes& In) {
  const auto len = static_cast<size_t>(e.BufLeng());
  Bytes out, block(len);
  for (size_t i = 0; i < In.size(); i += len) {
    const auto piece = std::span<const uint8_t>(In).subspan(i, std::min(len, In.size() - i));
    // One piece can fill more than one block, because a lone 0xA5 grows to three bytes; hence the
    // inner loop until GetResult has no full block left.
    if (e.Encode(piece, static_cast<int>(piece.size())))
      while (e.GetResult(block)) out.insert(out.end(), block.begin(), block.end());
  }
  // Finish is called once only, since a second call would append an empty triple to the output.
  // Whatever did not fit into the first block is fetched with Flush until it returns 0.
  int n = e.Finish(block);
  do out.insert(out.end(), block.begin(), block.begin() + n);
  while ((n = e.Flush(block)) > 0);
  return out;
}

Bytes DecodeAll(TRLEncoder& d, const Bytes& In) {
  Bytes out, block(static_cast<size_t>(d.BufLeng()));
  // At most one block is taken per input byte, although a long run can complete several. The
  // others wait in the decoder, and the Flush loop below picks them up in order.
  for (uint8_t b : In)
    if (d.Decode(b)) {
      EXPECT_TRUE(d.GetResult(block));
      out.insert(out.end(), block.begin(), block.end());
    }
  for (int n; (n = d.Flush(block)) > 0;) out.insert(out.end(), block.begin(), block.begin() + n);
  return out;
}

TEST(RLEncoder, EncodedForms) {
  // A triple is 0xA5, count, value. The run 1,1,1,1 becomes A5 4 1, while the pair 7,7 stays plain
  // because a triple would be longer. A data byte 0xA5 needs a triple even when single, or the
  // decoder would take it for a marker. The final byte or run is also written as a triple, and
  // empty input gives one with count 0.
  struct Case {
    Bytes in, out;
  } cases[] = {
      {{1, 1, 1, 1, 2}, {0xA5, 4, 1, 0xA5, 1, 2}}, {{7, 7, 8}, {7, 7, 0xA5, 1, 8}},
      {{0xA5, 3}, {0xA5, 1, 0xA5, 0xA5, 1, 3}},    {{}, {0xA5, 0, 0}},
      {{5, 6, 6, 6, 6}, {5, 0xA5, 4, 6}},
  };
  for (const auto& c : cases) {
    TRLEncoder e;
    EXPECT_EQ(EncodeAll(e, c.in), c.out);
  }
  TRLEncoder e;
  // The count has to fit in one byte, so 300 equal bytes are split into runs of 255 and 45.
  const Bytes run(300, 9);
  EXPECT_EQ(EncodeAll(e, run), (Bytes{0xA5, 255, 9, 0xA5, 45, 9}));
}

TEST(RLEncoder, FinishDeliversInBlocks) {
  TRLEncoder e;
  e.SetBufLeng(4);
  Bytes in = {1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(e.Encode(in, 6));  // 1..5 written, 6 pending
  Bytes block(4);
  EXPECT_TRUE(e.GetResult(block));
  EXPECT_EQ(block, (Bytes{1, 2, 3, 4}));
  EXPECT_FALSE(e.GetResult(block));
  EXPECT_EQ(e.Finish(block), 4);  // 5, A5, 1, 6
  EXPECT_EQ(block, (Bytes{5, 0xA5, 1, 6}));
  // With nothing pending, Finish writes a triple of count 0 whose value is the last byte encoded.
  // block[2] held 1 after the previous call, so the 6 is newly written.
  EXPECT_EQ(e.Finish(block), 3);  // the empty triple
  EXPECT_EQ(block[0], 0xA5);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(block[2], 6);
}

TEST(RLEncoder, NeverReadsOrWritesBeyondTheBuffers) {
  TRLEncoder e;
  e.SetBufLeng(8);
  const Bytes in = {1, 2, 3};
  e.Encode(in, 1000);  // count cut to the array
  e.Encode(in, -1);
  Bytes small(2);
  EXPECT_EQ(e.Finish(small), 2);  // at most what fits; the rest waits
  EXPECT_EQ(small, (Bytes{1, 2}));
  Bytes block(8);
  // Only three bytes wait, fewer than a block of 8. The failed GetResult must not consume them, as
  // the Flush after it expects all three.
  EXPECT_FALSE(e.GetResult(small));
  EXPECT_EQ(e.Flush(block), 3);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 3), (Bytes{0xA5, 1, 3}));
  EXPECT_EQ(e.Flush(block), 0);
}

TEST(RLEncoder, RoundTrips) {
  for (int bufLeng : {1, 3, 16, 256}) {
    for (size_t n = 0; n <= 300; ++n) {
      Bytes in(n);
      // Stretches of seven 0xA5 alternate with squares modulo 5, which mix single bytes and pairs:
      // i = 7 to 10 gives 4, 4, 1, 0.
      for (size_t i = 0; i < n; ++i) in[i] = static_cast<uint8_t>((i / 7) % 3 == 0 ? 0xA5 : (i * i) % 5);
      if (n >= 280) std::fill(in.begin() + 10, in.begin() + 275, 4);  // a run beyond 255
      TRLEncoder e, d;
      e.SetBufLeng(bufLeng);
      d.SetBufLeng(bufLeng);
      ASSERT_EQ(DecodeAll(d, EncodeAll(e, in)), in) << bufLeng << " " << n;
    }
  }
}

TEST(RLEncoder, DecoderTakesLongRunsWithTinyBlocks) {
  TRLEncoder d;
  d.SetBufLeng(1);
  // The first triple alone completes 255 one-byte blocks at once. The second has count 0 and adds
  // nothing, so just the plain 1 follows.
  EXPECT_EQ(DecodeAll(d, Bytes{0xA5, 255, 7, 0xA5, 0, 8, 1}), [] {
    Bytes b(255, 7);
    b.push_back(1);
    return b;
  }());
}

// A caller may let many blocks pile up and take them later, between further input.
TEST(RLEncoder, LateDrainKeepsOrder) {
  TRLEncoder d;
  d.SetBufLeng(3);
  Bytes expected, out, block(3);
  auto feed = [&](int runs) {
    for (int i = 0; i < runs; ++i) {
      const auto b = static_cast<uint8_t>(i % 7);
      const auto n = static_cast<uint8_t>(1 + i % 200);
      for (uint8_t x : {uint8_t{0xA5}, n, b}) d.Decode(x);
      // The value stays below 100 and so can't be 0xA5 (165), which would start a triple.
      d.Decode(static_cast<uint8_t>(i % 100));  // a plain byte between the runs
      expected.insert(expected.end(), n, b);
      expected.push_back(static_cast<uint8_t>(i % 100));
    }
  };
  feed(2000);
  // The first feed yields 203000 bytes and at most 3000 are taken here, so about 200000 still wait
  // when the second feed adds more behind them.
  for (int i = 0; i < 1000 && d.GetResult(block); ++i) out.insert(out.end(), block.begin(), block.end());
  feed(500);
  for (int n; (n = d.Flush(block)) > 0;) out.insert(out.end(), block.begin(), block.begin() + n);
  EXPECT_EQ(out, expected);
  EXPECT_FALSE(d.GetResult(block));
}

TEST(RLEncoder, SettingsAndReset) {
  TRLEncoder e;
  EXPECT_EQ(e.BufLeng(), 256);
  e.SetBufLeng(0);
  e.SetBufLeng(-5);
  EXPECT_EQ(e.BufLeng(), 256);
  const Bytes in = {1, 2};
  e.Encode(in, 2);
  e.SetBufLeng(2);  // what waits stays
  Bytes block(2);
  // Reset discards the two encoded bytes. Finish then has only the empty triple to deliver, cut to
  // its first two bytes by the small block.
  e.Reset();
  EXPECT_EQ(e.Finish(block), 2);
  EXPECT_EQ(block, (Bytes{0xA5, 0}));
  e.Reset();
  e.Decode(0xA5);
  // Without this Reset the decoder would read 0x33 as the count of the triple begun above.
  e.Reset();
  e.Decode(0x33);  // back in the data state
  EXPECT_EQ(e.Flush(block), 1);
  EXPECT_EQ(block[0], 0x33);
}

// ---------------------------------------------------------------------------------------------
// Byte matrix

class ByteMatrixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler insists that the sender is m itself, so an event from another matrix carrying
    // this handler fails the test.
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
  // Reads outside the matrix return the default value, while the one existing cell keeps its 0.
  // 0x81 has bits 7 and 0 set, which is why bit 7 of the missing cell reads as true.
  m.SetDefaultValue(0x81);
  EXPECT_EQ(m.GetByte(0, 1), 0x81);
  EXPECT_EQ(m.GetByte(1, 2), 0x81);
  EXPECT_TRUE(m.GetBit(2, 1, 7));  // of the default value
  EXPECT_EQ(m.GetByte(1, 1), 0);
  changes = 0;
  // Bits run from 0 to 7. A bad bit number or a cell outside the matrix makes the call do nothing,
  // and no event is fired.
  m.SetBit(1, 1, 8, true);
  m.SetBit(1, 1, -1, true);
  m.SetBit(2, 1, 0, true);
  m.ToggleBit(1, 1, 8);
  m.SetByte(0, 0, 5);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(m.GetByte(1, 1), 0);
  EXPECT_FALSE(m.GetBit(1, 1, 8));
  m.SetBit(1, 1, 3, true);
  m.ToggleBit(1, 1, 0);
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
  // Asking for the present size or for zero columns returns false without an event; the second
  // change counted is the SetByte above.
  EXPECT_FALSE(m.Resize(3, 2));
  EXPECT_FALSE(m.Resize(0, 2));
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
  // Each value names its origin, so 31 is the cell from column 3, row 1.
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) m.SetByte(c, r, static_cast<uint8_t>(10 * c + r));
  m.MirrorColumns();
  EXPECT_EQ(m.GetByte(1, 1), 31);
  EXPECT_EQ(m.GetByte(2, 2), 22);
  EXPECT_EQ(m.GetByte(3, 2), 12);
  m.MirrorRows();
  EXPECT_EQ(m.GetByte(1, 1), 32);
  EXPECT_EQ(m.GetByte(3, 2), 11);
  m.Fill(9);
  EXPECT_EQ(m.GetByte(2, 1), 9);

  TByteMatrix one;
  int fired = 0;
  one.OnChange = [&](TObject*) { ++fired; };
  one.SetByte(1, 1, 5);
  // Mirroring a single column moves nothing but still fires an event, the second after SetByte.
  one.MirrorColumns();
  EXPECT_EQ(one.GetByte(1, 1), 5);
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
  // 1100 XOR 1010 gives 0110, and 1100 XOR 11111111 gives 11110011. The whole matrix counts as one
  // change.
  m.CombineWith(&other, loXOR);
  EXPECT_EQ(m.GetByte(1, 1), 0b0110);
  EXPECT_EQ(m.GetByte(2, 2), 0b11110011);
  EXPECT_EQ(changes, 1);
  // Matrices of different size are not combined, nor is a null one: cells and event count stay as
  // they were.
  other.Resize(2, 3);
  m.CombineWith(&other, loAND);
  m.CombineWith(nullptr, loAND);
  EXPECT_EQ(m.GetByte(1, 1), 0b0110);
  EXPECT_EQ(changes, 1);
}

TEST_F(ByteMatrixTest, Assign) {
  m.Resize(2, 3);
  m.SetByte(2, 3, 77);
  m.SetDefaultValue(5);
  TByteMatrix copy;
  changes = 0;
  copy.Assign(&m);
  // Assign must not call the handler it has just copied; the sender would then be copy, not m.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(copy.NrOfColumns(), 2);
  EXPECT_EQ(copy.NrOfRows(), 3);
  EXPECT_EQ(copy.GetByte(2, 3), 77);
  EXPECT_EQ(copy.DefaultValue(), 5);
  ASSERT_TRUE(copy.OnChange);  // the handler comes along
  TBitFld notAMatrix;
  EXPECT_THROW(copy.Assign(&notAMatrix), EConvertError);
}

// ---------------------------------------------------------------------------------------------
// String accumulator

TEST(StringAccu, CountsDistinctStrings) {
  TStringAccu a;
  EXPECT_EQ(a.Size(), 0);
  // Case matters here, so "a" and "A" are separate entries, numbered in order of first appearance.
  for (const char* s : {"a", "b", "a", "A"}) a.Add(s);
  EXPECT_EQ(a.Size(), 3);
  EXPECT_EQ(a.GetCount(1), 2);
  EXPECT_EQ(a.Count(1), 2);
  EXPECT_EQ(a.Elem(3), "A");
  EXPECT_EQ(a.GetString(2), "b");
  EXPECT_EQ(a.GetCount(0), 0);
  EXPECT_EQ(a.GetCount(4), 0);
  EXPECT_EQ(a.GetString(4), "");
  a.Clear();
  EXPECT_EQ(a.Size(), 0);
  // After Clear both numbering and counts start afresh: "b" was entry 2 and is now entry 1 with
  // count 1.
  a.Add("b");
  EXPECT_EQ(a.GetString(1), "b");
  EXPECT_EQ(a.GetCount(1), 1);
}

}  // namespace
}  // namespace qel

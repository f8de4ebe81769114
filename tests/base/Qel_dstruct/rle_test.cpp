/*
 * Checks the run-length coder by exact bytes, by round trips and by delivery in blocks. Encode and
 * Decode return true once a full block of BufLeng bytes waits; GetResult hands out full blocks
 * only, while Finish and Flush also give the shorter rest. The encoder holds back its last byte or
 * run until Finish, so a stream must be finished and then flushed until 0 comes back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/platform/rtl/exceptions.h"

namespace qel {
namespace {

// Run-length coder

using Bytes = std::vector<uint8_t>;

// Encodes In in pieces of at most BufLeng bytes, collecting blocks, then finishes.
Bytes EncodeAll(TRLEncoder& e, const Bytes& In) {
  const auto len = static_cast<size_t>(e.BufLeng());
  Bytes out, block(len);
  for (size_t i = 0; i < In.size(); i += len) {
    const auto piece = std::span<const uint8_t>(In).subspan(i, std::min(len, In.size() - i));
    if (e.Encode(piece, static_cast<int>(piece.size())))
      while (e.GetResult(block)) out.insert(out.end(), block.begin(), block.end());
  }
  int n = e.Finish(block);
  // Only the first n bytes of the block are valid. The closing triple may need several deliveries:
  // with blocks of one byte it takes three.
  do out.insert(out.end(), block.begin(), block.begin() + n);
  while ((n = e.Flush(block)) > 0);
  return out;
}

Bytes DecodeAll(TRLEncoder& d, const Bytes& In) {
  Bytes out, block(static_cast<size_t>(d.BufLeng()));
  // One input byte can complete many blocks, but only one is taken here; the backlog keeps its
  // order and is collected by the Flush loop.
  for (uint8_t b : In)
    if (d.Decode(b)) {
      EXPECT_TRUE(d.GetResult(block));
      out.insert(out.end(), block.begin(), block.end());
    }
  for (int n; (n = d.Flush(block)) > 0;) out.insert(out.end(), block.begin(), block.begin() + n);
  return out;
}

TEST(RLEncoder, EncodedForms) {
  // A triple is 0xA5, count, byte. A literal 0xA5 must be written as one, and so is whatever is
  // pending at the end: 7, 7, 8 gives 7, 7 and then 0xA5, 1, 8.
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
  // The count is a single byte, so 300 splits into 255 and 45.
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
  EXPECT_EQ(e.Finish(block), 3);  // the empty triple
  EXPECT_EQ(block[0], 0xA5);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(block[2], 6);
}

TEST(RLEncoder, NeverReadsOrWritesBeyondTheBuffers) {
  TRLEncoder e;
  e.SetBufLeng(8);
  const Bytes in = {1, 2, 3};
  // 1 and 2 are written and 3 stays pending; the negative count that follows adds nothing.
  e.Encode(in, 1000);  // count cut to the array
  e.Encode(in, -1);
  Bytes small(2);
  EXPECT_EQ(e.Finish(small), 2);  // at most what fits; the rest waits
  EXPECT_EQ(small, (Bytes{1, 2}));
  Bytes block(8);
  EXPECT_FALSE(e.GetResult(small));
  EXPECT_EQ(e.Flush(block), 3);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 3), (Bytes{0xA5, 1, 3}));
  EXPECT_EQ(e.Flush(block), 0);
}

TEST(RLEncoder, RoundTrips) {
  for (int bufLeng : {1, 3, 16, 256}) {
    for (size_t n = 0; n <= 300; ++n) {
      Bytes in(n);
      for (size_t i = 0; i < n; ++i) in[i] = static_cast<uint8_t>((i / 7) % 3 == 0 ? 0xA5 : (i * i) % 5);
      // Positions 10 to 274 make a run of 265, which needs two triples.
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
      d.Decode(static_cast<uint8_t>(i % 100));  // a plain byte between the runs
      expected.insert(expected.end(), n, b);
      expected.push_back(static_cast<uint8_t>(i % 100));
    }
  };
  // These runs decode to 203000 bytes, of which the next loop takes only 3000. The plain bytes
  // stay below 100, so none is mistaken for the marker 0xA5.
  feed(2000);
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
  e.Reset();
  EXPECT_EQ(e.Finish(block), 2);
  EXPECT_EQ(block, (Bytes{0xA5, 0}));
  // The two-byte block left the triple's third byte waiting; without this Reset it would come out
  // before 0x33.
  e.Reset();
  e.Decode(0xA5);
  e.Reset();
  e.Decode(0x33);  // back in the data state
  EXPECT_EQ(e.Flush(block), 1);
  EXPECT_EQ(block[0], 0x33);
}

}  // namespace
}  // namespace qel

#include <gtest/gtest.h>

#include <cstdint>

#include "qel/base/Qel_dstruct.h"

namespace qel {
namespace {

class FifoTest : public ::testing::Test {
 protected:
  // Puts n bytes 0, 1, 2, ... and returns how many were taken.
  int Fill(int n) {
    int taken = 0;
    for (int i = 0; i < n; ++i) taken += q.PutByte(static_cast<uint8_t>(i));
    return taken;
  }
  TFifo q;
};

TEST_F(FifoTest, CapacityIsSizeMinusOne) {
  EXPECT_EQ(q.Size(), 256);
  EXPECT_EQ(Fill(255), 255);
  EXPECT_FALSE(q.PutByte(99));
  EXPECT_TRUE(q.ForceByte(99));  // the oldest byte (0) is dropped
  EXPECT_EQ(q.CountBytes(), 255);
  uint8_t b = 0;
  ASSERT_TRUE(q.GetByte(b));
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(q.ForceByte(100));  // room again: nothing dropped
}

TEST_F(FifoTest, GetSenseAndWrap) {
  uint8_t b = 77;
  EXPECT_FALSE(q.GetByte(b));
  EXPECT_EQ(b, 77);
  // Move the indices near the end of the storage so the content wraps.
  for (int i = 0; i < 250; ++i) {
    q.PutByte(0);
    q.GetByte(b);
  }
  Fill(10);
  EXPECT_EQ(q.CountBytes(), 10);
  for (int ix = 0; ix < 10; ++ix) {
    ASSERT_TRUE(q.SenseByte(ix, b));
    EXPECT_EQ(b, ix);
  }
  b = 77;
  EXPECT_FALSE(q.SenseByte(10, b));
  EXPECT_FALSE(q.SenseByte(-1, b));
  EXPECT_EQ(b, 77);
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(q.GetByte(b));
    EXPECT_EQ(b, i);
  }
  EXPECT_EQ(q.CountBytes(), 0);
}

TEST_F(FifoTest, LoadBack) {
  Fill(3);
  uint8_t b = 0;
  q.GetByte(b);
  EXPECT_TRUE(q.LoadBack(b));
  EXPECT_EQ(q.CountBytes(), 3);
  q.GetByte(b);
  EXPECT_EQ(b, 0);
  // At index 0 the read index steps back to the end of the storage.
  q.Clear();
  EXPECT_TRUE(q.LoadBack(42));
  ASSERT_TRUE(q.SenseByte(0, b));
  EXPECT_EQ(b, 42);
  // A full FIFO refuses, keeping all its bytes.
  q.Clear();
  Fill(255);
  EXPECT_FALSE(q.LoadBack(9));
  EXPECT_EQ(q.CountBytes(), 255);
  ASSERT_TRUE(q.GetByte(b));
  EXPECT_EQ(b, 0);
}

TEST_F(FifoTest, SetSizeEmpties) {
  Fill(200);
  q.SetSize(16);
  EXPECT_EQ(q.Size(), 16);
  EXPECT_EQ(q.CountBytes(), 0);
  EXPECT_EQ(Fill(20), 15);
  for (int n : {0, -4, 16}) {
    q.SetSize(n);  // ignored
    EXPECT_EQ(q.Size(), 16);
    EXPECT_EQ(q.CountBytes(), 15);
  }
}

TEST_F(FifoTest, SizeOneNeverHoldsAByte) {
  q.SetSize(1);
  EXPECT_FALSE(q.PutByte(1));
  EXPECT_FALSE(q.LoadBack(1));
  EXPECT_EQ(q.CountBytes(), 0);
  uint8_t b;
  EXPECT_FALSE(q.GetByte(b));
}

}  // namespace
}  // namespace qel

/*
 * Checks the CRC16, CRC32 and SHA-1 routines against fixed reference values and against slower
 * reference calculations of the same result. The deterministic bytes from Pattern feed the
 * comparisons: a byte-by-byte CRC register is the model for the buffer routine, and the portable
 * SHA-1 rounds are the model for the dispatched ones. ForEachCpuLevel repeats those comparisons so
 * that the different instruction paths are exercised. The file routines are then held to the
 * buffer results, including empty, missing and unreadable inputs.
 */
#include "qel/base/Qel_dstruct/internal/checksums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "tests/support/cpu_levels.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

TBytes Bytes(std::string_view s) { return TBytes(s.begin(), s.end()); }

// Takes the top byte of a 32-bit linear congruential generator; the unsigned product wraps modulo
// 2^32 by definition. The start value is fixed, so a failure repeats with identical data, and a
// shorter pattern is a prefix of a longer one.
TBytes Pattern(size_t n) {
  TBytes b(n);
  uint32_t x = 12345;
  for (auto& v : b) v = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  return b;
}

const TBytes kCheck = Bytes("123456789");

TEST(CRC16, CheckValuesAndCounts) {
  EXPECT_EQ(CRC16ofBuffer(kCheck, 9, crcZModem), 0x31C3);
  EXPECT_EQ(CRC16ofBuffer(kCheck, 9, crcCCITT), 0x29B1);
  EXPECT_EQ(CalcNextCRC16(1, 0), 0x1021);  // table entry 1
  // With no bytes to read, the result is the mode's start value, 0 for crcZModem and 0xFFFF for
  // crcCCITT. A negative count behaves like zero.
  for (int n : {0, -5}) {
    EXPECT_EQ(CRC16ofBuffer(kCheck, n, crcZModem), 0);
    EXPECT_EQ(CRC16ofBuffer(kCheck, n, crcCCITT), 0xFFFF);
  }
  // A count beyond the array reads the array only.
  EXPECT_EQ(CRC16ofBuffer(kCheck, 1000, crcCCITT), 0x29B1);
  EXPECT_EQ(CRC16ofBuffer(TBytes(), 10, crcCCITT), 0xFFFF);
}

TEST(CRC32, CheckValueAndCounts) {
  EXPECT_EQ(CRC32ofBuffer(kCheck, 9), 0xCBF43926u);
  // The register starts with all bits set and is complemented at the end, steps that CalcNextCRC32
  // leaves to its caller. This is also why a count of 0 gives ~0xFFFFFFFF = 0.
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : kCheck) crc = CalcNextCRC32(b, crc);
  EXPECT_EQ(~crc, 0xCBF43926u);
  EXPECT_EQ(CalcNextCRC32(1, 0), 0x77073096u);  // table entry 1
  EXPECT_EQ(CRC32ofBuffer(kCheck, 0), 0u);
  EXPECT_EQ(CRC32ofBuffer(kCheck, -1), 0u);
  EXPECT_EQ(CRC32ofBuffer(kCheck, 1 << 30), 0xCBF43926u);
  EXPECT_EQ(CRC32ofBuffer(TBytes(), 100), 0u);
}

// Every path (table, 128-, 256- and 512-bit folding) must give the byte loop's result for
// every length and alignment, across the thresholds where the paths hand over to each other.
TEST(CRC32, BufferEqualsByteSteps) {
  const TBytes data = Pattern(2100);
  std::vector<uint32_t> expected;  // byte loop over data[start .. start + len)
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    for (size_t start : {0, 1, 3, 7}) {
      // At the head of each pass, crc covers exactly data[start .. start + len). Adding one byte
      // after the comparison saves recomputing the reference from the beginning for each length.
      uint32_t crc = 0xFFFFFFFFu;
      for (size_t len = 0; start + len <= data.size(); ++len) {
        const TBytes part(data.begin() + static_cast<std::ptrdiff_t>(start),
                          data.begin() + static_cast<std::ptrdiff_t>(start + len));
        ASSERT_EQ(CRC32ofBuffer(part, static_cast<int>(len)), ~crc) << start << " " << len;
        // The last length reaches the end of data, so no next byte exists to add.
        if (start + len < data.size()) crc = CalcNextCRC32(data[start + len], crc);
      }
    }
  });
}

// A running register (the file routine feeds blocks in turn) goes into the folding unchanged.
TEST(CRC32, LongBuffersAllPaths) {
  const TBytes data = Pattern(1 << 20);
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : data) crc = CalcNextCRC32(b, crc);
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    EXPECT_EQ(CRC32ofBuffer(data, static_cast<int>(data.size())), ~crc);
    // Crc32Update takes and returns the raw register. It is seeded by hand and compared with crc,
    // not with ~crc.
    uint32_t r = 0xFFFFFFFFu;
    // The step of 65549 is odd, so successive blocks start at changing alignments. 2^20 bytes make
    // 15 such blocks and a last one of 65341, which std::min cuts to size.
    for (size_t off = 0; off < data.size(); off += 65536 + 13) {
      const size_t n = std::min<size_t>(65536 + 13, data.size() - off);
      r = dstruct_internal::Crc32Update(r, data.data() + off, n);
    }
    EXPECT_EQ(r, crc);
  });
}

TEST(CRC32, Files) {
  qeltest::TempDir dir;
  qeltest::WriteBytes(dir.File("check.txt"), "123456789");
  qeltest::WriteBytes(dir.File("empty.bin"), "");
  const TBytes big = Pattern(200000);  // several read blocks
  qeltest::WriteBytes(dir.File("big.bin"), std::string(big.begin(), big.end()));
  EXPECT_EQ(CalcCRC32ofFile(dir.File("check.txt")), 0xCBF43926u);
  EXPECT_EQ(CalcCRC32ofFile(dir.File("big.bin")), CRC32ofBuffer(big, static_cast<int>(big.size())));
  // An empty file and an unreadable one both give 0, so the result alone cannot tell them apart.
  EXPECT_EQ(CalcCRC32ofFile(dir.File("empty.bin")), 0u);
  EXPECT_EQ(CalcCRC32ofFile(dir.File("missing.bin")), 0u);
  EXPECT_EQ(CalcCRC32ofFile(dir.Path().string()), 0u);  // a directory cannot be read
  // Nor a FIFO: refused at once, never waited on.
  ASSERT_TRUE(qeltest::MakeFifo(dir.File("fifo")));
  // Opening a FIFO for reading normally blocks until a writer appears, so the call is made through
  // InChildWithin instead of directly in the test.
  EXPECT_EQ(qeltest::InChildWithin([&] { return CalcCRC32ofFile(dir.File("fifo")) == 0u ? 1 : 0; }), 1);
  EXPECT_EQ(qeltest::InChildWithin([&] {
              // The exception is caught inside the lambda because the verdict has to come back as
              // an int.
              try {
                SHA1FromFile(dir.File("fifo"));
              } catch (const EFOpenError&) {
                return 1;
              }
              return 0;
            }),
            1);
}

// The lengths matter: 56 characters plus the marker byte and the 8-byte length make 65, so the
// padding spills into a second 64-byte block.
TEST(SHA1, PublishedDigests) {
  struct Case {
    std::string text;
    const char* hex;
  } cases[] = {
      {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrst"
       "u",
       "A49B2446A02C645BF419F995B67091253A04A259"},
      {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
  };
  for (const auto& c : cases) EXPECT_EQ(SHA1DigestToHex(SHA1FromString(c.text)), c.hex) << c.text.size();
}

// The processor's SHA instructions, where present, must agree with the portable rounds.
TEST(SHA1, EveryPathAgreesWithPortable) {
  const TBytes data = Pattern(64 * 9);
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    for (size_t blocks : {1, 2, 9}) {
      // Both states begin with SHA-1's standard initial values. The compress functions work on
      // whole 64-byte blocks without padding, so the states can be compared directly.
      uint32_t a[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
      uint32_t b[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
      dstruct_internal::Sha1CompressPortable(a, data.data(), blocks);
      dstruct_internal::Sha1Compress(b, data.data(), blocks);
      EXPECT_TRUE(std::equal(a, a + 5, b)) << blocks;
    }
    // This covers the complete digest too: 1000 bytes are 15 full blocks and a 40-byte rest that
    // needs padding.
    EXPECT_EQ(SHA1DigestToHex(SHA1FromString(std::string(1000, 'a'))), "291E9A6C66994949B57BA5E650361E98FC36B1BA");
  });
}

TEST(SHA1, StringForms) {
  const std::string abc = "abc";
  const std::u16string wabc = u"abc";
  EXPECT_NE(SHA1FromString(wabc), SHA1FromString(abc));
  // The wide form hashes the UTF-16 bytes, low byte first. The explicit length 6 keeps the
  // embedded zeros in the string.
  EXPECT_EQ(SHA1FromString(wabc), SHA1FromString(std::string("a\0b\0c\0", 6)));
  // Only the first half of the UTF-16 bytes: a, 0, b.
  EXPECT_EQ(SHA1FromStringOLd(wabc), SHA1FromString(std::string("a\0b", 3)));
  // The four bytes are 41 01 78 00; half of them is the first character alone, so the x has no
  // effect.
  EXPECT_EQ(SHA1FromStringOLd(u"\u0141x"), SHA1FromString(std::string("\x41\x01", 2)));
  const TSHACode empty = SHA1FromString(std::string());
  EXPECT_EQ(SHA1FromString(std::u16string()), empty);
  EXPECT_EQ(SHA1FromStringOLd(std::u16string()), empty);
  // Long wide strings cross the engine's block and chunk boundaries.
  for (size_t n : {31, 32, 33, 255, 256, 257, 1000}) {
    std::u16string w;
    std::string bytes;
    for (size_t i = 0; i < n; ++i) {
      // Low and high bytes vary with different periods, 251 and 7, so a swapped or dropped byte
      // changes the digest. For i = 8 the unit is 0x0108.
      const auto u = static_cast<char16_t>(0x0100 * (i % 7) + i % 251);
      w += u;
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
    EXPECT_EQ(SHA1FromString(w), SHA1FromString(bytes)) << n;
  }
}

TEST(SHA1, StreamFileAndHex) {
  TStringStream s("xxabc");
  // Hashing begins at the current position, not at the start, and leaves the stream at its end.
  s.SetPosition(2);
  EXPECT_EQ(SHA1FromStream(s), SHA1FromString(std::string("abc")));
  EXPECT_EQ(s.Position(), 5);

  qeltest::TempDir dir;
  qeltest::WriteBytes(dir.File("abc.txt"), "abc");
  EXPECT_EQ(SHA1DigestToHex(SHA1FromFile(dir.File("abc.txt"))), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_THROW(SHA1FromFile(dir.File("missing.txt")), EFOpenError);

  TSHACode d{};
  // Small values at both ends show that each byte keeps two digits, with leading zeros, in array
  // order.
  d[0] = 0x0A;
  d[19] = 0xF0;
  const std::string hex = SHA1DigestToHex(d);
  EXPECT_EQ(hex, "0A000000000000000000000000000000000000F0");
}

}  // namespace
}  // namespace qel

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "qel/base/Qel_dstruct.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "tests/support/cpu_levels.h"

namespace qel {
namespace {

using Encoder = void (*)(TStream&, TStream&, bool);
using Decoder = int (*)(TStream&, TStream&);

std::string Encode(Encoder f, const std::string& in, bool breaks) {
  TStringStream src(in), dst;
  f(src, dst, breaks);
  return dst.DataString();
}

int Decode(Decoder f, const std::string& in, std::string& out) {
  TStringStream src(in), dst;
  const int r = f(src, dst);
  out = dst.DataString();
  return r;
}

// Bytes with runs of zeros, so ASCII85's "z" and partial zero groups occur too.
std::string Sample(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 7;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    if ((i / 8) % 3 != 1) s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

TEST(ASCII85, Encoding) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", "~>"},
      {std::string(4, '\0'), "z~>"},
      {"ABCD", "5sdq,~>"},
      {"A", "!b~>"},  // the value itself, not the zero-padded form
      {std::string(1, '\0'), "!!~>"},
      {std::string(3, '\0'), "!!!!~>"},  // a final zero group is digits, never z
      {std::string(8, '\0') + "A", "zz!b~>"},
      {std::string("\xFF\xFF\xFF\xFF", 4), "s8W-!~>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(EncodeASCII85, c.in, false), c.out) << c.out;
    std::string back;
    EXPECT_EQ(Decode(DecodeASCII85, c.out, back), 0) << c.out;
    EXPECT_EQ(back, c.in) << c.out;
  }
}

TEST(ASCII85, LineBreakAfterTwelveGroups) {
  const std::string in(13 * 4, 'a');
  const std::string group = Encode(EncodeASCII85, "aaaa", false).substr(0, 5);
  std::string line;
  for (int i = 0; i < 12; ++i) line += group;
  EXPECT_EQ(Encode(EncodeASCII85, in, true), line + "\r\n" + group + "~>");
  EXPECT_EQ(Encode(EncodeASCII85, in, false), line + group + "~>");
  // "z" does not count as a group.
  EXPECT_EQ(Encode(EncodeASCII85, std::string(4, '\0') + std::string(48, 'a'), true), "z" + line + "\r\n~>");
}

TEST(ASCII85, Decoding) {
  struct Case {
    std::string in;
    int result;
    std::string out;
  } cases[] = {
      {"5sd\r\nq,~>", 0, "ABCD"},                                                // CR and LF are skipped
      {"!b~>garbage", 0, "A"},                                                   // nothing after ~ is decoded
      {"!b", 0, "A"},                                                            // no end marker
      {"5s dq", -1, std::string("\x41\x3A\xC0\x14", 4)},                         // a blank is a digit of value -1
      {"5sdzq~>", -2, std::string("\x41\x42\x46\x86", 4)},                       // z inside a group
      {"5s dq5sdz,~>", -2, std::string("\x41\x3A\xC0\x14\x41\x42\x46\x41", 8)},  // the last fault counts
      {"5sdz,5s dq~>", -1, std::string("\x41\x42\x46\x41\x41\x3A\xC0\x14", 8)},
      {"", 0, ""},
      {"!~>", 0, ""},  // one digit makes no byte
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(Decode(DecodeASCII85, c.in, out), c.result) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(ASCII85, GroupOverflowRaises) {
  // 2^32 does not fit; a control character in front makes the value negative.
  for (const std::string& in : {std::string("zs8W-\"~>"), std::string("z\t!!!!~>")}) {
    TStringStream src(in), dst;
    EXPECT_THROW(DecodeASCII85(src, dst), EIntOverflow) << in;
    EXPECT_EQ(dst.DataString(), std::string(4, '\0'));  // what came before stays
  }
}

TEST(ASCII85, LeavesTheInputBehindTheEndMarker) {
  TStringStream src("!b~>tail"), dst;
  EXPECT_EQ(DecodeASCII85(src, dst), 0);
  EXPECT_EQ(src.ReadString(100), ">tail");
}

TEST(Base64, RFC4648Vectors) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(EncodeBase64, c.in, false), c.out);
    std::string back;
    EXPECT_EQ(Decode(DecodeBase64, c.out, back), 0);
    EXPECT_EQ(back, c.in);
  }
  EXPECT_EQ(Encode(EncodeBase64, "", true), "");
  EXPECT_EQ(Encode(EncodeBase64, "f", true), "Zg==\r\n");
}

TEST(Base64, LinesOfSixty) {
  for (size_t n : {44, 45, 46, 90, 91, 200}) {
    const std::string in = Sample(n);
    const std::string flat = Encode(EncodeBase64, in, false);
    std::string lines;
    for (size_t i = 0; i < flat.size(); i += 60) lines += flat.substr(i, 60) + "\r\n";
    EXPECT_EQ(Encode(EncodeBase64, in, true), lines) << n;
  }
}

TEST(Base64, Decoding) {
  struct Case {
    std::string in;
    int result;
    std::string out;
  } cases[] = {
      {"Zm9v\r\nYmFy\n", 0, "foobar"},
      {"Zg==Zg==", 0, "ff"},  // a padded group does not end the text
      {"Zg", 0, "f"},         // unpadded last group
      {"Zm8", 0, "fo"},
      {"Zm9vY", -1, ""},      // a lone last character makes no byte
      {"Zm9v YmFy", -1, ""},  // blank
      {"Zm9v-mFy", -1, ""},   // in the range "+".."z" but not in the alphabet
      {"Zm9v_mFy", -1, ""},
      {"Zm9v@mFy", -1, ""},
      {"=m9v", -1, ""},  // "=" in the first two places
      {"Z=9v", -1, ""},
      {"Zm9v\x80", -1, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(Decode(DecodeBase64, c.in, out), c.result) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(Base64, RefusedBlockLeavesEarlierBlocks) {
  const std::string in = Sample(66 + 30);  // one full block of 88 characters, then more
  std::string text = Encode(EncodeBase64, in, false);
  text[100] = '?';
  std::string out;
  EXPECT_EQ(Decode(DecodeBase64, text, out), -1);
  EXPECT_EQ(out, in.substr(0, 66));
}

// The Base64 text in the layout EncodeBase64 promises, written plainly: the model of the encoder.
std::string ModelEncode(const std::string& in, bool breaks) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string t;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = 0;
    const size_t k = std::min<size_t>(3, in.size() - i);
    for (size_t j = 0; j < 3; ++j) v = (v << 8) | (j < k ? static_cast<uint8_t>(in[i + j]) : 0u);
    for (size_t j = 0; j < 4; ++j) t += j <= k ? kAlphabet[(v >> (18 - 6 * j)) & 63] : '=';
  }
  if (!breaks) return t;
  std::string lines;
  for (size_t i = 0; i < t.size(); i += 60) lines += t.substr(i, 60) + "\r\n";
  return lines;
}

struct TModelDecode {
  std::string Out;
  int Code = 0;
  size_t Consumed = 0;  // where the input stream is left
};

// The decoder's rules, block by block: the model the bulk paths are held to.
TModelDecode ModelDecode(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return c == '=' ? -2 : -1;
  };
  TModelDecode r;
  size_t pos = 0;
  for (;;) {
    std::string blk;
    while (blk.size() < 88 && pos < text.size()) {
      const char c = text[pos++];
      if (c != '\r' && c != '\n') blk += c;
    }
    if (blk.empty()) break;
    std::string bytes;
    bool bad = false;
    for (size_t g = 0; g < blk.size() && !bad; g += 4) {
      const size_t m = std::min<size_t>(4, blk.size() - g);
      int v[4] = {0, 0, -2, -2};
      for (size_t i = 0; i < m; ++i) v[i] = value(blk[g + i]);
      if (m == 1 || v[0] < 0 || v[1] < 0 || v[2] == -1 || v[3] == -1) {
        bad = true;
        break;
      }
      const uint32_t w =
          (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2] & 63) << 6) | uint32_t(v[3] & 63);
      bytes += static_cast<char>(w >> 16);
      if (v[2] != -2) bytes += static_cast<char>(w >> 8);
      if (v[2] != -2 && v[3] != -2) bytes += static_cast<char>(w);
    }
    if (bad) {
      r.Code = -1;
      break;
    }
    r.Out += bytes;
    if (blk.size() < 88) break;
  }
  r.Consumed = r.Code == 0 ? text.size() : pos;
  return r;
}

// Every path (tables, AVX2, AVX-512) against the models: texts long enough to cross the read
// buffer, with and without line ends, and with one character changed to every byte value.
TEST(Base64, EveryPathFollowsTheModel) {
  const std::string data = Sample(15000);
  const std::string plain = ModelEncode(data, false);
  std::string lf;  // lines of 76 ending in LF, a CR here and there
  for (size_t i = 0; i < plain.size(); i += 76) lf += plain.substr(i, 76) + (i % 380 == 0 ? "\r\n" : "\n");
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    for (size_t n : {0, 1, 2, 3, 47, 48, 49, 64, 65, 66, 67, 100, 1000, 11519, 11520, 11521, 15000}) {
      const std::string in = data.substr(0, n);
      for (bool breaks : {false, true}) ASSERT_EQ(Encode(EncodeBase64, in, breaks), ModelEncode(in, breaks)) << n;
    }
    const std::string texts[] = {plain, ModelEncode(data, true), lf, plain.substr(0, 88 * 5 + 3) + "=="};
    uint32_t x = 99;
    for (const std::string& text : texts) {
      for (int k = 0; k < 300; ++k) {
        std::string t = text;
        x = x * 1103515245u + 12345u;
        if (k > 0) t[(x >> 8) % t.size()] = static_cast<char>(k - 1 < 256 ? k - 1 : x >> 24);
        const TModelDecode want = ModelDecode(t);
        TStringStream src(t), dst;
        ASSERT_EQ(DecodeBase64(src, dst), want.Code) << k;
        ASSERT_EQ(dst.DataString(), want.Out) << k;
        ASSERT_EQ(src.Position(), static_cast<int64_t>(want.Consumed)) << k;
      }
    }
  });
}

TEST(Encodings, RoundTripsEveryLength) {
  for (size_t n = 0; n <= 300; ++n) {
    const std::string in = Sample(n);
    for (bool breaks : {false, true}) {
      std::string back;
      ASSERT_EQ(Decode(DecodeBase64, Encode(EncodeBase64, in, breaks), back), 0) << n;
      ASSERT_EQ(back, in) << "Base64 " << n << " " << breaks;
      ASSERT_EQ(Decode(DecodeASCII85, Encode(EncodeASCII85, in, breaks), back), 0) << n;
      ASSERT_EQ(back, in) << "ASCII85 " << n << " " << breaks;
    }
  }
}

TEST(Encodings, LargeInputsRoundTrip) {
  const std::string in = Sample(100003);  // many read and write buffers
  for (bool breaks : {false, true}) {
    std::string back;
    ASSERT_EQ(Decode(DecodeBase64, Encode(EncodeBase64, in, breaks), back), 0);
    EXPECT_EQ(back, in);
    ASSERT_EQ(Decode(DecodeASCII85, Encode(EncodeASCII85, in, breaks), back), 0);
    EXPECT_EQ(back, in);
  }
}

TEST(Encodings, AppendAtOutputPositionFromInputPosition) {
  TStringStream src("xxfoo"), dst("head");
  src.SetPosition(2);
  dst.SetPosition(4);
  EncodeBase64(src, dst, false);
  EXPECT_EQ(dst.DataString(), "headZm9v");
}

}  // namespace
}  // namespace qel

// Check sums, digests, Base64 and bit counting beside ISA-L, libdeflate, zlib, OpenSSL and
// POPCNT loops. Every iteration works on the next buffer of a pool of random bytes (four
// buffers at least), so no two iterations in a row see the same input.
#include <benchmark/benchmark.h>
#include <isa-l/crc.h>
#include <libdeflate.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/math/Qel_math1/bits.h"
#include "qel/platform/rtl/random.h"
#include "qel/platform/rtl/streams.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Whole 8-byte words come first, then any remaining bytes one at a time, so every n is filled
// completely. The same seed gives the same bytes again.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937_64 g(seed);
  std::vector<uint8_t> d(n);
  for (size_t i = 0; i + 8 <= n; i += 8) {
    const uint64_t v = g();
    std::memcpy(&d[i], &v, 8);
  }
  for (size_t i = n / 8 * 8; i < n; ++i) d[i] = static_cast<uint8_t>(g());
  return d;
}

// Buffers of Size bytes, back to back; at least four and at least 256 KiB in all.
class TPool {
 public:
  // Size must not be zero, as it divides here. 64 bytes give 4096 buffers, 4096 give 64, and from
  // 65536 on the minimum of four applies, so 1 MiB buffers take 4 MiB in all.
  explicit TPool(size_t Size) : FSize(Size), FCount(std::max<size_t>(4, (size_t{256} << 10) / Size)) {
    // The seed is the buffer size, so a routine and its peers run at the same size read identical
    // bytes.
    FData = RandomBytes(FSize * FCount, static_cast<uint32_t>(Size));
  }
  // Hands out the buffers in turn and wraps after the last. The pointers stay valid as long as the
  // pool does, since FData is not resized after construction.
  const uint8_t* Next() { return FData.data() + FSize * (FIndex++ % FCount); }
  size_t Size() const { return FSize; }
  size_t Count() const { return FCount; }
  const uint8_t* At(size_t i) const { return FData.data() + FSize * i; }

 private:
  size_t FSize;
  size_t FCount;
  size_t FIndex = 0;
  std::vector<uint8_t> FData;
};

// Called after the timing loop, when the iteration count is final. It relies on range(0) being the
// bytes handled per iteration, as it is in each benchmark here.
void Finish(benchmark::State& state) { state.SetBytesProcessed(state.iterations() * state.range(0)); }

// ----------------------------------------------------------------------------------- CRC-32

void CrcSizes(benchmark::internal::Benchmark* b) { b->Arg(64)->Arg(4096)->Arg(65536)->Arg(1 << 20); }

// The library's routine takes a TBytes and a count: a pool of TBytes.
void BM_CRC32ofBuffer(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  std::vector<qel::TBytes> bufs;
  // The copies are made before timing, so the loop passes ready arrays by reference and measures
  // no allocation for them.
  for (size_t i = 0; i < pool.Count(); ++i) bufs.emplace_back(pool.At(i), pool.At(i) + pool.Size());
  size_t k = 0;
  for (auto _ : state) {
    const qel::TBytes& b = bufs[k++ % bufs.size()];
    benchmark::DoNotOptimize(qel::CRC32ofBuffer(b, static_cast<int>(b.size())));
  }
  Finish(state);
}
BENCHMARK(BM_CRC32ofBuffer)->Apply(CrcSizes);

void BM_ISAL_crc32_gzip_refl(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  // The starting value 0 is the usual one for a fresh gzip CRC; the routine does the inversions
  // before and after by itself, as do the libdeflate and zlib peers.
  for (auto _ : state) benchmark::DoNotOptimize(crc32_gzip_refl(0, pool.Next(), pool.Size()));
  Finish(state);
}
BENCHMARK(BM_ISAL_crc32_gzip_refl)->Apply(CrcSizes);

void BM_libdeflate_crc32(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(libdeflate_crc32(0, pool.Next(), pool.Size()));
  Finish(state);
}
BENCHMARK(BM_libdeflate_crc32)->Apply(CrcSizes);

void BM_zlib_crc32(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, pool.Next(), static_cast<uInt>(pool.Size())));
  Finish(state);
}
BENCHMARK(BM_zlib_crc32)->Apply(CrcSizes);

// The one-step routine in a loop, as the data fingerprints use it.
void BM_CalcNextCRC32Loop(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const uint8_t* p = pool.Next();
    // The one-step routine works on the raw register, so the caller supplies the CRC-32
    // conventions: all ones at the start and the complement at the end.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < pool.Size(); ++i) crc = qel::CalcNextCRC32(p[i], crc);
    benchmark::DoNotOptimize(~crc);
  }
  Finish(state);
}
BENCHMARK(BM_CalcNextCRC32Loop)->Arg(4096);

// ----------------------------------------------------------------------------------- SHA-1

void ShaSizes(benchmark::internal::Benchmark* b) { b->Arg(64)->Arg(4096)->Arg(1 << 20); }

void BM_SHA1FromString(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const auto* p = reinterpret_cast<const char*>(pool.Next());
    // The view carries an explicit length, so zero bytes among the random data do not cut the
    // input short, and making it copies nothing.
    benchmark::DoNotOptimize(qel::SHA1FromString(std::string_view(p, pool.Size())));
  }
  Finish(state);
}
BENCHMARK(BM_SHA1FromString)->Apply(ShaSizes);

void BM_OpenSSL_SHA1(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  // A SHA-1 digest is 20 bytes long.
  unsigned char md[20];
  for (auto _ : state) {
    EVP_Digest(pool.Next(), pool.Size(), md, nullptr, EVP_sha1(), nullptr);
    benchmark::DoNotOptimize(md);
  }
  Finish(state);
}
BENCHMARK(BM_OpenSSL_SHA1)->Apply(ShaSizes);

// ----------------------------------------------------------------------------------- Base64

void B64Sizes(benchmark::internal::Benchmark* b) { b->RangeMultiplier(4)->Range(64, 1 << 20); }

// Memory streams over the pool's buffers; the output stream keeps its storage, so only the
// conversion and its stream calls are timed.
void BM_EncodeBase64(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  std::vector<qel::TMemoryStream> ins(pool.Count());
  // One input stream per pool buffer, filled before timing. Writing leaves each stream positioned
  // at its end, which is why the loop rewinds before it reads.
  for (size_t i = 0; i < pool.Count(); ++i) ins[i].WriteBuffer(pool.At(i), static_cast<int64_t>(pool.Size()));
  qel::TMemoryStream out;
  // Room for the whole text up front: 64 bytes encode to 88 characters, and 64 * 4 / 3 + 8 gives
  // 93. The extra 8 covers the rounding of the division and the padding.
  out.SetSize(static_cast<int64_t>(pool.Size()) * 4 / 3 + 8);
  size_t k = 0;
  for (auto _ : state) {
    qel::TMemoryStream& in = ins[k++ % ins.size()];
    in.SetPosition(0);
    // Rewinding the output makes every iteration write over the same storage instead of appending
    // to the previous result.
    out.SetPosition(0);
    qel::EncodeBase64(in, out, false);
  }
  Finish(state);
}
BENCHMARK(BM_EncodeBase64)->Apply(B64Sizes);

void BM_OpenSSL_EVP_EncodeBlock(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  // EVP_EncodeBlock also writes a terminating zero, so 64 bytes of input need 89 bytes here; 93
  // are provided.
  std::vector<unsigned char> out(pool.Size() * 4 / 3 + 8);
  for (auto _ : state)
    benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), pool.Next(), static_cast<int>(pool.Size())));
  Finish(state);
}
BENCHMARK(BM_OpenSSL_EVP_EncodeBlock)->Apply(B64Sizes);

// Encodes every pool buffer with OpenSSL, so both decoders are fed the same texts whatever the
// library's own encoder does.
std::vector<std::vector<unsigned char>> EncodedPool(TPool& pool) {
  std::vector<std::vector<unsigned char>> texts;
  for (size_t i = 0; i < pool.Count(); ++i) {
    std::vector<unsigned char> t(pool.Size() * 4 / 3 + 8);
    // The return value is the text length without the terminating zero, so the resize drops that
    // zero along with the spare room. The decoders then see Base64 characters only.
    t.resize(static_cast<size_t>(EVP_EncodeBlock(t.data(), pool.At(i), static_cast<int>(pool.Size()))));
    texts.push_back(std::move(t));
  }
  return texts;
}

void BM_DecodeBase64(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  const auto texts = EncodedPool(pool);
  std::vector<qel::TMemoryStream> ins(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) ins[i].WriteBuffer(texts[i].data(), static_cast<int64_t>(texts[i].size()));
  qel::TMemoryStream out;
  out.SetSize(static_cast<int64_t>(pool.Size()) + 8);
  size_t k = 0;
  for (auto _ : state) {
    qel::TMemoryStream& in = ins[k++ % ins.size()];
    in.SetPosition(0);
    out.SetPosition(0);
    benchmark::DoNotOptimize(qel::DecodeBase64(in, out));
  }
  // The rate is per decoded byte, not per character of text: 88 characters count as 64 bytes. That
  // keeps it comparable with the encoding figures.
  Finish(state);
}
BENCHMARK(BM_DecodeBase64)->Apply(B64Sizes);

void BM_OpenSSL_EVP_DecodeBlock(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  const auto texts = EncodedPool(pool);
  // EVP_DecodeBlock writes three bytes for each four characters, padding included, so 64 original
  // bytes come back as 66. The 8 spare bytes take up this excess.
  std::vector<unsigned char> out(pool.Size() + 8);
  size_t k = 0;
  for (auto _ : state) {
    const auto& t = texts[k++ % texts.size()];
    benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), t.data(), static_cast<int>(t.size())));
  }
  Finish(state);
}
BENCHMARK(BM_OpenSSL_EVP_DecodeBlock)->Apply(B64Sizes);

// ----------------------------------------------------------------------------------- bit count

void BitSizes(benchmark::internal::Benchmark* b) { b->Arg(64)->Arg(4096)->Arg(1 << 20); }

void BM_CountTrueBits(benchmark::State& state) {
  const int bytes = static_cast<int>(state.range(0));
  std::vector<qel::TBitFld> fields(4);
  for (size_t i = 0; i < fields.size(); ++i) {
    // Seeds 7 to 10 give each of the four fields its own fill, repeatable from run to run.
    qel::SetRandSeed(static_cast<int32_t>(7 + i));
    fields[i].SetSize(bytes * 8 - 9);  // storage of range(0) bytes
    fields[i].RandomFill(50.0);
  }
  size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(fields[k++ % fields.size()].CountTrueBits());
  Finish(state);
}
BENCHMARK(BM_CountTrueBits)->Apply(BitSizes);

#if defined(__x86_64__)
// Peer: the POPCNT instruction over 64-bit words.
__attribute__((target("popcnt"))) int64_t PopcntLoop(const uint8_t* p, size_t n) {
  int64_t c = 0;
  // Only whole words are counted and a tail shorter than 8 bytes is left out. The registered sizes
  // are multiples of 8, so the full buffer is covered.
  for (size_t i = 0; i + 8 <= n; i += 8) {
    uint64_t w;
    // The copy reads a word from any address without breaking alignment or aliasing rules, and
    // compiles to a plain load.
    std::memcpy(&w, p + i, 8);
    c += _mm_popcnt_u64(w);
  }
  return c;
}

__attribute__((target("popcnt"))) int64_t PopcntByteLoop(const uint8_t* p, size_t n) {
  int64_t c = 0;
  // Each byte is widened to 32 bits with zeros, so the count is that of the byte alone.
  for (size_t i = 0; i < n; ++i) c += _mm_popcnt_u32(p[i]);
  return c;
}
#endif

void BM_POPCNT_loop(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PopcntLoop(pool.Next(), pool.Size()));
  Finish(state);
}
BENCHMARK(BM_POPCNT_loop)->Apply(BitSizes);

// The byte routine in a loop beside POPCNT on each byte.
void BM_CountBits_loop(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const uint8_t* p = pool.Next();
    int64_t c = 0;
    // The counts are summed and the sum is handed to DoNotOptimize, which keeps the compiler from
    // dropping the calls.
    for (size_t i = 0; i < pool.Size(); ++i) c += qel::CountBits(p[i]);
    benchmark::DoNotOptimize(c);
  }
  Finish(state);
}
BENCHMARK(BM_CountBits_loop)->Arg(4096);

void BM_POPCNT_byte_loop(benchmark::State& state) {
  TPool pool(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PopcntByteLoop(pool.Next(), pool.Size()));
  Finish(state);
}
// Same single size as the byte routine above, so the two rates compare one call per byte with one
// instruction per byte.
BENCHMARK(BM_POPCNT_byte_loop)->Arg(4096);

}  // namespace

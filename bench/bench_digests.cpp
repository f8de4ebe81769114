// Check sums, digests, Base64 and bit counting beside zlib, OpenSSL and std::popcount.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/platform/rtl/random.h"
#include "qel/platform/rtl/streams.h"

namespace {

const qel::TBytes& Data(size_t n) {
  static qel::TBytes data = [] {
    qel::SetRandSeed(2024);
    qel::TBytes d(1 << 20);
    for (auto& b : d) b = static_cast<uint8_t>(qel::Random(256));
    return d;
  }();
  static qel::TBytes part;
  part.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
  return part;
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(64)->Arg(4096)->Arg(1 << 20); }

// ----------------------------------------------------------------------------------- CRC-32

void BM_CRC32ofBuffer(benchmark::State& state) {
  const qel::TBytes d = Data(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qel::CRC32ofBuffer(d, static_cast<int>(d.size())));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CRC32ofBuffer)->Apply(Sizes);

// The one-step routine in a loop, as the data fingerprints use it.
void BM_CalcNextCRC32Loop(benchmark::State& state) {
  const qel::TBytes d = Data(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : d) crc = qel::CalcNextCRC32(b, crc);
    benchmark::DoNotOptimize(~crc);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CalcNextCRC32Loop)->Apply(Sizes);

void BM_zlib_crc32(benchmark::State& state) {
  const qel::TBytes d = Data(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, d.data(), static_cast<uInt>(d.size())));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_zlib_crc32)->Apply(Sizes);

// ----------------------------------------------------------------------------------- SHA-1

void BM_SHA1FromString(benchmark::State& state) {
  const qel::TBytes d = Data(static_cast<size_t>(state.range(0)));
  const std::string s(d.begin(), d.end());
  for (auto _ : state) benchmark::DoNotOptimize(qel::SHA1FromString(s));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SHA1FromString)->Apply(Sizes);

void BM_OpenSSL_SHA1(benchmark::State& state) {
  const qel::TBytes d = Data(static_cast<size_t>(state.range(0)));
  unsigned char md[SHA_DIGEST_LENGTH];
  for (auto _ : state) {
    // SHA1 is deprecated in OpenSSL 3 in favour of EVP; the one-shot call is still the peer.
    EVP_Digest(d.data(), d.size(), md, nullptr, EVP_sha1(), nullptr);
    benchmark::DoNotOptimize(md);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenSSL_SHA1)->Apply(Sizes);

// ----------------------------------------------------------------------------------- Base64

void BM_EncodeBase64(benchmark::State& state) {
  const qel::TBytes d = Data(static_cast<size_t>(state.range(0)));
  qel::TMemoryStream in, out;
  in.WriteBuffer(d.data(), static_cast<int64_t>(d.size()));
  out.SetSize(static_cast<int64_t>(d.size()) * 4 / 3 + 8);  // keep growth out of the loop
  for (auto _ : state) {
    in.SetPosition(0);
    out.SetPosition(0);
    qel::EncodeBase64(in, out, false);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeBase64)->Apply(Sizes);

void BM_OpenSSL_EVP_EncodeBlock(benchmark::State& state) {
  const qel::TBytes d = Data(static_cast<size_t>(state.range(0)));
  std::vector<unsigned char> out(d.size() * 4 / 3 + 8);
  for (auto _ : state) benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), d.data(), static_cast<int>(d.size())));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenSSL_EVP_EncodeBlock)->Apply(Sizes);

void BM_DecodeBase64(benchmark::State& state) {
  const qel::TBytes d = Data(static_cast<size_t>(state.range(0)));
  qel::TMemoryStream raw, text, out;
  raw.WriteBuffer(d.data(), static_cast<int64_t>(d.size()));
  raw.SetPosition(0);
  qel::EncodeBase64(raw, text, false);
  out.SetSize(static_cast<int64_t>(d.size()) + 8);
  for (auto _ : state) {
    text.SetPosition(0);
    out.SetPosition(0);
    benchmark::DoNotOptimize(qel::DecodeBase64(text, out));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeBase64)->Apply(Sizes);

void BM_OpenSSL_EVP_DecodeBlock(benchmark::State& state) {
  const qel::TBytes d = Data(static_cast<size_t>(state.range(0)));
  std::vector<unsigned char> text(d.size() * 4 / 3 + 8), out(d.size() + 8);
  const int len = EVP_EncodeBlock(text.data(), d.data(), static_cast<int>(d.size()));
  for (auto _ : state) benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), text.data(), len));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenSSL_EVP_DecodeBlock)->Apply(Sizes);

// ----------------------------------------------------------------------------------- bit count

void BM_CountTrueBits(benchmark::State& state) {
  qel::TBitFld f;
  f.SetSize(static_cast<int>(state.range(0)) * 8 - 9);  // storage of range(0) bytes
  qel::SetRandSeed(7);
  f.RandomFill(50.0);
  for (auto _ : state) benchmark::DoNotOptimize(f.CountTrueBits());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CountTrueBits)->Apply(Sizes);

void BM_std_popcount(benchmark::State& state) {
  const qel::TBytes d = Data(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    int64_t c = 0;
    for (size_t i = 0; i + 8 <= d.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, d.data() + i, 8);
      c += std::popcount(w);
    }
    benchmark::DoNotOptimize(c);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_std_popcount)->Apply(Sizes);

}  // namespace

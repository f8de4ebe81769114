// TGrep on 20 MB of random lower-case letters beside a plain backtracking search by the same
// rules (no memory of failures), which is what it must stay near on ordinary patterns. The
// peak of heap memory during the searches is reported (operator new is counted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "qel/base/Qel_stringl.h"

namespace {

std::atomic<int64_t> gHeap{0}, gPeak{0};

void Count(int64_t n) {
  const int64_t now = gHeap.fetch_add(n) + n;
  int64_t peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n + 16);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  Count(static_cast<int64_t>(n));
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  void* base = static_cast<char*>(p) - 16;
  Count(-static_cast<int64_t>(*static_cast<std::size_t*>(base)));
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

const std::string& Text() {
  static const std::string t = [] {
    std::mt19937 g(2024);
    std::string s(20u << 20, ' ');
    for (char& c : s) c = static_cast<char>('a' + g() % 26);
    return s;
  }();
  return t;
}

// A plain backtracking search over the compiled tokens, by the matcher's rules.
class TPlainGrep {
 public:
  explicit TPlainGrep(const qel::TGrep& g) {
    for (int k = 1; k <= g.NrOfRegExpTokens(); ++k) FTok.push_back(g.GetRegExpToken(k));
  }
  bool Search(const std::string& Text) {
    FText = &Text;
    FLen = static_cast<int>(Text.size());
    const int last = FTok[0].Action == qel::taBol ? 1 : FLen + 1;
    for (int i = 1; i <= last; ++i)
      if (Match(i, 0)) return true;
    return false;
  }

 private:
  bool Stands(const qel::TGrepToken& t, int p) const {
    if (p + t.NumChars - 1 > FLen) return false;
    if (t.NumChars == 1) return (*FText)[static_cast<size_t>(p - 1)] == t.Params[1];
    return FText->compare(static_cast<size_t>(p - 1), static_cast<size_t>(t.NumChars), t.Params.data() + 1,
                          static_cast<size_t>(t.NumChars)) == 0;
  }
  bool ItemAt(const qel::TGrepToken& t, int p) const {
    if (t.NumChars == 0) return p <= FLen;
    if (t.NumChars < 0) return p <= FLen && t.Params[static_cast<unsigned char>((*FText)[p - 1])] == '*';
    return Stands(t, p);
  }
  bool Match(int p, size_t k) {
    const qel::TGrepToken& t = FTok[k];
    const bool last = k + 1 == FTok.size();
    const int w = std::max(t.NumChars, 1);
    bool pass = true;
    switch (t.Action) {
      case qel::taNormal: pass = Stands(t, p); break;
      case qel::taAnyByte: pass = p <= FLen; break;
      case qel::taEol: pass = p > FLen && last; break;
      case qel::taBol: pass = p == 1; break;
      case qel::taSet:
      case qel::taMult1: pass = ItemAt(t, p); break;
      default: break;
    }
    if (!pass) return false;
    if (last) return true;
    switch (t.Action) {
      case qel::taNormal: return Match(p + t.NumChars, k + 1);
      case qel::taAnyByte:
      case qel::taSet: return Match(p + 1, k + 1);
      case qel::taBol: return Match(1, k + 1);
      case qel::taOpti: return Match(p, k + 1) || (ItemAt(t, p) && Match(p + w, k + 1));
      case qel::taMult0:
      case qel::taMult1:
        for (int q = t.Action == qel::taMult0 ? p : p + w;; q += w) {
          if (Match(q, k + 1)) return true;
          if (!ItemAt(t, q)) return false;
        }
      default: return false;
    }
  }

  std::vector<qel::TGrepToken> FTok;
  const std::string* FText = nullptr;
  int FLen = 0;
};

// 62-token patterns that fail on the text: sets and letters; and the same with optional
// letters, which plain backtracking also handles in time proportional to the text.
std::string Pattern(int Kind) {
  std::string p;
  for (int i = 0; i < 31; ++i) {
    if (Kind == 0) p += "[a-m]" + std::string(1, static_cast<char>('a' + (i * 7) % 26));
    if (Kind == 1) p += std::string(1, static_cast<char>('a' + (i * 5) % 26)) + "[a-z]?";
  }
  return p;
}

void Report(benchmark::State& state, int64_t heapBefore) {
  state.counters["peak_heap_MB"] = static_cast<double>(gPeak.load() - heapBefore) / (1 << 20);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Text().size()));
}

void BM_TGrep(benchmark::State& state) {
  const std::string& text = Text();
  qel::TGrep g;
  g.SetRegExp(Pattern(static_cast<int>(state.range(0))));
  const int64_t before = gHeap.load();
  gPeak.store(before);
  for (auto _ : state) {
    int pos = 0;
    benchmark::DoNotOptimize(g.MatchString(text, pos));
  }
  Report(state, before);
}
BENCHMARK(BM_TGrep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainBacktracking(benchmark::State& state) {
  const std::string& text = Text();
  qel::TGrep g;
  g.SetRegExp(Pattern(static_cast<int>(state.range(0))));
  TPlainGrep plain(g);
  const int64_t before = gHeap.load();
  gPeak.store(before);
  for (auto _ : state) benchmark::DoNotOptimize(plain.Search(text));
  Report(state, before);
}
BENCHMARK(BM_PlainBacktracking)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Repetitions whose walks plain backtracking would repeat for every start (quadratic or worse
// there): TGrep only, to show the bound and what it keeps.
void BM_TGrep_Repetitions(benchmark::State& state) {
  const std::string& text = Text();
  qel::TGrep g;
  const std::string patterns[] = {"q.*z.*x[0-9]", "[a-y]*[0-9]", "(ab)*(ba)*(aab)*[0-9]"};
  g.SetRegExp(patterns[state.range(0)]);
  const int64_t before = gHeap.load();
  gPeak.store(before);
  for (auto _ : state) {
    int pos = 0;
    benchmark::DoNotOptimize(g.MatchString(text, pos));
  }
  Report(state, before);
}
BENCHMARK(BM_TGrep_Repetitions)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

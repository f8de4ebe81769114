// Connection tables beside RDKit, on the SD records Debian's rdkit-data ships (records of 1 to
// 63 atoms, the ones the readers take).
//
// Reading: ReadFromMDLMolStream against RDKit's MolBlockToMol without sanitising (a parse and
// the graph). Rings and attributes: CalcAttributes (the smallest set of smallest rings and the
// attribute bytes) against MolOps::findSSSR. Search: SearchSubStruc with bond types ignored and
// no trace, against SubstructMatch of SMARTS queries with any-bond and element atoms, for
// benzene, a carboxylic acid and the steroid core. Each iteration handles every record once;
// the tables and molecules are made outside the timed region. The search's slowest records are
// named in its label.
//
// Self-searches that are long for the plain walk: C60 and eleven atoms of up to nine neighbours
// (tests/chem/Qel_cstruct/search_structures.h), each searched in its copy with attributes computed
// and bond types ignored, against SubstructMatch of the structure as a query with element atoms
// and any-bond bonds.
//
// Symmetric searches whose walk backtracks long (tests/chem/Qel_cstruct/search_cases.h): a
// 30-rung ladder and a 6 x 8 grid in themselves, in every mode (attributes computed or not, bond
// types compared or not); eicosane with explicit hydrogens, renumbered, in the original (bond
// types ignored, no attributes); C60 with one double bond in all-single C60 and a K8 fragment with
// one triple bond in K8 (bond types compared; not found). Each beside SubstructMatch of the query
// as element atoms and any-bond or bond-order bonds.
//
// Real molecules: the fragment searches of tests/chem/Qel_cstruct/search_rdkit.inc and every SD
// record of the rdkit-data files the tests read in itself, bond types compared and not; each pair
// timed on its own (the best of three rounds of eight calls, qel and RDKit in turn), and the
// median over the pairs reported as counters.
//
// Dense ring systems: FindSSSR against MolOps::findSSSR on the molfile of 63 atoms each bonded to
// the five nearest on either side around a circle (the chemistry fuzz corpus's
// regress-rings-circulant-63), and on a chain atom bonded to 23 ring atoms of six neighbours.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=9
// --benchmark_report_aggregates_only=true, so the two alternate.
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/Substruct/SubstructMatch.h>
#include <RDGeneral/versions.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qel/chem/Qel_cstruct.h"
#include "qel/platform/rtl/streams.h"
#include "tests/chem/Qel_cstruct/rdkit_mols.h"
#include "tests/chem/Qel_cstruct/sd_records.h"
#include "tests/chem/Qel_cstruct/search_cases.h"
#include "tests/chem/Qel_cstruct/search_pairs.h"
#include "tests/chem/Qel_cstruct/search_structures.h"

namespace {

const char* const kSDFiles[] = {"/usr/share/RDKit/Data/NCI/first_200.props.sdf",
                                "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf",
                                "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf"};

// The molfile part of every record with 1..63 atoms.
const std::vector<std::string>& Records() {
  static const std::vector<std::string> records = [] {
    std::vector<std::string> out;
    for (const char* fn : kSDFiles) {
      std::ifstream f(fn);
      std::string line, rec;
      int n = 0;
      while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "$$$$") {
          const size_t end = rec.find("M  END");
          std::istringstream r(rec);
          std::string l;
          for (int i = 0; i < 4 && std::getline(r, l); ++i) {
          }
          const int atoms = l.size() >= 3 ? std::atoi(l.substr(0, 3).c_str()) : 0;
          if (end != std::string::npos && atoms >= 1 && atoms <= 63) out.push_back(rec.substr(0, end + 7));
          rec.clear();
          ++n;
          continue;
        }
        rec += line + "\n";
      }
    }
    return out;
  }();
  return records;
}

std::vector<std::unique_ptr<qel::TCTab>> QelTables() {
  std::vector<std::unique_ptr<qel::TCTab>> out;
  for (const std::string& r : Records()) {
    auto t = std::make_unique<qel::TCTab>();
    qel::TStringStream s(r);
    t->ReadFromMDLMolStream(&s);
    out.push_back(std::move(t));
  }
  return out;
}

std::vector<std::unique_ptr<RDKit::ROMol>> RdkitMols() {
  std::vector<std::unique_ptr<RDKit::ROMol>> out;
  for (const std::string& r : Records()) {
    std::unique_ptr<RDKit::RWMol> m(RDKit::MolBlockToMol(r, false, false));
    if (m) RDKit::MolOps::findSSSR(*m);
    out.emplace_back(m.release());
  }
  return out;
}

void BM_ReadQel(benchmark::State& state) {
  const auto& recs = Records();
  qel::TCTab t;
  for (auto _ : state)
    for (const std::string& r : recs) {
      qel::TStringStream s(r);
      benchmark::DoNotOptimize(t.ReadFromMDLMolStream(&s));
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(recs.size()));
}

void BM_ReadRDKit(benchmark::State& state) {
  const auto& recs = Records();
  for (auto _ : state)
    for (const std::string& r : recs) {
      std::unique_ptr<RDKit::RWMol> m(RDKit::MolBlockToMol(r, false, false));
      benchmark::DoNotOptimize(m.get());
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(recs.size()));
}

void BM_RingsQel(benchmark::State& state) {
  auto tabs = QelTables();
  for (auto _ : state)
    for (auto& t : tabs) benchmark::DoNotOptimize(t->CalcAttributes());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tabs.size()));
}

void BM_RingsRDKit(benchmark::State& state) {
  auto mols = RdkitMols();
  for (auto _ : state)
    for (auto& m : mols)
      if (m) {
        m->getRingInfo()->reset();  // else the cached rings come back
        std::vector<std::vector<int>> rings;
        benchmark::DoNotOptimize(RDKit::MolOps::findSSSR(*m, rings));
      }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mols.size()));
}

struct TQuery {
  const char* name;
  std::vector<int> atoms;
  std::vector<std::pair<int, int>> bonds;
  const char* smarts;
};

const TQuery kQueries[] = {
    {"benzene",
     {6, 6, 6, 6, 6, 6},
     {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}},
     "[#6]~1~[#6]~[#6]~[#6]~[#6]~[#6]~1"},
    {"carboxylic acid", {6, 8, 8}, {{1, 2}, {1, 3}}, "[#6](~[#8])~[#8]"},
    {"steroid core",
     std::vector<int>(17, 6),
     {{1, 2},  {2, 3},  {3, 4},   {4, 5},   {5, 10},  {10, 1}, {5, 6},   {6, 7},   {7, 8},   {8, 9},
      {9, 10}, {8, 14}, {14, 13}, {13, 12}, {12, 11}, {11, 9}, {13, 17}, {17, 16}, {16, 15}, {15, 14}},
     "[#6]~1~[#6]~[#6]~[#6]~2~[#6](~[#6]~1)~[#6]~[#6]~[#6]~1~[#6]~2~[#6]~[#6]~[#6]~2~[#6]~[#6]~[#6]~[#6]~1~2"},
};

void BM_SearchQel(benchmark::State& state) {
  const TQuery& q = kQueries[state.range(0)];
  qel::TCTab query;
  for (int z : q.atoms) {
    qel::CTElem e;
    e.AtNum = static_cast<uint8_t>(z);
    query.AddAtom(e);
  }
  for (auto [a, b] : q.bonds) query.MakeConnection(a, b, 1);
  auto tabs = QelTables();
  qel::AtFlagType marks{};
  int64_t hits = 0;
  // The slowest records, timed once before the run.
  std::vector<std::pair<double, size_t>> times;
  for (size_t i = 0; i < tabs.size(); ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    tabs[i]->SearchSubStruc(query, marks, false);
    times.push_back({std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count(), i});
  }
  std::sort(times.rbegin(), times.rend());
  std::string label = q.name;
  for (size_t k = 0; k < 3 && k < times.size(); ++k)
    label += " rec" + std::to_string(times[k].second) + "=" + std::to_string(static_cast<int>(times[k].first)) + "us";
  for (auto _ : state)
    for (auto& t : tabs) hits += t->SearchSubStruc(query, marks, false) ? 1 : 0;
  state.SetLabel(label);
  state.counters["hits/iter"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tabs.size()));
}

void BM_SearchRDKit(benchmark::State& state) {
  const TQuery& q = kQueries[state.range(0)];
  std::unique_ptr<RDKit::RWMol> query(RDKit::SmartsToMol(q.smarts));
  auto mols = RdkitMols();
  int64_t hits = 0;
  for (auto _ : state)
    for (auto& m : mols)
      if (m) {
        RDKit::MatchVectType match;
        hits += RDKit::SubstructMatch(*m, *query, match) ? 1 : 0;
      }
  state.SetLabel(q.name);
  state.counters["hits/iter"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mols.size()));
}

void SelfSearchTable(int64_t Which, qel::TCTab& t) {
  if (Which == 0)
    qeltest::BuildAsRead(t, std::vector<int>(60, 6), qeltest::C60Bonds());
  else
    qeltest::BuildAsRead(t, qeltest::Dense11Elements(), qeltest::Dense11Bonds());
  t.CalcAttributes();
}

void BM_SearchSelfQel(benchmark::State& state) {
  qel::TCTab target, query;
  SelfSearchTable(state.range(0), target);
  query.CopyFrom(target);
  qel::AtFlagType marks{};
  bool found = false;
  for (auto _ : state) benchmark::DoNotOptimize(found = target.SearchSubStruc(query, marks, false));
  state.SetLabel(state.range(0) == 0 ? "C60" : "dense 11 atoms");
  state.counters["found"] = found;
}

void BM_SearchSelfRDKit(benchmark::State& state) {
  qel::TCTab t;
  SelfSearchTable(state.range(0), t);
  const auto target = qeltest::RdkitTarget(t);
  const auto query = qeltest::RdkitQuery(t, false);
  bool found = false;
  for (auto _ : state) {
    RDKit::MatchVectType match;
    benchmark::DoNotOptimize(found = RDKit::SubstructMatch(*target, *query, match));
  }
  state.SetLabel(state.range(0) == 0 ? "C60" : "dense 11 atoms");
  state.counters["found"] = found;
}

struct TSearchCase {
  const char* query;
  const char* target;
  bool attributes, bonds;
};

const TSearchCase kSearchCases[] = {
    {"ladder-30", "ladder-30", false, false},     {"ladder-30", "ladder-30", false, true},
    {"ladder-30", "ladder-30", true, false},      {"ladder-30", "ladder-30", true, true},
    {"grid-6x8", "grid-6x8", false, false},       {"grid-6x8", "grid-6x8", false, true},
    {"grid-6x8", "grid-6x8", true, false},        {"grid-6x8", "grid-6x8", true, true},
    {"c20h42-query", "c20h42", false, false},     {"c60-one-double", "c60-single", false, true},
    {"c60-one-double", "c60-single", true, true}, {"k8-fragment-triple", "k8", false, true},
    {"k8-fragment-triple", "k8", true, true},
};

std::string SearchCaseLabel(const TSearchCase& c) {
  return std::string(c.query) + " in " + c.target + (c.attributes ? ", attributes" : "") +
         (c.bonds ? ", bond types" : "");
}

void SearchCaseTables(const TSearchCase& c, qel::TCTab& query, qel::TCTab& target) {
  if (!qeltest::ReadSearchCase(c.query, query) || !qeltest::ReadSearchCase(c.target, target))
    std::fprintf(stderr, "cannot read %s or %s\n", c.query, c.target);
  if (c.attributes) {
    query.CalcAttributes();
    target.CalcAttributes();
  }
}

void BM_SearchCaseQel(benchmark::State& state) {
  const TSearchCase& c = kSearchCases[state.range(0)];
  qel::TCTab query, target;
  SearchCaseTables(c, query, target);
  qel::AtFlagType marks{};
  bool found = false;
  for (auto _ : state) benchmark::DoNotOptimize(found = target.SearchSubStruc(query, marks, c.bonds));
  state.SetLabel(SearchCaseLabel(c));
  state.counters["found"] = found;
}

void BM_SearchCaseRDKit(benchmark::State& state) {
  const TSearchCase& c = kSearchCases[state.range(0)];
  qel::TCTab query, target;
  SearchCaseTables(c, query, target);
  const auto tm = qeltest::RdkitTarget(target);
  const auto qm = qeltest::RdkitQuery(query, c.bonds);
  bool found = false;
  for (auto _ : state) {
    RDKit::MatchVectType match;
    benchmark::DoNotOptimize(found = RDKit::SubstructMatch(*tm, *qm, match));
  }
  state.SetLabel(SearchCaseLabel(c) + ", RDKit " + RDKit::rdkitVersion);
  state.counters["found"] = found;
}

const qeltest::SearchPair kRecordedPairs[] = {
#include "tests/chem/Qel_cstruct/search_rdkit.inc"
};

// Real molecules: per pair the best of three rounds of eight calls, qel and RDKit in turn; the
// medians over the pairs.
void BM_SearchPairsMedian(benchmark::State& state) {
  qeltest::TableList tables;
  for (const std::string& fn : qeltest::RDKitSDFiles())
    qeltest::ReadSDRecords(fn, std::filesystem::path(fn).filename().string(), tables);
  struct TPair {
    qel::TCTab* target;
    std::unique_ptr<qel::TCTab> query;
    bool bonds;
    std::unique_ptr<RDKit::RWMol> tm, qm;
  };
  std::vector<TPair> pairs;
  for (const qeltest::SearchPair& p : kRecordedPairs) {
    const auto s = tables.find({p.Source, p.Record}), t = tables.find({p.Target, p.TargetRecord});
    if (s == tables.end() || t == tables.end()) continue;
    auto q = std::make_unique<qel::TCTab>();
    qeltest::CutFragment(*s->second, p.Start, p.Size, *q);
    pairs.push_back({t->second.get(), std::move(q), p.Bonds, nullptr, nullptr});
  }
  for (const auto& [key, t] : tables)
    for (bool bonds : {false, true}) {
      auto q = std::make_unique<qel::TCTab>();
      q->CopyFrom(*t);
      pairs.push_back({t.get(), std::move(q), bonds, nullptr, nullptr});
    }
  for (TPair& p : pairs) {
    p.tm = qeltest::RdkitTarget(*p.target);
    p.qm = qeltest::RdkitQuery(*p.query, p.bonds);
  }
  constexpr int kCalls = 8;
  std::vector<std::array<double, 2>> best(pairs.size(), {1e300, 1e300});
  qel::AtFlagType marks{};
  int64_t found = 0;
  for (auto _ : state)
    for (int round = 0; round < 3; ++round)
      for (size_t i = 0; i < pairs.size(); ++i) {
        TPair& p = pairs[i];
        qel::TCTab& target = *p.target;
        auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < kCalls; ++k) found += target.SearchSubStruc(*p.query, marks, p.bonds) ? 1 : 0;
        auto t1 = std::chrono::steady_clock::now();
        best[i][0] = std::min(best[i][0], std::chrono::duration<double, std::micro>(t1 - t0).count() / kCalls);
        t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < kCalls; ++k) {
          RDKit::MatchVectType match;
          found += RDKit::SubstructMatch(*p.tm, *p.qm, match) ? 1 : 0;
        }
        t1 = std::chrono::steady_clock::now();
        best[i][1] = std::min(best[i][1], std::chrono::duration<double, std::micro>(t1 - t0).count() / kCalls);
      }
  benchmark::DoNotOptimize(found);
  for (int side = 0; side < 2; ++side) {
    std::vector<double> v;
    for (const auto& b : best) v.push_back(b[static_cast<size_t>(side)]);
    std::sort(v.begin(), v.end());
    const char* name = side == 0 ? "qel" : "rdkit";
    state.counters[std::string(name) + "_median_us"] = v[v.size() / 2];
    state.counters[std::string(name) + "_p99_us"] = v[v.size() * 99 / 100];
    state.counters[std::string(name) + "_max_us"] = v.back();
  }
  state.counters["pairs"] = static_cast<double>(pairs.size());
  state.SetLabel(std::string("RDKit ") + RDKit::rdkitVersion);
}

// A molfile of n carbons around a circle, atom i bonded to i+1 .. i+reach (mod n), after Lead
// chain atoms bonded to the first ring atom.
std::string CirculantMolfile(int n, int reach, int Lead) {
  char buf[128];
  std::string s = "circulant\n  bench\n\n";
  const int atoms = n + Lead;
  std::snprintf(buf, sizeof buf, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", atoms, n * reach + Lead);
  s += buf;
  for (int i = 0; i < atoms; ++i) {
    const double a = 2 * M_PI * i / atoms;
    std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f C   0  0  0  0  0  0  0  0  0  0  0  0\n", 5 * std::cos(a),
                  5 * std::sin(a), 0.0);
    s += buf;
  }
  for (int i = 1; i <= Lead; ++i) {
    std::snprintf(buf, sizeof buf, "%3d%3d%3d  0\n", i, Lead + 1, 1);
    s += buf;
  }
  for (int i = 0; i < n; ++i)
    for (int d = 1; d <= reach; ++d) {
      std::snprintf(buf, sizeof buf, "%3d%3d%3d  0\n", Lead + 1 + i, Lead + 1 + (i + d) % n, 1);
      s += buf;
    }
  return s + "M  END\n";
}

const std::string& DenseMolfile(int64_t Which) {
  static const std::string circulant = CirculantMolfile(63, 5, 0), chain = CirculantMolfile(23, 3, 1);
  return Which == 0 ? circulant : chain;
}

void BM_DenseRingsQel(benchmark::State& state) {
  qel::TCTab t;
  qel::TStringStream s(DenseMolfile(state.range(0)));
  t.ReadFromMDLMolStream(&s);
  qel::RingListType rings;
  for (auto _ : state) benchmark::DoNotOptimize(t.FindSSSR(rings));
  state.counters["rings"] = rings.NrOfRings;
}

void BM_DenseRingsRDKit(benchmark::State& state) {
  std::unique_ptr<RDKit::RWMol> m(RDKit::MolBlockToMol(DenseMolfile(state.range(0)), false, false));
  std::vector<std::vector<int>> rings;
  for (auto _ : state) {
    m->getRingInfo()->reset();
    rings.clear();
    benchmark::DoNotOptimize(RDKit::MolOps::findSSSR(*m, rings));
  }
  state.counters["rings"] = static_cast<double>(rings.size());
  state.SetLabel(std::string("RDKit ") + RDKit::rdkitVersion);
}

BENCHMARK(BM_DenseRingsQel)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DenseRingsRDKit)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadQel);
BENCHMARK(BM_ReadRDKit);
BENCHMARK(BM_RingsQel);
BENCHMARK(BM_RingsRDKit);
BENCHMARK(BM_SearchQel)->DenseRange(0, 2);
BENCHMARK(BM_SearchRDKit)->DenseRange(0, 2);
BENCHMARK(BM_SearchSelfQel)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchSelfRDKit)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchCaseQel)
    ->DenseRange(0, static_cast<int>(std::size(kSearchCases)) - 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchCaseRDKit)
    ->DenseRange(0, static_cast<int>(std::size(kSearchCases)) - 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchPairsMedian)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

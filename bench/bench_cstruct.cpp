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
// Dense ring systems: FindSSSR against MolOps::findSSSR on the molfile of 63 atoms each bonded to
// the five nearest on either side around a circle (the chemistry fuzz corpus's
// regress-rings-circulant-63), and on a chain atom bonded to 23 ring atoms of six neighbours.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=9
// --benchmark_report_aggregates_only=true, so the two alternate.
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/QueryAtom.h>
#include <GraphMol/QueryBond.h>
#include <GraphMol/QueryOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/Substruct/SubstructMatch.h>
#include <RDGeneral/versions.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qel/chem/Qel_cstruct.h"
#include "qel/platform/rtl/streams.h"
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
  RDKit::RWMol target, query;
  for (int i = 1; i <= t.NAtoms(); ++i) {
    target.addAtom(new RDKit::Atom(t.GetAtNum(i)), true, true);
    auto* a = new RDKit::QueryAtom();
    a->setQuery(RDKit::makeAtomNumQuery(t.GetAtNum(i)));
    query.addAtom(a, true, true);
  }
  for (int i = 1; i <= t.NAtoms(); ++i)
    for (int k = 1; k <= qel::kMaxCTabBonds; ++k) {
      const int n = t.GetConnTo(i, k);
      if (n <= i) continue;
      target.addBond(i - 1, n - 1, RDKit::Bond::SINGLE);
      auto* b = new RDKit::QueryBond();
      b->setBeginAtomIdx(static_cast<unsigned>(i - 1));
      b->setEndAtomIdx(static_cast<unsigned>(n - 1));
      b->setQuery(RDKit::makeBondNullQuery());
      query.addBond(b, true);
    }
  bool found = false;
  for (auto _ : state) {
    RDKit::MatchVectType match;
    benchmark::DoNotOptimize(found = RDKit::SubstructMatch(target, query, match));
  }
  state.SetLabel(state.range(0) == 0 ? "C60" : "dense 11 atoms");
  state.counters["found"] = found;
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

}  // namespace

BENCHMARK_MAIN();

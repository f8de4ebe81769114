// The substructure search on real structures: every record of the SD files rdkit-data ships and
// of the chemistry fuzz corpus found in itself, and fragments of the SD records searched in other
// records against RDKit (tools/gen_search_rdkit.cpp), with and without a trace file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "qel/chem/Qel_cstruct.h"
#include "tests/chem/Qel_cstruct/sd_records.h"
#include "tests/chem/Qel_cstruct/search_pairs.h"
#include "tests/support/ci.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

const qeltest::SearchPair kPairs[] = {
#include "tests/chem/Qel_cstruct/search_rdkit.inc"
};

uint64_t Marked(const AtFlagType& m) {
  uint64_t bits = 0;
  for (size_t i = 0; i < m.size(); ++i)
    if (m[i] != 0) bits |= uint64_t{1} << i;
  return bits;
}

// The query atoms the search starts from and reaches: the first atom that is not carbon (the
// last atom at the latest; atom 1 when all are carbon) and the atoms its bonds lead to. Empty
// when some bond is listed on one side only (the walk may then reach fewer).
uint64_t RootComponent(const TCTab& q) {
  const int n = q.NAtoms();
  int start = 1;
  while (start < n && q.GetAtNum(start) == 6) ++start;
  if (q.GetAtNum(start) == 6) start = 1;
  for (int a = 1; a <= n; ++a)
    for (int k = 1; k <= kMaxCTabBonds; ++k) {
      const int b = q.GetConnTo(a, k);
      if (b != 0 && (b > n || q.CheckConnect(b, a) == 0)) return 0;
    }
  uint64_t seen = uint64_t{1} << (start - 1);
  std::vector<int> todo{start};
  while (!todo.empty()) {
    const int a = todo.back();
    todo.pop_back();
    for (int k = 1; k <= kMaxCTabBonds; ++k) {
      const int b = q.GetConnTo(a, k);
      if (b == 0 || ((seen >> (b - 1)) & 1)) continue;
      seen |= uint64_t{1} << (b - 1);
      todo.push_back(b);
    }
  }
  return seen;
}

// Each table in a copy of itself, with and without attributes and bond types: found, and the
// marks are as many atoms as the query's reached part has (those very atoms when the identity
// is the match).
void EachFoundInItself(const qeltest::TableList& Tables) {
  for (const auto& [key, t] : Tables) {
    SCOPED_TRACE(testing::Message() << key.first << " record " << key.second);
    for (bool attributes : {false, true})
      for (bool bonds : {false, true}) {
        TCTab target, query;
        target.CopyFrom(*t);
        query.CopyFrom(*t);
        if (attributes) {
          target.CalcAttributes();
          query.CalcAttributes();
        }
        AtFlagType m{};
        ASSERT_TRUE(target.SearchSubStruc(query, m, bonds)) << "attributes " << attributes << ", bonds " << bonds;
        const uint64_t reached = RootComponent(query);
        if (reached != 0) {
          EXPECT_EQ(__builtin_popcountll(Marked(m)), __builtin_popcountll(reached));
        }
      }
  }
}

TEST(CTabSearchRecords, EverySDRecordFoundInItself) {
  const std::vector<std::string> files = qeltest::RDKitSDFiles();
  if (!qeltest::HaveFiles(files, "rdkit-data")) return;
  qeltest::TableList tables;
  for (const std::string& fn : files) qeltest::ReadSDRecords(fn, std::filesystem::path(fn).filename().string(), tables);
  ASSERT_GT(tables.size(), 900u);
  EachFoundInItself(tables);
}

// The corpus holds a 63-atom ring system of ten neighbours per atom and a chain atom beside a
// dense one: the walk has billions of steps there, found without a trace in a few.
TEST(CTabSearchRecords, EveryCorpusRecordFoundInItself) {
  ASSERT_TRUE(std::filesystem::is_directory(qeltest::ChemCorpus())) << qeltest::ChemCorpus();
  qeltest::TableList tables;
  for (const auto& e : std::filesystem::directory_iterator(qeltest::ChemCorpus()))
    qeltest::ReadCorpusFile(e.path(), tables);
  ASSERT_FALSE(tables.empty());
  EachFoundInItself(tables);
}

// Without a trace the search skips what would end the same way; with one it walks every step.
// Both give RDKit's answer and the same marks, the atoms of one of RDKit's matches. The pairs
// include matches that need an earlier branch's other match, and resumed branches that fail.
TEST(CTabSearchRecords, FragmentsAsRDKitFindsThem) {
  const std::vector<std::string> files = qeltest::RDKitSDFiles();
  if (!qeltest::HaveFiles(files, "rdkit-data")) return;
  qeltest::TableList tables;
  for (const std::string& fn : files) qeltest::ReadSDRecords(fn, std::filesystem::path(fn).filename().string(), tables);
  qeltest::TempDir dir;
  const std::string trace = dir.File("substrct.txt");
  int found = 0;
  for (const qeltest::SearchPair& p : kPairs) {
    SCOPED_TRACE(testing::Message() << p.Source << " " << p.Record << " from " << p.Start << ", " << p.Size
                                    << " atoms, in " << p.Target << " " << p.TargetRecord << ", bonds " << p.Bonds);
    const auto s = tables.find({p.Source, p.Record}), t = tables.find({p.Target, p.TargetRecord});
    ASSERT_TRUE(s != tables.end() && t != tables.end());
    TCTab query;
    qeltest::CutFragment(*s->second, p.Start, p.Size, query);
    AtFlagType m{};
    EXPECT_EQ(t->second->SearchSubStruc(query, m, p.Bonds), p.Found);
    EXPECT_EQ(Marked(m), p.Marks);
    std::filesystem::remove(trace);
    t->second->SetSearchTraceFile(trace);
    AtFlagType mt{};
    EXPECT_EQ(t->second->SearchSubStruc(query, mt, p.Bonds), p.Found) << "with a trace";
    EXPECT_EQ(Marked(mt), p.Marks) << "with a trace";
    t->second->SetSearchTraceFile("");
    found += p.Found;
  }
  EXPECT_GT(found, 1000);
}

}  // namespace
}  // namespace qel

/*
 * Scans a small tree holding a directory named like a text file, a hidden file, a link to a file
 * and a link to a directory. ScanFilesToStrList is checked for the exact order of its list and
 * feedback calls, CountFiles for its totals on the same tree. The feedback goes to a plain
 * function, so visits collect in a global list that is cleared before each scan.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "qel/base/Qel_filesys.h"
#include "qel/platform/rtl/stringlist.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

std::vector<std::pair<std::string, int>> gVisits;
void Visit(const std::string& Dir, int Count) { gVisits.emplace_back(Dir, Count); }

std::vector<std::string> Items(const TStringList& L) {
  std::vector<std::string> v;
  for (int i = 0; i < L.Count(); ++i) v.push_back(L.Strings(i));
  return v;
}

TEST(Scans, ListAndCount) {
  qeltest::TempDir tmp;
  const fs::path r = tmp.Path() / "r";
  fs::create_directories(r / "sub" / "x.txt");  // a directory whose name matches
  fs::create_directories(r / "zz");
  fs::create_directories(tmp.Path() / "outside");
  for (const char* f : {"b.txt", "a.txt", "c.dat", ".h.txt", "sub/d.txt", "zz/e.txt", "zz/f.dat"})
    qeltest::WriteBytes((r / f).string(), "x");
  qeltest::WriteBytes((tmp.Path() / "outside" / "o.txt").string(), "x");
  // The linked directory holds a matching o.txt; it must not turn up, as the scan does not follow
  // directory links.
  fs::create_directory_symlink(tmp.Path() / "outside", r / "link");
  fs::create_symlink(r / "a.txt", r / "l.txt");
  const std::string R = r.string() + "/";

  TStringList list;
  // Shows that the scan appends to the list instead of clearing it.
  list.Add("kept");
  gVisits.clear();
  ScanFilesToStrList(R + "*.txt", false, &list, Visit);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"kept", R + ".h.txt", R + "a.txt", R + "b.txt", R + "l.txt"}));
  EXPECT_EQ(gVisits, (std::vector<std::pair<std::string, int>>{{R, 0}}));

  list.Clear();
  gVisits.clear();
  ScanFilesToStrList(R + "*.txt", true, &list, Visit);
  EXPECT_EQ(Items(list), (std::vector<std::string>{R + ".h.txt", R + "a.txt", R + "b.txt", R + "l.txt", R + "sub/d.txt",
                                                   R + "zz/e.txt"}));
  // The number is the count found before entering the directory: 4 at sub/, then 5 after
  // sub/d.txt.
  EXPECT_EQ(gVisits,
            (std::vector<std::pair<std::string, int>>{{R, 0}, {R + "sub/", 4}, {R + "sub/x.txt/", 5}, {R + "zz/", 5}}));
  EXPECT_EQ(CountFiles(R + "*.txt", true, nullptr), 6);
  EXPECT_EQ(CountFiles(R + "*", true, nullptr), 8);
  EXPECT_EQ(CountFiles(R + "*.dat", false, nullptr), 1);
  EXPECT_EQ(CountFiles(tmp.File("missing/*"), true, nullptr), 0);
  // Without a list nothing happens, not even the feedback.
  gVisits.clear();
  ScanFilesToStrList(R + "*", true, nullptr, Visit);
  EXPECT_TRUE(gVisits.empty());
}

}  // namespace
}  // namespace qel

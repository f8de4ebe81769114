/*
 * Tests writing the pairs of a TCurveFit to an ASC text file and reading them back. Most tests
 * work on a file in a temporary directory, either exported by one fitter or written byte by byte,
 * and then import it. ExpectSameFitter compares two fitters through their public values and, by
 * way of Peek, their internal sums. A successful import replaces the former pairs, whereas a
 * refused one returns a negative code or raises and leaves the fitter unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_math2/internal/curvefit_peek.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using namespace std::string_literals;
using Peek = math2_internal::TCurveFitPeek;
using qeltest::ReadBytes;
using qeltest::WriteBytes;

// Claims two rows and has a line of column names, so a test must append exactly two lines of
// pairs.
const std::string kHeader2 =
    "test\r\n2\t;nr. of columns\r\n2\t;nr. of rows\r\nFALSE TRUE FALSE\t;row attributes, column names, row "
    "names\r\nx   y\r\n";

// Pairs, sums and extremes of two fitters agree exactly.
void ExpectSameFitter(const TCurveFit& a, const TCurveFit& b) {
  // A differing count ends the helper here, before the loop asks for pairs that one fitter lacks.
  ASSERT_EQ(a.NumData(), b.NumData());
  for (int i = 1; i <= a.NumData(); ++i) {
    EXPECT_EQ(a.DataX(i), b.DataX(i)) << i;
    EXPECT_EQ(a.DataY(i), b.DataY(i)) << i;
  }
  EXPECT_EQ(Peek::Sums(a), Peek::Sums(b));
  EXPECT_EQ(a.MinX(), b.MinX());
  EXPECT_EQ(a.MaxY(), b.MaxY());
  EXPECT_EQ(Peek::ErrIndic(a), Peek::ErrIndic(b));
  EXPECT_EQ(a.StdDevX(), b.StdDevX());
}

TEST(CurveFitAsc, ExportWritesTheExactLines) {
  qeltest::TempDir dir;
  const std::string name = dir.File("pairs.asc");
  TCurveFit f;
  f.EnterStatValue(1, 2.5);
  f.EnterStatValue(3, -4);
  EXPECT_EQ(f.ExportAsASC(name, "", 2), "");
  // An empty comment is replaced by a default one naming the file, and the last argument, 2, sets
  // the decimals.
  EXPECT_EQ(ReadBytes(name), "Exported by QEL TCurveFit component: " + name +
                                 "\r\n2\t;nr. of columns\r\n2\t;nr. of rows\r\nFALSE TRUE FALSE\t;row attributes, "
                                 "column names, row names\r\nx   y\r\n1.00\t2.50\r\n3.00\t-4.00\r\n");
  // Line ends in the comment become blanks, so the comment stays one line.
  EXPECT_EQ(f.ExportAsASC(name, "two\nlines\r\nhere", 0), "");
  // A lone line feed gives one blank, but CR LF gives two. The 17 characters compared are the 15
  // of the comment and its line end.
  EXPECT_EQ(ReadBytes(name).substr(0, 17), "two lines  here\r\n");
  // No pairs: the header alone, with 0 rows.
  TCurveFit empty;
  EXPECT_EQ(empty.ExportAsASC(name, "c", 3), "");
  EXPECT_EQ(ReadBytes(name),
            "c\r\n2\t;nr. of columns\r\n0\t;nr. of rows\r\nFALSE TRUE FALSE\t;row attributes, column names, "
            "row names\r\nx   y\r\n");
}

TEST(CurveFitAsc, ExportReportsAFileItCannotCreate) {
  qeltest::TempDir dir;
  // The directory "missing" is never made, so the file cannot be created.
  const std::string name = dir.File("missing/pairs.asc");
  TCurveFit f;
  f.EnterStatValue(1, 2);
  EXPECT_NE(f.ExportAsASC(name, "", 2), "");
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(CurveFitAsc, RoundTripRestoresPairsAndSums) {
  qeltest::TempDir dir;
  const std::string name = dir.File("pairs.asc");
  TCurveFit f;
  const std::vector<std::pair<double, double>> pairs = {{0.1, -2.75}, {3.5, 0.0}, {-1.25, 8.0}, {1e5, 1e-3}};
  for (auto [x, y] : pairs) f.EnterStatValue(x, y);
  // 17 decimals are enough for these values, 0.1 among them, to read back as the same double; with
  // 2, the 1e-3 would be lost.
  ASSERT_EQ(f.ExportAsASC(name, "", 17), "");
  TCurveFit g;
  ASSERT_EQ(g.ImportASC(name), 0);
  ExpectSameFitter(f, g);
  double p = 0;
  EXPECT_EQ(g.KendallsTau(p), f.KendallsTau(p));
}

TEST(CurveFitAsc, ImportReplacesThePairs) {
  qeltest::TempDir dir;
  const std::string name = dir.File("pairs.asc");
  // One row is separated by a tab, the other by a blank; both must be read.
  WriteBytes(name, kHeader2 + "1.5\t2\r\n-3 4.25\r\n");
  TCurveFit fresh;
  ASSERT_EQ(fresh.ImportASC(name), 0);
  EXPECT_EQ(fresh.NumData(), 2);
  EXPECT_EQ(fresh.DataY(2), 4.25);

  // A fitter with pairs and a model: afterwards it holds the file's pairs alone.
  TCurveFit f;
  // The old x values run from -10 to -6, so a minimum carried over from them would show up in the
  // MinX check, which expects -3.
  for (int i = 0; i < 5; ++i) f.EnterStatValue(i - 10.0, 0.0);
  ASSERT_EQ(f.CalcRegModel(rmLinear, 0), 0);
  ASSERT_EQ(f.ImportASC(name), 0);
  ExpectSameFitter(f, fresh);
  EXPECT_EQ(Peek::RegModel(f), rmNone);
  // The file has two pairs; asking for a third gives 0 and not the old value -8.
  EXPECT_EQ(f.DataX(3), 0.0);
  EXPECT_EQ(f.MinX(), -3.0);
}

TEST(CurveFitAsc, NamesAndRowFieldsAreSkipped) {
  qeltest::TempDir dir;
  const std::string name = dir.File("named.asc");
  // With the three flags TRUE, a row holds an attribute, a name, x and y. The quoted names contain
  // a blank and an escaped quote, which must not split a field.
  WriteBytes(name,
             "c\n2\n3\nTRUE TRUE TRUE\n\"first col\"  \"with \\\" quote\"\n"
             "7 r1 1 2\n8 \"row two\" 3 4\n9 r3\t5\t6\n");
  TCurveFit f;
  ASSERT_EQ(f.ImportASC(name), 0);
  ASSERT_EQ(f.NumData(), 3);
  EXPECT_EQ(f.DataX(2), 3.0);
  EXPECT_EQ(f.DataY(3), 6.0);
}

TEST(CurveFitAsc, RefusalsLeaveTheFitterAsItWas) {
  const struct {
    // A std::string and not a char pointer, since the last case contains a zero byte that must
    // reach the file.
    std::string text;
    int code;
  } cases[] = {
      {"", -1},
      {"c\nx\n2\nFALSE TRUE FALSE\n", -1},
      {"c\n2\n0\nFALSE TRUE FALSE\n", -2},
      {"c\n2\n2\nFALSE MAYBE FALSE\n", -3},
      {"c\n2\n2\nFALSE FALSE FALSE TRUE\n1 2\n3 4\n", -7},
      {"c\n2\n3\nFALSE FALSE FALSE\n1 2\n3 4\nabc 5\n", -6},
      {"c\n2\n3\nFALSE FALSE FALSE\n1 2\n3 4\n5 abc\n", -6},
      // Fewer rows than the header claims: the missing values are no zeros.
      {"c\n2\n5\nFALSE FALSE FALSE\n1 2\n3 4\n", -6},
      {"c\n2\n2147483647\nFALSE FALSE FALSE\n1 2\n3 4\n", -6},
      {"c\n2\n2\nFALSE FALSE FALSE\n1 2\n3\n", -6},
      {"c\n2\n2\nTRUE FALSE FALSE\n1 1 2\nattr 3 4\n", -5},
      {"c\n2\n2\nTRUE FALSE FALSE\n1 1 2\n", -5},
      {"c\n2\n2\nFALSE TRUE FALSE\nx", -6},
      {"c\n2\n2\nFALSE FALSE FALSE\n1 \0 2\n"s, -6},
  };
  qeltest::TempDir dir;
  const std::string name = dir.File("bad.asc");
  for (const auto& c : cases) {
    // Both fitters get the same pairs, but only f imports; before shows what a refusal has to
    // preserve.
    TCurveFit f, before;
    for (TCurveFit* g : {&f, &before}) {
      g->EnterStatValue(10, 20);
      g->EnterStatValue(30, 40);
    }
    WriteBytes(name, c.text);
    EXPECT_EQ(f.ImportASC(name), c.code) << c.text;
    ExpectSameFitter(f, before);
  }
}

TEST(CurveFitAsc, ColumnCountOtherThanTwoRaises) {
  qeltest::TempDir dir;
  const std::string name = dir.File("three.asc");
  WriteBytes(name, "c\n3\n1\nFALSE FALSE FALSE\n1 2 3\n");
  TCurveFit f;
  try {
    f.ImportASC(name);
    ADD_FAILURE() << "no exception";
  } catch (const EQELMath2Error& e) {
    EXPECT_EQ(e.Message(), "TCurveFit.ImportASC: number of columns must be 2 (is actually 3).");
  }
  // The exception must come before any pair is stored.
  EXPECT_EQ(f.NumData(), 0);
  EXPECT_THROW(f.ImportASC(dir.File("none.asc")), EInOutError);
}

TEST(CurveFitAsc, EveryTruncationAndGarblingIsReadSafely) {
  qeltest::TempDir dir;
  const std::string name = dir.File("cut.asc");
  TCurveFit src;
  for (int i = 0; i < 6; ++i) src.EnterStatValue(i * 1.25 - 3, 7.5 - i * i);
  ASSERT_EQ(src.ExportAsASC(name, "", 3), "");
  const std::string whole = ReadBytes(name);
  // The fixed seed makes the garbled files the same in each run.
  std::mt19937 gen(7);
  // Every truncation, then the whole file with a few random bytes replaced.
  for (size_t run = 0; run <= whole.size() + 40; ++run) {
    {
      // Runs up to whole.size() take a prefix of that length, from the empty file to the complete
      // one; the 40 runs after that start from the whole text.
      std::string text = whole.substr(0, std::min(run, whole.size()));
      if (run > whole.size())
        for (int k = 0; k < 3; ++k) text[gen() % text.size()] = static_cast<char>(gen() % 256);
      WriteBytes(name, text);
      TCurveFit f;
      // This one pair lets the checks below tell a refused import from a completed one.
      f.EnterStatValue(1, 1);
      int code = 0;
      try {
        code = f.ImportASC(name);
      } catch (const EQELMath2Error&) {
        code = -100;  // a garbled column count
      }
      EXPECT_TRUE(code <= 0 && code >= -7) << code;
      if (code != 0) {
        EXPECT_EQ(f.NumData(), 1);
        EXPECT_EQ(f.DataX(1), 1.0);
      } else {
        // A cut within the last number can still leave a readable file, so success is allowed but
        // must bring at least one pair.
        EXPECT_GE(f.NumData(), 1);
      }
    }
  }
}

}  // namespace
}  // namespace qel

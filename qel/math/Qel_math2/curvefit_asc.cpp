// TCurveFit: the pairs as an ASC table file of the two columns x and y.

#include <algorithm>
#include <string>
#include <vector>

#include "qel/base/Qel_filesys/ascheader.h"
#include "qel/base/Qel_stringl/format.h"
#include "qel/math/Qel_math2/curvefit.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/internal/ascnames.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

namespace {

// The next number of the file; false when it is missing (the file ends) or is no number.
bool CurveFitReadNumber(TextFile& f, double& Value) {
  if (f.SeekEof()) return false;
  try {
    f.Read(Value);
  } catch (const EInOutError&) {
    return false;
  }
  return true;
}

}  // namespace

std::string TCurveFit::ExportAsASC(const std::string& FName, const std::string& Comment, int Precision) const {
  TextFile f(FName);
  try {
    f.Rewrite();
  } catch (const Exception& e) {
    return e.Message();
  }
  std::string comment = Comment;
  // A CR would end the line for every reader as well as a LF does.
  std::replace(comment.begin(), comment.end(), '\n', ' ');
  std::replace(comment.begin(), comment.end(), '\r', ' ');
  if (Comment.empty()) comment = "Exported by QEL TCurveFit component: " + FName;
  f.WriteLn(comment);
  f.WriteLn("2\t;nr. of columns");
  f.Write(FNumData);
  f.WriteLn("\t;nr. of rows");
  f.WriteLn("FALSE TRUE FALSE\t;row attributes, column names, row names");
  f.WriteLn("x   y");
  for (int i = 1; i <= FNumData; ++i)
    f.WriteLn(strff(FData->GetVal(1, i), 1, Precision) + "\t" + strff(FData->GetVal(2, i), 1, Precision));
  f.CloseFile();
  return {};
}

int TCurveFit::ImportASC(const std::string& FName) {
  std::string comment;
  int cols = 0, rows = 0;
  bool rowAttribs = false, colNames = false, rowNames = false, fourth = false;
  int r = ReadHeaderOfASC(FName, comment, cols, rows, rowAttribs, colNames, rowNames, fourth);
  if (r == 0 && fourth) r = -7;
  // The rows go to a list first, so a file that fails in its rows leaves the fitter as it was;
  // the list grows only with what the file holds, whatever row count its header claims.
  std::vector<double> xs, ys;
  if (r == 0) {
    if (cols != 2)
      throw EQELMath2Error("TCurveFit.ImportASC: number of columns must be 2 (is actually " + std::to_string(cols) +
                           ").");
    TextFile f(FName);
    f.Reset();
    for (int k = 0; k < 4; ++k) f.ReadLn();
    auto skipName = [&] {
      FVNState = vsStart;
      FVNName.clear();
      while (!f.Eof()) {
        char c = 0;
        f.Read(c);
        if (numorix_internal::ParseAscName(c, '"', FVNName, FVNState)) return;
      }
    };
    if (colNames)
      for (int c = 0; c < cols; ++c) skipName();
    for (int row = 1; row <= rows && r == 0; ++row) {
      double v = 0.0;
      if (rowAttribs && !CurveFitReadNumber(f, v)) r = -5;
      if (r == 0 && rowNames) skipName();
      for (int c = 1; c <= cols && r == 0; ++c) {
        if (!CurveFitReadNumber(f, v))
          r = -6;
        else
          (c == 1 ? xs : ys).push_back(v);
      }
    }
    f.CloseFile();
  }
  if (r == 0) {
    // The file's pairs replace the fitter's: sums, extremes, indicator and model start anew.
    Init();
    const int n = static_cast<int>(xs.size());
    if (n > FData->NrOfRows()) FData->Resize(2, n);
    for (int i = 1; i <= n; ++i) {
      const double x = xs[static_cast<size_t>(i - 1)], y = ys[static_cast<size_t>(i - 1)];
      AdjustSums(x, y);
      FData->SetVal(1, i, x);
      FData->SetVal(2, i, y);
      FNumData = i;
    }
  }
  FSplineValid = FPenSplineValid = FKendallValid = false;
  return r;
}

}  // namespace qel

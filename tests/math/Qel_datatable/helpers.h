// Shared by the data table tests: filling a table and reading it back.
#pragma once

#include <string>
#include <vector>

#include "qel/math/Qel_datatable.h"

namespace qeltest {

// Size nc x nr with cell (c, r) = 10 c + r, set before any handler is attached.
inline void Grid(qel::TDataTable& t, int nc, int nr) {
  t.Resize(nc, nr);
  for (int c = 1; c <= nc; ++c)
    for (int r = 1; r <= nr; ++r) t.SetElem(c, r, 10 * c + r);
}

// The stored values column by column.
inline std::vector<double> ValuesOf(const qel::TDataTable& t) {
  std::vector<double> v;
  for (int c = 1; c <= t.NrOfColumns(); ++c)
    for (int r = 1; r <= t.NrOfRows(); ++r) v.push_back(t.NumericData->GetVal(c, r));
  return v;
}

// The state bytes column by column.
inline std::vector<int> StatesOf(const qel::TDataTable& t) {
  std::vector<int> v;
  for (int c = 1; c <= t.NrOfColumns(); ++c)
    for (int r = 1; r <= t.NrOfRows(); ++r) v.push_back(t.GetCellState(c, r));
  return v;
}

inline std::vector<std::string> ColNamesOf(const qel::TDataTable& t) {
  std::vector<std::string> v;
  for (int c = 1; c <= t.NrOfColumns(); ++c) v.push_back(t.GetColName(c));
  return v;
}

inline std::vector<std::string> RowNamesOf(const qel::TDataTable& t) {
  std::vector<std::string> v;
  for (int r = 1; r <= t.NrOfRows(); ++r) v.push_back(t.GetRowName(r));
  return v;
}

inline std::vector<int> RowAttribsOf(const qel::TDataTable& t) {
  std::vector<int> v;
  for (int r = 1; r <= t.NrOfRows(); ++r) v.push_back(t.GetRowAttrib(r));
  return v;
}

inline std::vector<int> ColAttribsOf(const qel::TDataTable& t) {
  std::vector<int> v;
  for (int c = 1; c <= t.NrOfColumns(); ++c) v.push_back(t.GetColAttrib(c));
  return v;
}

}  // namespace qeltest

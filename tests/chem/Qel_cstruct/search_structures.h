// Structures whose search in themselves is long for the plain walk of the substructure search:
// C60 as a ring-system generator numbered it (7 194 406 steps, all single bonds), and eleven atoms
// of up to nine neighbours, the first four and the last of an unknown element (seven million
// permutations tried), as their molfiles list the bonds. The test of the search and its benchmark
// share them.
#pragma once

#include <vector>

#include "tests/chem/Qel_cstruct/ctab_fixtures.h"

namespace qeltest {

// The table as the MDL readers fill it from these bond lines: each bond entered at its first
// atom in line order, then the other sides (the order of the neighbour slots steers the walk).
inline void BuildAsRead(qel::TCTab& t, const std::vector<int>& Elements, const std::vector<BondSpec>& Bonds) {
  BuildCTab(t, Elements, {});
  for (const BondSpec& b : Bonds) t.EnterConn(b.a, b.b, b.type);
  t.MakeSymmetricConnections();
}

inline const std::vector<BondSpec>& C60Bonds() {
  static const std::vector<BondSpec> bonds = {
      {1, 2},   {1, 3},   {1, 6},   {2, 4},   {2, 7},   {3, 5},   {3, 9},   {4, 5},   {4, 10},  {5, 8},
      {6, 11},  {6, 12},  {7, 16},  {7, 43},  {8, 47},  {8, 48},  {9, 18},  {9, 51},  {10, 46}, {10, 54},
      {11, 14}, {11, 16}, {12, 13}, {12, 18}, {13, 14}, {13, 15}, {14, 17}, {15, 19}, {15, 20}, {16, 44},
      {17, 24}, {17, 45}, {18, 25}, {19, 21}, {19, 24}, {20, 22}, {20, 25}, {21, 22}, {21, 23}, {22, 26},
      {23, 27}, {23, 28}, {24, 32}, {25, 55}, {26, 33}, {26, 56}, {27, 29}, {27, 32}, {28, 30}, {28, 33},
      {29, 30}, {29, 31}, {30, 34}, {31, 35}, {31, 36}, {32, 40}, {33, 57}, {34, 41}, {34, 58}, {35, 37},
      {35, 40}, {36, 38}, {36, 41}, {37, 38}, {37, 39}, {38, 42}, {39, 43}, {39, 44}, {40, 45}, {41, 59},
      {42, 46}, {42, 60}, {43, 46}, {44, 45}, {47, 49}, {47, 51}, {48, 50}, {48, 54}, {49, 50}, {49, 52},
      {50, 53}, {51, 55}, {52, 56}, {52, 57}, {53, 58}, {53, 59}, {54, 60}, {55, 56}, {57, 58}, {59, 60}};
  return bonds;
}

inline const std::vector<int>& Dense11Elements() {
  static const std::vector<int> elements = {0, 0, 0, 0, 6, 6, 6, 6, 6, 6, 0};
  return elements;
}

inline const std::vector<BondSpec>& Dense11Bonds() {
  static const std::vector<BondSpec> bonds = {{1, 2},  {1, 3}, {1, 4}, {1, 5}, {1, 6},  {2, 3},  {2, 4}, {2, 5},
                                              {2, 6},  {2, 7}, {3, 4}, {3, 5}, {3, 6},  {3, 7},  {3, 8}, {4, 5},
                                              {4, 6},  {4, 7}, {4, 8}, {4, 9}, {5, 6},  {5, 7},  {5, 8}, {5, 9},
                                              {5, 10}, {6, 7}, {6, 8}, {6, 9}, {6, 10}, {6, 11}, {7, 8}};
  return bonds;
}

}  // namespace qeltest

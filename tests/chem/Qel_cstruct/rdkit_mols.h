// Connection tables as RDKit molecules, for the generators and benchmarks that set the search
// beside RDKit's SubstructMatch (they link RDKit; the tests do not).
#pragma once

#include <GraphMol/GraphMol.h>
#include <GraphMol/QueryAtom.h>
#include <GraphMol/QueryBond.h>
#include <GraphMol/QueryOps.h>

#include <memory>

#include "qel/chem/Qel_cstruct.h"

namespace qeltest {

// Bond types 1..4 as single, double, triple and aromatic; any other as OTHER.
inline RDKit::Bond::BondType RdkitBondType(int t) {
  switch (t) {
    case 1: return RDKit::Bond::SINGLE;
    case 2: return RDKit::Bond::DOUBLE;
    case 3: return RDKit::Bond::TRIPLE;
    case 4: return RDKit::Bond::AROMATIC;
    default: return RDKit::Bond::OTHER;
  }
}

// A table as an RDKit molecule (its bonds with their types; no implicit hydrogens).
inline std::unique_ptr<RDKit::RWMol> RdkitTarget(const qel::TCTab& t) {
  auto m = std::make_unique<RDKit::RWMol>();
  for (int i = 1; i <= t.NAtoms(); ++i) {
    auto* a = new RDKit::Atom(t.GetAtNum(i));
    a->setNoImplicit(true);
    m->addAtom(a, true, true);
  }
  for (int i = 1; i <= t.NAtoms(); ++i)
    for (int k = 1; k <= qel::kMaxCTabBonds; ++k) {
      const int n = t.GetConnTo(i, k);
      if (n > i && n <= t.NAtoms()) m->addBond(i - 1, n - 1, RdkitBondType(t.GetTypConn(i, k)));
    }
  return m;
}

// A table as an RDKit query: element atoms, any-bond bonds or (Bonds) bond-order bonds.
inline std::unique_ptr<RDKit::RWMol> RdkitQuery(const qel::TCTab& q, bool Bonds) {
  auto m = std::make_unique<RDKit::RWMol>();
  for (int i = 1; i <= q.NAtoms(); ++i) {
    auto* a = new RDKit::QueryAtom();
    a->setQuery(RDKit::makeAtomNumQuery(q.GetAtNum(i)));
    m->addAtom(a, true, true);
  }
  for (int i = 1; i <= q.NAtoms(); ++i)
    for (int k = 1; k <= qel::kMaxCTabBonds; ++k) {
      const int n = q.GetConnTo(i, k);
      if (n <= i || n > q.NAtoms()) continue;
      auto* b = new RDKit::QueryBond();
      b->setBeginAtomIdx(static_cast<unsigned>(i - 1));
      b->setEndAtomIdx(static_cast<unsigned>(n - 1));
      if (Bonds)
        b->setQuery(RDKit::makeBondOrderEqualsQuery(RdkitBondType(q.GetTypConn(i, k))));
      else
        b->setQuery(RDKit::makeBondNullQuery());
      m->addBond(b, true);
    }
  return m;
}

}  // namespace qeltest

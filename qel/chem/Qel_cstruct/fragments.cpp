// Fragment codes and counts, implicit hydrogens, the molecular formula and weight, and the
// stripping of chains.
#include <algorithm>
#include <span>
#include <vector>

#include "qel/chem/Qel_CData/elements.h"
#include "qel/chem/Qel_cform/unit.h"
#include "qel/chem/Qel_cstruct/ctab.h"
#include "qel/math/Qel_math1/sort.h"

namespace qel {

namespace {

constexpr uint8_t kFrgC = 6, kFrgN = 7, kFrgO = 8, kFrgS = 16, kFrgCl = 17, kFrgBr = 35, kFrgI = 53;

// Type number of an element in the fragment codes; 0 for an element without one.
int32_t FrgTypeOfElement(int32_t AtNum) {
  switch (AtNum) {
    case 1: return 1;
    case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    case 8: return 5;
    case 9: return 6;
    case 14: return 7;
    case 15: return 8;
    case 16: return 9;
    case 17: return 10;
    case 33: return 11;
    case 35: return 12;
    case 50: return 13;
    case 53: return 14;
    case 0: return 15;
    default: return 0;
  }
}

// Indexed by the numbers FrgTypeOfElement returns, so both lists must change together. With
// sixteen entries, a four-bit index cannot run past the end.
constexpr const char* kFrgSymbols[16] = {"",  "H", "B",  "C",  "N",  "O",  "F", "Si",
                                         "P", "S", "Cl", "As", "Br", "Sn", "I", "RR"};
// Indexed by the bond type's low two bits: type 4 is stored as 0, which is why "4" stands first.
constexpr const char* kFrgBondChars[4] = {"4", "1", "2", "3"};

// A result of 0 means that NrHAtoms fills up no valence for the element and reports just the
// hydrogens listed as neighbours, apart from its rule for phosphorus.
int32_t FrgStandardValence(int32_t AtNum) {
  switch (AtNum) {
    case 1:
    case 9:
    case 17:
    case 35:
    case 53: return 1;
    case 8:
    case 16: return 2;
    case 5:
    case 7:
    case 15: return 3;
    case 6:
    case 14:
    case 32: return 4;
    default: return 0;
  }
}

// Formula order: C, H, N, O, S, P, F, Cl, Br, I, then the rest.
constexpr uint8_t kFrgFormulaOrder[] = {6, 1, 7, 8, 16, 15, 9, 17, 35, 53};

}  // namespace

// Reverses the packing of FragmentCode: the low four bits name the centre, then six bits per
// neighbour hold the bond (two bits) and the element type (four bits). For 355, 355 & 15 = 3 gives
// C, and the rest, 22, splits into bond 2 and type 5, so the text is "C2O". Negative codes are
// FragmentCode's failure results.
std::string FragmentStr(int32_t code) {
  if (code < 0) return "ERROR";
  std::string s = kFrgSymbols[code & 15];
  uint32_t c = static_cast<uint32_t>(code) >> 4;
  // A neighbour with a known type contributes at least 4, so a remainder of zero means that no
  // neighbours are left.
  for (int i = 0; i < 4 && c != 0; ++i) {
    s += kFrgBondChars[c & 3];
    s += kFrgSymbols[(c >> 2) & 15];
    c >>= 6;
  }
  return s;
}

// Packs an atom and its direct neighbours into one number. The result is -1 when the atom is not
// valid or an element in the group has no type, and -2 when there are more than four neighbours;
// -1 wins if both apply. NOuterBonds receives the neighbours' bonds other than those back to this
// atom.
int32_t TCTab::FragmentCode(int32_t AtIx, int32_t& NOuterBonds) const {
  NOuterBonds = 0;
  if (!ValidAtom(AtIx)) return -1;
  const int32_t t = FrgTypeOfElement(Atom(AtIx).AtNum);
  if (t == 0) return -1;
  const int32_t nb = GetNBonds(AtIx);
  // Ten entries: an atom may list every slot, and only codes of at most four are formed.
  std::array<int32_t, kMaxCTabBonds> entries{};
  // Remembered instead of returned at once, so that NOuterBonds covers all the neighbours even
  // when the result is -1.
  bool unknown = false;
  for (int32_t k = 1; k <= nb; ++k) {
    const int32_t n = GetConnTo(AtIx, k);
    NOuterBonds += GetNBonds(n) - 1;
    const int32_t nt = FrgTypeOfElement(GetAtNum(n));
    if (nt == 0) unknown = true;
    // A double-bonded oxygen gives 4 * 5 + 2 = 22. Masking with 3 turns type 4 into 0, so it still
    // fits two bits.
    entries[static_cast<size_t>(k) - 1] = 4 * nt + (GetTypConn(AtIx, k) & 3);
  }
  if (unknown) return -1;
  // Sorting makes the code independent of the order in which the bonds were entered.
  SortArray(std::span<int32_t>(entries.data(), static_cast<size_t>(nb)), false);
  if (nb > 4) return -2;
  int32_t code = t;
  // The shifts are 4, 10, 16 and 22, so four entries end at bit 27 and the code stays positive. A
  // carbon with one double-bonded oxygen gives 3 + (22 << 4) = 355.
  for (int32_t k = 1; k <= nb; ++k) code += entries[static_cast<size_t>(k) - 1] << (6 * k - 2);
  return code;
}

namespace {

// Views of one atom for the fragment table.
struct FrgView {
  // Held by reference, so the view must not outlive the table.
  const TCTab& t;
  uint8_t El(int32_t a) const { return t.GetAtNum(a); }
  int32_t Nb(int32_t a) const { return t.GetNBonds(a); }
  int32_t Partner(int32_t a, int32_t k) const { return t.GetConnTo(a, k); }
  int32_t Type(int32_t a, int32_t k) const { return t.GetTypConn(a, k); }
  // Some slot of a holds an atom of element El by a bond of type Typ (0: any type).
  bool HasNeighbour(int32_t a, uint8_t Element, int32_t Typ) const {
    for (int32_t k = 1; k <= kMaxCTabBonds; ++k) {
      const int32_t n = Partner(a, k);
      if (n != 0 && El(n) == Element && (Typ == 0 || Type(a, k) == Typ)) return true;
    }
    return false;
  }
  bool HasBondType(int32_t a, int32_t Typ) const {
    for (int32_t k = 1; k <= kMaxCTabBonds; ++k)
      if (Partner(a, k) != 0 && Type(a, k) == Typ) return true;
    return false;
  }
  // True for acids, esters and amides as well as ketones, since the other neighbours are not
  // looked at.
  bool IsCarbonyl(int32_t a) const { return El(a) == kFrgC && HasNeighbour(a, kFrgO, 2); }
  // Among slots 1..Slots: neighbours of element El bonded by type Typ.
  int32_t CountIn(int32_t a, int32_t Slots, uint8_t Element, int32_t Typ) const {
    int32_t c = 0;
    for (int32_t k = 1; k <= Slots; ++k) {
      const int32_t n = Partner(a, k);
      if (n != 0 && El(n) == Element && Type(a, k) == Typ) ++c;
    }
    return c;
  }
  // Among slots 1..3: an O bonded by type 1 whose neighbour count passes Test.
  template <class F>
  bool SingleOxygenIn3(int32_t a, F Test) const {
    for (int32_t k = 1; k <= 3; ++k) {
      const int32_t n = Partner(a, k);
      if (n != 0 && El(n) == kFrgO && Type(a, k) == 1 && Test(Nb(n))) return true;
    }
    return false;
  }
  // Terminal N on an N-N single bond whose own bond is below triple.
  bool IsTerminalN(int32_t n) const { return n != 0 && El(n) == kFrgN && Nb(n) == 1 && Type(n, 1) < 3; }
};

}  // namespace

// Bond codes are answered straight from the slots; the other codes test one atom at a time as the
// centre of the group. A code that neither switch handles gives 0.
int32_t TCTab::FragmentCount(FrgType FrgCode) const {
  const FrgView v{*this};
  const int32_t n = FNumValidAtoms;
  auto bondCount = [&](int32_t Typ, bool CarbonOnly) {
    int32_t slots = 0;
    for (int32_t a = 1; a <= n; ++a) {
      if (CarbonOnly && v.El(a) != kFrgC) continue;
      for (int32_t k = 1; k <= kMaxCTabBonds; ++k) {
        const int32_t p = v.Partner(a, k);
        if (p != 0 && v.Type(a, k) == Typ && (!CarbonOnly || v.El(p) == kFrgC)) ++slots;
      }
    }
    // A bond is listed by both of its atoms, so one double bond fills two slots and counts once.
    return slots / 2;
  };
  int32_t count = 0;
  switch (FrgCode) {
    case NSglBnd: return bondCount(1, false);
    case NCCSgl: return bondCount(1, true);
    case NDblBnd: return bondCount(2, false);
    case NCCDbl: return bondCount(2, true);
    case NTrplBnd: return bondCount(3, false);
    case NCCTrpl: return bondCount(3, true);
    case NAroBnd: return bondCount(4, false);
    default: break;
  }
  for (int32_t a = 1; a <= n; ++a) {
    const uint8_t el = v.El(a);
    const int32_t nb = v.Nb(a);
    bool hit = false;
    switch (FrgCode) {
      case NBranch: hit = nb > 2; break;
      case XCnt: hit = el == kFrgCl || el == kFrgBr; break;
      // The single-bonded oxygen must list just the carbon, so hydrogens are expected to be
      // implicit: an oxygen with a listed hydrogen has two partners and matches COO instead.
      case COOH:
        hit = el == kFrgC && nb == 3 && v.CountIn(a, 3, kFrgO, 2) > 0 &&
              v.SingleOxygenIn3(a, [](int32_t m) { return m == 1; });
        break;
      case COO:
        hit = el == kFrgC && nb == 3 && v.CountIn(a, 3, kFrgO, 2) > 0 &&
              v.SingleOxygenIn3(a, [](int32_t m) { return m > 1; });
        break;
      case NO2: {
        // The charge-separated form counts whether its charge is stored as +1 or as 3.
        const int32_t dbl = v.CountIn(a, 3, kFrgO, 2), sgl = v.CountIn(a, 3, kFrgO, 1);
        const int8_t ch = GetCharge(a);
        hit = el == kFrgN && nb == 3 && (dbl >= 2 || (dbl >= 1 && sgl >= 1 && (ch == 3 || ch == 1)));
        break;
      }
      case AnyCO: hit = el == kFrgC && nb <= 3 && v.HasNeighbour(a, kFrgO, 2); break;
      case AroCl:
      case AroBr:
        // The partner counts as aromatic when it has a bond of type 4; rings written with
        // alternating single and double bonds do not match.
        hit = el == (FrgCode == AroCl ? kFrgCl : kFrgBr) && v.Partner(a, 1) != 0 && v.HasBondType(v.Partner(a, 1), 4);
        break;
      case AnyOH: hit = el == kFrgO && nb == 1 && v.Type(a, 1) == 1; break;
      case PhOH:
        hit = el == kFrgO && nb == 1 && v.Type(a, 1) == 1 && v.El(v.Partner(a, 1)) == kFrgC &&
              v.HasBondType(v.Partner(a, 1), 4);
        break;
      case NH2:
      case NHR:
      case NR2: {
        // The number of listed partners decides between the three codes, so hydrogens must be
        // implicit here too. Partners that are nitrogen or a carbonyl carbon rule the atom out,
        // which keeps hydrazines and amides from counting as amines.
        const int32_t want = FrgCode == NH2 ? 1 : (FrgCode == NHR ? 2 : 3);
        hit = el == kFrgN && nb == want;
        for (int32_t k = 1; hit && k <= want; ++k) {
          const int32_t p = v.Partner(a, k);
          hit = v.Type(a, k) == 1 && v.El(p) != kFrgN && !v.IsCarbonyl(p);
        }
        break;
      }
      case NCON:
        hit = el == kFrgC && nb == 3 && v.CountIn(a, 3, kFrgO, 2) == 1 && v.CountIn(a, 3, kFrgN, 1) == 2;
        break;
      case CN: hit = el == kFrgC && nb == 2 && v.CountIn(a, 2, kFrgN, 3) > 0; break;
      case CONR2:
        hit = el == kFrgC && nb == 3 && v.CountIn(a, 3, kFrgO, 2) == 1 && v.CountIn(a, 3, kFrgN, 1) == 1;
        break;
      case CHO:
        // Two double bonds are excluded, so carbon dioxide and the middle carbon of a ketene do
        // not count. Formaldehyde, with oxygen as its one listed partner, does.
        hit = el == kFrgC && nb <= 2 && !(v.Type(a, 1) == 2 && v.Type(a, 2) == 2) && v.HasNeighbour(a, kFrgO, 2);
        break;
      case COX:
        hit = el == kFrgC && nb <= 3 && v.HasNeighbour(a, kFrgO, 2) &&
              (v.HasNeighbour(a, kFrgCl, 0) || v.HasNeighbour(a, kFrgBr, 0) || v.HasNeighbour(a, kFrgI, 0));
        break;
      // The limit of three neighbours admits sulfoxides but leaves out sulfones, whose sulfur has
      // four.
      case AnySO: hit = el == kFrgS && nb <= 3 && v.HasNeighbour(a, kFrgO, 2); break;
      case OCH3: {
        const int32_t p1 = v.Partner(a, 1), p2 = v.Partner(a, 2);
        // A carbon with one listed partner is taken as the methyl. The oxygen is what is counted,
        // so dimethyl ether gives 1, not 2.
        hit = el == kFrgO && nb == 2 && ((v.El(p1) == kFrgC && v.Nb(p1) == 1) || (v.El(p2) == kFrgC && v.Nb(p2) == 1));
        break;
      }
      case NO: hit = el == kFrgN && nb == 2 && v.HasNeighbour(a, kFrgO, 2); break;
      case NNH2:
        // One atom can add two here, so count is raised directly and hit stays false.
        if (el == kFrgN && nb == 2) {
          if (v.Type(a, 1) == 1 && v.IsTerminalN(v.Partner(a, 2))) ++count;
          if (v.Type(a, 2) == 1 && v.IsTerminalN(v.Partner(a, 1))) ++count;
        }
        break;
      default: break;
    }
    if (hit) ++count;
  }
  return count;
}

// Returns listed plus implicit hydrogens; a hydrogen atom itself gives 0.
int32_t TCTab::NrHAtoms(int32_t AtIx) const {
  if (!ValidAtom(AtIx)) return 0;
  const uint8_t el = Atom(AtIx).AtNum;
  if (el == 1) return 0;
  int32_t h = 0, v = 0, r = 0;
  const int32_t nb = GetNBonds(AtIx);
  for (int32_t k = 1; k <= kMaxCTabBonds; ++k) {
    const int32_t p = GetConnTo(AtIx, k);
    if (p == 0) continue;
    if (GetAtNum(p) == 1) ++h;
    const int32_t typ = GetTypConn(AtIx, k);
    // Type 4 bonds count 1 apiece, and r adds one more for the atom as a whole. A benzene carbon
    // has v = 2 and r = 1, leaving 4 - 2 - 1 = 1 hydrogen.
    v += typ == 4 ? 1 : typ;
    if (typ == 4) r = 1;
  }
  const int32_t val = FrgStandardValence(el);
  if (v + r < val) {
    // An isocyanide carbon (R-N#C) carries no hydrogen.
    if (el == kFrgC && nb == 1) {
      const int32_t p = GetConnTo(AtIx, 1);
      // Nitrogen's two bonds tell this case from hydrogen cyanide, where nitrogen has one and the
      // carbon does get its hydrogen.
      if (GetAtNum(p) == kFrgN && GetTypConn(AtIx, 1) == 3 && GetNBonds(p) == 2) return h;
    }
    // Listed hydrogens are already part of v, so h is added back to give the total. The charge
    // shifts the result: a bare nitrogen with +1 gives 3 + 1 = 4, and a single-bonded oxygen with
    // -1 gives 2 - 1 - 1 = 0.
    return std::max(0, h + val - v - r + Atom(AtIx).Charge);
  }
  // Phosphorus with four valences used is treated as five-valent, so one hydrogen is added to
  // those listed.
  if (el == 15 && v == 4) return h + 1;
  return h;
}

// The sum includes listed hydrogens, so callers must skip hydrogen atoms or they would be counted
// twice.
int32_t TCTab::CalcMissingH() const {
  int32_t sum = 0;
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) sum += NrHAtoms(i);
  return sum;
}

// Groups atoms by element and AtWeight together, so differing AtWeight values of one element get
// separate entries. On false, BForm is left untouched.
bool TCTab::CalcMolecularFormula(TFormulaRec& BForm) const {
  struct Entry {
    uint8_t El;
    uint16_t Mass;
    int32_t Count;
  };
  std::vector<Entry> entries;
  const int32_t hyd = CalcMissingH();
  if (hyd > 0) entries.push_back({1, 1, hyd});
  for (int32_t i = 1; i <= FNumValidAtoms; ++i) {
    const CTElem& e = Atom(i);
    if (e.AtNum == 1) continue;
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const Entry& x) { return x.El == e.AtNum && x.Mass == e.AtWeight; });
    if (it != entries.end()) {
      ++it->Count;
      continue;
    }
    // Reached just for a new pair, so a full list still accepts more atoms of the kinds it holds.
    if (static_cast<int32_t>(entries.size()) >= kMaxFormulaEntries) return false;
    entries.push_back({e.AtNum, e.AtWeight, 1});
  }
  std::vector<bool> taken(entries.size(), false);
  std::vector<size_t> order;
  for (uint8_t el : kFrgFormulaOrder)
    for (size_t j = 0; j < entries.size(); ++j)
      if (!taken[j] && entries[j].El == el) {
        taken[j] = true;
        order.push_back(j);
      }
  // Elements outside the fixed order follow in the order they were first met.
  for (size_t j = 0; j < entries.size(); ++j)
    if (!taken[j]) order.push_back(j);
  BForm.FLeng = 0;
  for (size_t j : order) {
    const size_t k = static_cast<size_t>(BForm.FLeng++);
    BForm.AtNum[k] = entries[j].El;
    BForm.AtWgt[k] = entries[j].Mass;
    BForm.AtCnt[k] = static_cast<uint16_t>(entries[j].Count);
  }
  return true;
}

// Uses the element's weight and ignores AtWeight, so isotope marks do not change the result.
double TCTab::CalcChemMolWeight() const {
  double w = CalcMissingH() * ChemAtWeight(1);
  for (int32_t i = 1; i <= FNumValidAtoms; ++i)
    if (Atom(i).AtNum != 1) w += ChemAtWeight(Atom(i).AtNum);
  return w;
}

// Removes atoms with a single bond until none is left, so chains shrink from their ends while
// rings and the links between them remain. Returns the number of atoms left.
int32_t TCTab::StripfromChains() {
  bool deleted = true;
  while (deleted) {
    deleted = false;
    for (int32_t i = 1; i <= FNumValidAtoms; ++i)
      if (GetNBonds(i) == 1) {
        // DeleteAtom moves the last atom into place i, and the loop steps past it; the next pass
        // examines it. Removing an atom can also turn its neighbour into a new chain end, another
        // reason to repeat.
        DeleteAtom(i);
        deleted = true;
      }
  }
  // An unbranched chain shrinks to one atom without bonds, which the loop cannot remove. For three
  // atoms in a row, two are deleted and the third is dropped here, giving 0.
  if (FNumValidAtoms == 1) FNumValidAtoms = 0;
  return FNumValidAtoms;
}

}  // namespace qel

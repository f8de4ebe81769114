// Lookups by atomic number Z (1-based): symbols, names, masses, radii, electron configurations,
// periodic-table positions and the characteristic X-ray lines used in EDX analysis.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qel/chem/Qel_CData/unit.h"

namespace qel {

// Symbol ("Cl") and lower-case name ("chlorine"); empty outside 1..103.
QELSTOIX_EXPORT std::string CElemSymb(int32_t Z);
QELSTOIX_EXPORT std::string CElemName(int32_t Z);
// The Z whose symbol equals Symbol exactly (case-sensitive, untrimmed); 0 when none does.
QELSTOIX_EXPORT int32_t AtomicNumber(std::string_view Symbol);

// Mass number of the isotope used for exact masses; 0 outside 1..103.
QELSTOIX_EXPORT int32_t IntAtWeight(int32_t Z);
// Mass of that isotope in u; 0.0 outside 1..103.
QELSTOIX_EXPORT double ExactAtWeight(int32_t Z);
// Average (chemical) atomic weight; 0.0 outside 1..103 and for elements without one.
QELSTOIX_EXPORT double ChemAtWeight(int32_t Z);
// Van der Waals radius in Angstrom; 0.0 outside 1..53 and where none is tabulated.
QELSTOIX_EXPORT double VDWRadius(int32_t Z);

// s and p electrons of the highest shell of the short configuration; 0 outside 1..103.
QELSTOIX_EXPORT int32_t NumOuterElectrons(int32_t Z);
// Short configuration with the noble-gas core ("[Ar] 3d6 4s2"), and the same with the core
// written out ("1s2 2s2 2p6 3s2 3p6 3d6 4s2"); empty outside 1..103.
QELSTOIX_EXPORT std::string ShortElectronConfig(int32_t Z);
QELSTOIX_EXPORT std::string FullElectronConfig(int32_t Z);

// 0-based column (0..17) and row (0..8) of Z in the periodic-table layout of 9 rows (rows 7 and
// 8 hold the lanthanides and actinides); 0, 0 outside 1..103.
QELSTOIX_EXPORT void PerSysCoord(int32_t Z, int32_t& Col, int32_t& Row);

// K alpha, L alpha and M alpha energies in keV (0 where there is no line): the number of lines
// above 0, or -1 outside Z = 4..92 (all three then 0).
QELSTOIX_EXPORT int32_t GetEDXLines(int32_t Z, double& Ka, double& La, double& Ma);
// Every line of Z = 4..92 with ELow <= energy <= EHigh, sorted ascending, with its element in
// AtNums; the count. Sorts with the index-returning SortArray (clears AbortMathProc, steps
// ProcStat).
QELSTOIX_EXPORT int32_t GetEDXLines(double ELow, double EHigh, TDoubleArray& Energies, TIntArray& AtNums);

}  // namespace qel

// The connection-table readers: MDL CTABs and molfiles read one after the other (from a text file
// and from a stream, which must agree where their lines are the same), SD records read one after
// the other, and the clear-text blocks. The first byte picks the reader. A table read is then
// searched in itself, with bond types and without.
#include "qel/chem/Qel_cform/unit.h"
#include "qel/chem/Qel_cstruct.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const std::string text(qelfuzz::AsText(Data + 1, Size - 1));
  const std::string fn = qelfuzz::PutFile("chem.txt", text);
  const int which = Data[0] % 5;
  qel::TCTab t;
  try {
    qel::TextFile f(fn);
    f.Reset();
    switch (which) {
      case 0:
      case 1: {
        // One after the other, as a file of several CTABs or molfiles is read.
        qel::TCTab s;
        qel::TStringStream st(text);
        // A lone CR ends a line of a text file but not of a stream.
        bool loneCR = false;
        for (size_t k = 0; k < text.size(); ++k)
          loneCR |= text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n');
        for (int k = 0; k < 1000 && !f.Eof(); ++k) {
          const bool ok = which == 0 ? t.ReadFromMDLCTabFile(f) : t.ReadFromMDLMolFile(f);
          const bool sok = which == 0 ? s.ReadFromMDLCTabStream(&st) : s.ReadFromMDLMolStream(&st);
          if (!loneCR) qelfuzz::Check(ok == sok && t.CompareWith(s) == 0, "the file and the stream read differently");
        }
        break;
      }
      case 2: {
        qel::TProps props;
        for (int k = 0; k < 1000 && !f.Eof(); ++k) (void)t.ReadFromMDLSDFile(f, props);
        break;
      }
      case 3: (void)t.ReadFromClearTextFile(f); break;
      default: (void)t.ReadFromClearTextFileCTABG(f); break;
    }
  } catch (const qel::EInOutError&) {
  }
  if (t.NAtoms() > 0) {  // what was read must be usable, and searchable in itself
    qel::RingListType rings;
    (void)t.FindSSSR(rings);
    qel::TFormulaRec form;
    (void)t.CalcMolecularFormula(form);
    qel::TCTab copy;
    copy.CopyFrom(t);
    qel::AtFlagType marks{};
    for (bool bonds : {false, true}) (void)t.SearchSubStruc(copy, marks, bonds);
  }
  return 0;
}

// The palette text file. Whatever the reader took, the table written back reads back equal.
#include "qel/base/Qel_qelcolors.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const std::string fn = qelfuzz::PutFile("palette.txt", qelfuzz::AsText(Data + 1, Size - 1));
  qel::TColorArray a;
  if (Data[0] & 2) a.Resize(1 + (Data[0] >> 2));  // a table smaller than the default
  (void)a.LoadFromFile(fn, (Data[0] & 1) != 0);

  const std::string back = qelfuzz::ScratchDir::File("palette-back.txt");
  qelfuzz::Check(a.StoreOnFile(1, a.Size(), back), "a palette cannot be written");
  qel::TColorArray b;
  qelfuzz::Check(b.LoadFromFile(back, true), "a written palette does not read");
  qelfuzz::Check(b.IsEqual(&a), "a written palette reads back different");
  return 0;
}

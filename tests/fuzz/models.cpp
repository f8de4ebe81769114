// The learner's model files, XML (first byte even) or binary (odd). A model read is written
// back in the same form and must read again.
#include "qel/math/Qel_datatable.h"
#include "qel/math/Qel_membl.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const bool bin = (Data[0] & 1) != 0;
  const std::string fn = qelfuzz::PutFile("model", qelfuzz::AsText(Data + 1, Size - 1));
  qel::TMemBasedLearner a;
  std::string id;
  try {
    if ((bin ? a.LoadModelBin(fn, id) : a.LoadModelXML(fn, id)) != 0) return 0;
  } catch (const qel::Exception&) {
    return 0;
  }
  const std::string back = qelfuzz::ScratchDir::File("model-back");
  qel::TMemBasedLearner b;
  std::string id2;
  if (bin) {
    a.StoreModelBin(back, id);
    qelfuzz::Check(b.LoadModelBin(back, id2) == 0, "a written binary model does not read");
  } else {
    a.StoreModelXML(back, id);
    qelfuzz::Check(b.LoadModelXML(back, id2) == 0, "a written XML model does not read");
  }
  qelfuzz::Check(id2 == id, "a written model reads back another id");
  qelfuzz::Check(
      b.ModelData->NrOfColumns() == a.ModelData->NrOfColumns() && b.ModelData->NrOfRows() == a.ModelData->NrOfRows(),
      "a written model reads back another size");
  return 0;
}

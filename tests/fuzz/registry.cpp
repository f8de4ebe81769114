// The registry store's text form. Whatever a file holds, the tree read from it is written and
// read again to the same text.
#include "qel/platform/sys/internal/regstore.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  qel::sys_internal::TRegKey root;
  qel::sys_internal::ParseRegistry(qelfuzz::AsText(Data, Size), root);
  const std::string text = qel::sys_internal::SerializeRegistry(root);
  qel::sys_internal::TRegKey again;
  qel::sys_internal::ParseRegistry(text, again);
  qelfuzz::Check(qel::sys_internal::SerializeRegistry(again) == text, "a written registry reads back different");
  return 0;
}

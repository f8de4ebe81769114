// A small host program: exercises what the libraries offer so far.
#include <cstdio>

#include "platform/numconv.h"

int main() {
  std::printf("%s\n", qel::StrFixed(3.14159, 8, 2).c_str());
  return 0;
}

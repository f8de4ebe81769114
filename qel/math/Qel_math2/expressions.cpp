/*
 * Scans the text once, tracking nesting depth; an unmatched closing parenthesis ends the loop, so
 * "a)(" gives -2.
 */
#include "qel/math/Qel_math2/expressions.h"

namespace qel {

int CheckParanthInExp(std::string_view Exp) {
  int count = 0;
  for (size_t i = 0; i < Exp.size() && count >= 0; ++i) {
    if (Exp[i] == '(') {
      ++count;
    } else if (Exp[i] == ')') {
      --count;
      if (count < 0) count = -static_cast<int>(i + 1);
    }
  }
  return count;
}

}  // namespace qel

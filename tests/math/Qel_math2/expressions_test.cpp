/*
 * Checks the parenthesis checker against a table of results, then pins three operator codes and
 * the exception hierarchy.
 */
#include <gtest/gtest.h>

#include <string>

#include "qel/math/Qel_math2.h"

namespace qel {
namespace {

TEST(CheckParanthInExp, Table) {
  struct Case {
    const char* text;
    int result;
  };
  // Positive counts unclosed parentheses; negative is the 1-based position of the first unmatched
  // closing one, so "f(x))(" gives -5.
  const Case cases[] = {{"(a+b)*(c", 1}, {"a)+(b", -2}, {"((x))", 0}, {")", -1},
                        {")(", -1},      {"", 0},       {"((", 2},    {"f(x))(", -5}};
  for (const Case& c : cases) EXPECT_EQ(CheckParanthInExp(c.text), c.result) << c.text;
}

TEST(Math2Unit, DeclaredTypes) {
  static_assert(opXor == 51 && opNumber == 1 && opGauss == 42);
  try {
    throw EQELMathExp("x");
  } catch (const EQELError&) {
  }
  try {
    throw EQELMath2Error("y");
  } catch (const EQELError& e) {
    EXPECT_EQ(std::string(e.what()), "y");
  }
}

}  // namespace
}  // namespace qel

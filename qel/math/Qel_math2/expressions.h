// Expression tokens and the parenthesis check of formula texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "qel/math/qelnumorix_export.h"

namespace qel {

// The token kinds of a formula expression (a declared type: nothing parses with it).
enum TOperator : uint8_t {
  opNone,
  opNumber,
  opListElem,
  opAdd,
  opSubtract,
  opMultiply,
  opDivide,
  opMod,
  opPower,
  opGT,
  opGE,
  opLT,
  opLE,
  opEQ,
  opNE,
  opOpenParanth,
  opClosedParanth,
  opMinusSign,
  opPlusSign,
  opSine,
  opCosine,
  opTangens,
  opArcSin,
  opArcCos,
  opArcTan,
  opAbs,
  opSign,
  opSqrt,
  opSqr,
  opRound,
  opNDInt,
  opNDQuant,
  opNDDens,
  opSum,
  opMean,
  opVar,
  opPi,
  opTrue,
  opFalse,
  opExp,
  opLn,
  opLg,
  opGauss,
  opRand,
  opFrac,
  opInt,
  opMax,
  opMin,
  opAnd,
  opNot,
  opOr,
  opXor
};

// 0 when the parentheses of Exp balance; n > 0 when n opening ones stay unclosed; -p for the
// first closing parenthesis (1-based position p) without an opening partner.
QELNUMORIX_EXPORT int CheckParanthInExp(std::string_view Exp);

}  // namespace qel

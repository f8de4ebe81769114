// The exception family of the run-time layer. Every error of the libraries derives from Exception.
#pragma once

#include <exception>
#include <string>

namespace qel {

class Exception : public std::exception {
 public:
  explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
  const std::string& Message() const noexcept { return FMessage; }
  void SetMessage(std::string Msg) { FMessage = std::move(Msg); }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

#define QEL_EXCEPTION_CLASS(Name, Base) \
  class Name : public Base {            \
   public:                              \
    using Base::Base;                   \
  }

QEL_EXCEPTION_CLASS(EConvertError, Exception);
QEL_EXCEPTION_CLASS(EListError, Exception);
QEL_EXCEPTION_CLASS(EComponentError, Exception);
QEL_EXCEPTION_CLASS(EVariantError, Exception);
QEL_EXCEPTION_CLASS(EOutOfMemory, Exception);
QEL_EXCEPTION_CLASS(EStreamError, Exception);
QEL_EXCEPTION_CLASS(EReadError, EStreamError);
QEL_EXCEPTION_CLASS(EWriteError, EStreamError);
QEL_EXCEPTION_CLASS(EFOpenError, EStreamError);
QEL_EXCEPTION_CLASS(EFCreateError, EStreamError);
QEL_EXCEPTION_CLASS(EMathError, Exception);
QEL_EXCEPTION_CLASS(EInvalidOp, EMathError);
QEL_EXCEPTION_CLASS(EZeroDivide, EMathError);
QEL_EXCEPTION_CLASS(EOverflow, EMathError);
QEL_EXCEPTION_CLASS(EUnderflow, EMathError);
QEL_EXCEPTION_CLASS(EIntError, Exception);
QEL_EXCEPTION_CLASS(EDivByZero, EIntError);
QEL_EXCEPTION_CLASS(ERangeError, EIntError);
QEL_EXCEPTION_CLASS(EIntOverflow, EIntError);

// Input/output failure of the file layer, with the run-time error code
// (2 file not found, 3 path not found, 5 access denied, 100 read past end,
// 101 write failed, 102 not assigned, 103 not open, 104 not open for input,
// 105 not open for output, 106 invalid numeric format).
class EInOutError : public Exception {
 public:
  EInOutError(std::string Msg, int Code) : Exception(std::move(Msg)), ErrorCode(Code) {}
  int ErrorCode;
};

// Message of an EInOutError for a run-time error code.
std::string InOutErrorText(int Code);
[[noreturn]] void RaiseInOutError(int Code);

}  // namespace qel

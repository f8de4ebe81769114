// The exception family of the run-time layer. Every error of the libraries derives from Exception.
#pragma once

#include <exception>
#include <string>

#include "qel/platform/qelrtl_export.h"

namespace qel {

class QELRTL_EXPORT Exception : public std::exception {
 public:
  explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
  const std::string& Message() const noexcept { return FMessage; }
  void SetMessage(std::string Msg) { FMessage = std::move(Msg); }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// An exception class that only renames its base; Export is the declaring library's export
// macro, so that the class's type information is shared by every library and host.
#define QEL_EXCEPTION_CLASS(Export, Name, Base) \
  class Export Name : public Base {             \
   public:                                      \
    using Base::Base;                           \
  }

QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EConvertError, Exception);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EListError, Exception);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EComponentError, Exception);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EVariantError, Exception);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EOutOfMemory, Exception);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EStreamError, Exception);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EReadError, EStreamError);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EWriteError, EStreamError);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EFOpenError, EStreamError);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EFCreateError, EStreamError);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EMathError, Exception);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EInvalidOp, EMathError);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EZeroDivide, EMathError);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EOverflow, EMathError);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EUnderflow, EMathError);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EIntError, Exception);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EDivByZero, EIntError);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, ERangeError, EIntError);
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EIntOverflow, EIntError);

// Input/output failure of the file layer, with the run-time error code
// (2 file not found, 3 path not found, 5 access denied, 100 read past end,
// 101 write failed, 102 not assigned, 103 not open, 104 not open for input,
// 105 not open for output, 106 invalid numeric format).
class QELRTL_EXPORT EInOutError : public Exception {
 public:
  EInOutError(std::string Msg, int Code) : Exception(std::move(Msg)), ErrorCode(Code) {}
  int ErrorCode;
};

// Message of an EInOutError for a run-time error code.
QELRTL_EXPORT std::string InOutErrorText(int Code);
[[noreturn]] QELRTL_EXPORT void RaiseInOutError(int Code);
// The run-time code of a system error (errno): 2 file not found, 3 path not found, 4 too many
// open files, 101 disk full, 5 for the rest (access denied and the like).
QELRTL_EXPORT int InOutCodeOfErrno(int Err);

}  // namespace qel

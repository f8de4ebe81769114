// Exchange of two values, ordering of a pair, and byte-order reversal.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/types.h"

namespace qel {

// Exchanges Count bytes of a and b, byte by byte; Count 0 does nothing.
QELNUMORIX_EXPORT void ExChange(void* a, void* b, uint16_t Count);

// Extended is double here, so its overload is the double one. Boolean has two C++ forms: bool
// for variables and the one-byte Boolean of TBoolArray elements; both are served.
inline void ExChange(int32_t& a, int32_t& b) { std::swap(a, b); }
inline void ExChange(uint32_t& a, uint32_t& b) { std::swap(a, b); }
inline void ExChange(int64_t& a, int64_t& b) { std::swap(a, b); }
inline void ExChange(uint8_t& a, uint8_t& b) { std::swap(a, b); }
inline void ExChange(int8_t& a, int8_t& b) { std::swap(a, b); }
inline void ExChange(uint16_t& a, uint16_t& b) { std::swap(a, b); }
inline void ExChange(float& a, float& b) { std::swap(a, b); }
inline void ExChange(double& a, double& b) { std::swap(a, b); }
inline void ExChange(bool& a, bool& b) { std::swap(a, b); }
inline void ExChange(Boolean& a, Boolean& b) { std::swap(a, b); }
inline void ExChange(char16_t& a, char16_t& b) { std::swap(a, b); }
inline void ExChange(std::string& a, std::string& b) { a.swap(b); }

// Puts a and b into the requested order and returns true when it exchanged them. Ascending
// exchanges unless b > a (equal values count as an exchange); descending exchanges when b > a.
QELNUMORIX_EXPORT bool SortSwap(double& a, double& b, bool Ascending);

// The value whose bytes are those of x in reverse order.
QELNUMORIX_EXPORT double ConvertEndian(double x);
QELNUMORIX_EXPORT float ConvertEndian(float x);
QELNUMORIX_EXPORT uint16_t ConvertEndian(uint16_t x);
QELNUMORIX_EXPORT int32_t ConvertEndian(int32_t x);

}  // namespace qel

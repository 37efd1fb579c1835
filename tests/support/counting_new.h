#pragma once
// A replacement of the global operator new that counts every allocation of the process. A test
// or benchmark program that wants the count lists counting_new.cpp among its own sources (a
// library would not reliably replace the operators).
#include <cstdint>

namespace support {

/// Allocations made through operator new since the program started.
std::uint64_t allocationCount();

}  // namespace support

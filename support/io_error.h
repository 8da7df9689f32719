// The pending failure code and the checked-call rule shared by every file operation.
#pragma once

#include <cstdint>
#include <source_location>

namespace support {

// Passed as the last argument, asks for the unchecked form of a file operation: a failure only
// leaves its code pending, for the tool to take with TakeIoError.
struct UncheckedTag {
    explicit UncheckedTag() = default;
};
inline constexpr UncheckedTag Unchecked{};

// The caller's place, taken as a default argument by every checked operation for the fatal report.
using Here = std::source_location;

// Stores a failure code (0 stores nothing). While a code is pending, text reads and writes do nothing.
void SetIoError(int code);
int PendingIoError();
// Gives the pending code (0 when the last operations succeeded) and clears it.
[[nodiscard]] int TakeIoError();
// The checked rule: a pending code ends the tool by FatalStop, reported at the caller's location.
void CheckIo(std::source_location location);

// The rule for an input read to its end: one that gave fewer bytes than the size taken from it (when
// it was opened, or when a copy of it was planned) shrank while it was read, and what it held was
// lost. The DOS-era tools end with 100 (a disk read error); apack reports it as gzip does.
bool ShrankWhileRead(std::int64_t sizeTaken, std::int64_t bytesRead);

}  // namespace support

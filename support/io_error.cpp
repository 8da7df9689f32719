// Pending failure code.
#include "io_error.h"

#include "tool_frame.h"
namespace support {
namespace {
int pendingCode = 0;
}

// A success does not erase an earlier failure: after codes 5 and 0 the pending code is still 5,
// until TakeIoError clears it.
void SetIoError(int code) {
    if (code != 0) pendingCode = code;
}

int PendingIoError() { return pendingCode; }

int TakeIoError() {
    int code = pendingCode;
    pendingCode = 0;
    return code;
}

void CheckIo(std::source_location location) {
    if (pendingCode != 0) FatalStop(pendingCode, location);
}

bool ShrankWhileRead(std::int64_t sizeTaken, std::int64_t bytesRead) { return bytesRead < sizeTaken; }

}  // namespace support

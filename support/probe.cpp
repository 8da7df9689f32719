// ProbeFile and ProbeStamp.
#include "probe.h"

#include "binary_file.h"
#include "platform/error_codes.h"
#include "tool_frame.h"
namespace support {

bool SaysTheFileIsUnusable(int code) {
    // A device without a driver (152) cannot be read as a file either, like a directory (5).
    return code == platform::CodeFileNotFound || code == platform::CodePathNotFound ||
           code == platform::CodeAccessDenied || code == platform::CodeDriveNotReady;
}

bool ProbeFile(std::string_view path, Here here) {
    BinaryFile file;
    OpenReadOnly(file, path, Unchecked);
    if (SaysTheFileIsUnusable(PendingIoError())) {
        (void)TakeIoError();
        return false;
    }
    CheckIo(here);
    Close(file, Unchecked);
    (void)TakeIoError();
    return true;
}

std::optional<FileStamp> ProbeStamp(std::string_view path, Here here) {
    FileStamp stamp;
    int code = platform::StampOfPath(path, stamp);
    if (code == platform::CodeFileNotFound || code == platform::CodePathNotFound) return std::nullopt;
    if (code != 0) FatalStop(code, here);
    return stamp;
}

}  // namespace support

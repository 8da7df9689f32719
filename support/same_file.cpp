// File identities of open files and names.
#include "same_file.h"

#include "binary_file.h"
#include "platform/error_codes.h"
#include "text_file.h"
namespace support {
namespace {

std::optional<FileIdentity> IdentityOfOpenHandle(bool isOpen, platform::Handle handle) {
    FileIdentity identity;
    if (!isOpen || !platform::IdentityOfHandle(handle, identity)) return std::nullopt;
    return identity;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const BinaryFile& file) {
    return IdentityOfOpenHandle(file.isOpen, file.handle);
}

std::optional<FileIdentity> IdentityOf(const TextFile& file) {
    return IdentityOfOpenHandle(file.state != TextFile::State::Closed, file.handle);
}

std::optional<FileIdentity> IdentityOf(std::string_view name, Here here) {
    FileIdentity identity;
    int code = platform::IdentityOfPath(name, identity);
    if (code == 0) return identity;
    if (code != platform::CodeFileNotFound) {
        SetIoError(code);
        CheckIo(here);
    }
    return std::nullopt;
}

bool SameFile(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
    return a.has_value() && b.has_value() && *a == *b;
}

}  // namespace support

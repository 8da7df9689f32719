// File identities of open files and names.
#include "same_file.h"

#include "binary_file.h"
#include "platform/error_codes.h"
#include "platform/open_for_rewrite.h"
#include "text_file.h"
namespace support {
namespace {

// Turns open files and names into optional identities that can be compared, where nullopt means
// closed or not to be told. The two open-file overloads differ only in how they see that a file is
// open; both come here, where that flag is tested first so that the handle of a closed file is not
// queried.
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

// Two unknown identities are not the same file, whereas comparing the optionals directly would
// make two empty ones equal.
bool SameFile(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
    return a.has_value() && b.has_value() && *a == *b;
}

ReplaceOpen OpenToReplaceUnless(std::string_view name, const KeepRule& keep) {
    ReplaceOpen result;
    platform::OpenedFile opened;
    result.code = platform::OpenForRewrite(name, result.handle, opened);
    if (result.code != 0) {
        std::optional<FileIdentity> named = IdentityOf(name);
        result.kept = named.has_value() && keep(*named);
        return result;
    }
    if (opened.identity && opened.isRegular && keep(*opened.identity)) {
        (void)platform::CloseHandle(result.handle);
        result.kept = true;
        return result;
    }
    result.code = platform::EmptyOpenedFile(result.handle, opened);
    if (result.code != 0) (void)platform::CloseHandle(result.handle);
    result.isCharacterDevice = opened.isCharacterDevice;
    return result;
}

}  // namespace support

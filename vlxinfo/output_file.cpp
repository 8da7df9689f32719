// NewFile and ReplacedFile, through the platform's exclusive creation.
#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "platform/c_streams.h"
#include "platform/signal_cleanup.h"
#include "utf8_path.h"

namespace vlxinfo {
using namespace support;
namespace fs = std::filesystem;

namespace {

// A zero error falls back to EIO, so a failure that left errno unset is not described as success.
std::string Reason(int error) { return std::strerror(error != 0 ? error : EIO); }

// Flushes and closes, with the first failure's reason.
bool CloseStream(std::FILE*& file, std::string& failure) {
    // The flush's errno is saved before fclose can overwrite it, and fclose runs even after a
    // failed flush so the stream is released. Clearing the caller's pointer keeps a destructor
    // from closing it a second time.
    errno = 0;
    bool flushed = std::fflush(file) == 0;
    int error = errno;
    bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!flushed || !closed) failure = Reason(error != 0 ? error : errno);
    return flushed && closed;
}

std::string Utf8(const fs::path& path) {
    std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

}  // namespace

NewFile::~NewFile() {
    if (file_ != nullptr) std::fclose(file_);
}

bool NewFile::Create(const std::string& path, bool replace) {
    fs::path name = Utf8Path(path);
    std::error_code code;
    fs::file_status status = fs::symlink_status(name, code);
    // The status is the link's own, so a link is removed and not its target. A failed removal
    // needs no check here: the name still exists, and the exclusive open below then reports
    // EEXIST.
    if (replace && fs::exists(status) && !fs::is_directory(status)) fs::remove(name, code);
    errno = 0;
    file_ = platform::OpenStream(name, "wbx");
    if (file_ == nullptr) {
        int error = errno;
        if (error == EEXIST) {
            failure_ = replace ? "exists, under this name or one the system takes for it, and was not replaced"
                               : "exists (--force replaces it)";
        } else {
            failure_ = Reason(error);
        }
        return false;
    }
    return true;
}

bool NewFile::Write(std::span<const std::uint8_t> bytes) {
    errno = 0;
    // An empty span may hold a null pointer, so it skips fwrite and counts as written.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failure_ = Reason(errno);
        return false;
    }
    return true;
}

bool NewFile::Close() { return CloseStream(file_, failure_); }

ReplacedFile::~ReplacedFile() { Discard(); }

// Closes before removing, since Windows may refuse to delete an open file. Both members are reset,
// so a second call, such as the destructor's after a failed Commit, does nothing.
void ReplacedFile::Discard() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) {
        std::error_code code;
        fs::remove(temporary_, code);
        temporary_.clear();
        platform::SignalCleanup::Disarm();
    }
}

bool ReplacedFile::Open(const std::string& target) {
    target_ = Utf8Path(target);
    std::error_code code;
    platform::PathKind kind = platform::KindOf(target_);
    bool link = fs::is_symlink(fs::symlink_status(target_, code));
    if (kind == platform::PathKind::Directory) {
        failure_ = "is a directory";
        return false;
    }
    if (kind == platform::PathKind::Other) {
        failure_ = "is neither a file nor a stream (a block device or a socket?); nothing written";
        return false;
    }
    // Renaming over a device or a FIFO would put a regular file in its place, and over a link (such
    // as /dev/stdout) would replace the link: both are written in place, as the shell's > writes.
    // A link to nothing is replaced itself, never followed to make a file where it points.
    if (kind == platform::PathKind::Stream || (link && kind == platform::PathKind::File)) {
        errno = 0;
        file_ = platform::OpenStream(target_, "wb");
        if (file_ == nullptr) failure_ = Reason(errno);
        return file_ != nullptr;
    }
    // With no existing file, keepPermissions_ stays false and the new file keeps the mode it was
    // created with.
    if (kind == platform::PathKind::File) {
        permissions_ = fs::status(target_, code).permissions();
        keepPermissions_ = !code;
    }
    // For a bare name the parent is empty, and the temporary name is then relative to the current
    // directory, as the target is.
    fs::path directory = target_.parent_path();
    std::random_device seed;
    std::mt19937 random(seed());
    // Starting at EEXIST lets the loop begin; after that only a name collision earns another try,
    // up to 100, and any other error ends it.
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        char name[32];
        // Nine characters and eight hex digits make 17, well within the 32: the number 42 gives
        // ".vlxinfo-0000002a".
        std::snprintf(name, sizeof name, ".vlxinfo-%08x", static_cast<unsigned>(random()));
        fs::path temporary = directory / name;
        std::string signalPath = Utf8(temporary);
        errno = 0;
        platform::SignalCleanup::CreateGuarded(signalPath.c_str(), [&] {
            file_ = platform::OpenStream(temporary, "wbx");
            return file_ != nullptr;
        });
        error = errno;
        if (file_ != nullptr) {
            // Recorded only once the file exists, so Discard cannot remove a file that this object
            // did not create.
            temporary_ = temporary;
            return true;
        }
    }
    failure_ = "no new file can be made beside it: " + Reason(error);
    return false;
}

bool ReplacedFile::Write(std::string_view text) {
    errno = 0;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        failure_ = Reason(errno);
        return false;
    }
    return true;
}

bool ReplacedFile::Commit() {
    // Buffered data can still fail to reach the disk here, so the target is touched only after a
    // clean close.
    if (!CloseStream(file_, failure_)) {
        Discard();
        return false;
    }
    if (temporary_.empty()) return true;
    std::error_code code;
    // A failure to set permissions does not stop the commit, because the rename overwrites code
    // with its own result.
    if (keepPermissions_) fs::permissions(temporary_, permissions_, code);
    fs::rename(temporary_, target_, code);
    if (code) {
        failure_ = code.message();
        Discard();
        return false;
    }
    // The temporary name is now the target; forgetting it keeps the destructor from trying to
    // remove it.
    temporary_.clear();
    platform::SignalCleanup::Disarm();
    return true;
}

}  // namespace vlxinfo

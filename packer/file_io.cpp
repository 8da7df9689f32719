// File access through the standard library, and the platform's guard for the temporary output.
#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/c_streams.h"
#include "platform/signal_cleanup.h"
#include "utf8_path.h"

namespace apack {
using namespace support;
namespace {

namespace fs = std::filesystem;

FileResult Failure(int error) { return FileResult{false, std::strerror(error)}; }
FileResult Failure(const char* reason) { return FileResult{false, reason}; }
FileResult Failure(const std::error_code& code) { return FileResult{false, code.message()}; }

// Writes in blocks and flushes, so a stream written as it goes reports the first failed block.
bool WriteAll(std::FILE* file, std::span<const std::uint8_t> bytes) {
    constexpr std::size_t Block = std::size_t{1} << 16;
    for (std::size_t at = 0; at < bytes.size(); at += Block) {
        std::size_t count = std::min(Block, bytes.size() - at);
        if (std::fwrite(bytes.data() + at, 1, count, file) != count) return false;
    }
    return std::fflush(file) == 0;
}

FileResult WriteFailure(int error) { return error != 0 ? Failure(error) : Failure("write failed"); }

// Writes and closes; the close is checked too, since a full device may only say so when flushed.
FileResult WriteAndClose(std::FILE* file, std::span<const std::uint8_t> bytes) {
    errno = 0;
    bool written = WriteAll(file, bytes);
    int error = errno;
    bool closed = std::fclose(file) == 0;
    if (!closed && error == 0) error = errno;
    if (written && closed) return FileResult{};
    return WriteFailure(error);
}

// Opens a new file with a fresh short name in the directory of `target` (whatever the length of the
// target's own name), never reusing an existing name; a signal from then on removes it.
std::FILE* CreateBeside(const fs::path& target, fs::path& created, int& error) {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".apack-%08x", static_cast<unsigned>(random()));
        created = target.parent_path() / name;
        // UTF-8, as the platform layer takes names.
        std::u8string created8 = created.u8string();
        std::string createdName(created8.begin(), created8.end());
        std::FILE* file = nullptr;
        errno = 0;
        platform::SignalCleanup::CreateGuarded(createdName.c_str(), [&] {
            file = platform::OpenStream(created, "wbx");
            return file != nullptr;
        });
        if (file != nullptr) return file;
        error = errno;
        if (error != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

bool SameRegularFile(const std::string& first, const std::string& second) {
    if (first == StandardStreamName || second == StandardStreamName) return false;
    std::error_code code;
    fs::path a = Utf8Path(first), b = Utf8Path(second);
    return fs::is_regular_file(a, code) && fs::is_regular_file(b, code) && fs::equivalent(a, b, code) && !code;
}

std::optional<fs::perms> PermissionsOf(const std::string& path) {
    if (path == StandardStreamName) return std::nullopt;
    std::error_code code;
    fs::file_status status = fs::status(Utf8Path(path), code);
    if (code || !fs::is_regular_file(status)) return std::nullopt;
    return status.permissions() & fs::perms::all;
}

FileResult ReadWholeFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    bool standardInput = path == StandardStreamName;
    // A regular file says its size up front, so one that is too large is refused before it is read.
    std::error_code sizeError;
    fs::path source = Utf8Path(path);
    if (!standardInput && fs::is_regular_file(source, sizeError)) {
        std::uintmax_t size = fs::file_size(source, sizeError);
        if (!sizeError && size > limit) return Failure("file is too large");
        // Read into place, without the copies of a growing buffer.
        if (!sizeError) bytes.reserve(static_cast<std::size_t>(size));
    }
    errno = 0;
    std::FILE* file = standardInput ? stdin : platform::OpenStream(source, "rb");
    if (file == nullptr) return Failure(errno);
    std::uint8_t block[1 << 16];
    FileResult result;
    for (;;) {
        std::size_t got = std::fread(block, 1, sizeof block, file);
        if (got > limit - bytes.size()) {
            result = Failure("file is too large");
            break;
        }
        bytes.insert(bytes.end(), block, block + got);
        if (got < sizeof block) {
            if (std::ferror(file)) result = Failure(errno != 0 ? errno : EIO);
            break;
        }
    }
    if (!standardInput) std::fclose(file);
    return result;
}

FileResult ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                       std::optional<fs::perms> permissions) {
    if (path == StandardStreamName) {
        errno = 0;
        return WriteAll(stdout, bytes) && !std::ferror(stdout) ? FileResult{} : WriteFailure(errno);
    }
    std::error_code code;
    fs::path target = Utf8Path(path);
    fs::file_status status = fs::status(target, code);
    if (fs::is_directory(status)) return Failure(EISDIR);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        errno = 0;
        std::FILE* file = platform::OpenStream(target, "wb");
        if (file == nullptr) return Failure(errno);
        return WriteAndClose(file, bytes);
    }
    // Through a symbolic link, the file it names is replaced and the link kept.
    if (fs::is_symlink(fs::symlink_status(target, code))) {
        fs::path resolved = fs::weakly_canonical(target, code);
        if (!code) target = resolved;
    }

    fs::path temporary;
    int error = 0;
    std::FILE* file = CreateBeside(target, temporary, error);
    if (file == nullptr) return Failure(error != 0 ? error : EEXIST);
    FileResult result = WriteAndClose(file, bytes);
    if (!permissions && fs::exists(status)) permissions = status.permissions() & fs::perms::all;
    if (result.ok && permissions) {
        fs::permissions(temporary, *permissions | fs::perms::owner_write, code);
    }
    // fs::rename replaces an existing file on Windows too, where std::rename refuses to.
    std::error_code renamed;
    if (result.ok) fs::rename(temporary, target, renamed);
    if (renamed) result = Failure(renamed);
    if (!result.ok) fs::remove(temporary, code);
    platform::SignalCleanup::Disarm();
    return result;
}

}  // namespace apack

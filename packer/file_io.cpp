// File access through the standard library only: stdio for the bytes, filesystem for names and modes.
#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/c_streams.h"

namespace apack {

namespace {

namespace fs = std::filesystem;

FileResult Failure(int error) { return FileResult{false, std::strerror(error)}; }
FileResult Failure(const char* reason) { return FileResult{false, reason}; }
FileResult Failure(const std::error_code& code) { return FileResult{false, code.message()}; }

// The names inside are UTF-8; a path made from them holds the same characters on every system.
fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// Writes and closes; the close is checked too, since a full device may only say so when flushed.
FileResult WriteAndClose(std::FILE* file, std::span<const std::uint8_t> bytes) {
    errno = 0;
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    int error = errno;
    bool closed = std::fclose(file) == 0;
    if (!closed && error == 0) error = errno;
    if (written && closed) return FileResult{};
    return error != 0 ? Failure(error) : Failure("write failed");
}

// Opens a new file with a fresh name in the directory of `target`; never reuses an existing name.
std::FILE* CreateBeside(const fs::path& target, fs::path& created, int& error) {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".apack-%08x", static_cast<unsigned>(random()));
        created = target;
        created += suffix;
        errno = 0;
        if (std::FILE* file = platform::OpenStream(created, "wbx")) return file;
        error = errno;
        if (error != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

FileResult ReadWholeFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    // A regular file says its size up front, so one that is too large is refused before it is read.
    std::error_code sizeError;
    fs::path source = PathOf(path);
    if (fs::is_regular_file(source, sizeError) && fs::file_size(source, sizeError) > limit && !sizeError) {
        return Failure("file is too large");
    }
    errno = 0;
    std::FILE* file = platform::OpenStream(source, "rb");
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
    std::fclose(file);
    return result;
}

FileResult ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::error_code code;
    fs::path target = PathOf(path);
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
    if (result.ok && fs::exists(status)) {
        fs::permissions(temporary, status.permissions(), code);
    }
    // fs::rename replaces an existing file on Windows too, where std::rename refuses to.
    std::error_code renamed;
    if (result.ok) fs::rename(temporary, target, renamed);
    if (renamed) result = Failure(renamed);
    if (!result.ok) fs::remove(temporary, code);
    return result;
}

}  // namespace apack

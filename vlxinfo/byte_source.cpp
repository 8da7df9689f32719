// MemorySource and FileSource.
#include "byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/c_streams.h"
#include "utf8_path.h"

namespace vlxinfo {

bool MemorySource::Read(std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0 || offset > Size() || static_cast<std::int64_t>(out.size()) > Size() - offset) return false;
    std::copy_n(bytes_.begin() + offset, out.size(), out.begin());
    return true;
}

FileSource::~FileSource() {
    if (file_ != nullptr) std::fclose(file_);
}

bool FileSource::Open(const std::string& path) {
    std::error_code code;
    if (std::filesystem::is_directory(Utf8Path(path), code)) {
        failure_ = std::strerror(EISDIR);
        return false;
    }
    errno = 0;
    file_ = platform::OpenStream(Utf8Path(path), "rb");
    if (file_ == nullptr) {
        failure_ = std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    if (std::fseek(file_, 0, SEEK_END) != 0 || (size_ = std::ftell(file_)) < 0) {
        failure_ = "cannot take its size (not a regular file?)";
        return false;
    }
    return true;
}

bool FileSource::Read(std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0 || offset > size_ || static_cast<std::int64_t>(out.size()) > size_ - offset) return false;
    if (out.empty()) return true;
    errno = 0;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(out.data(), 1, out.size(), file_) != out.size()) {
        failure_ = std::ferror(file_) && errno != 0 ? std::strerror(errno) : "the file became shorter while it was read";
        return false;
    }
    return true;
}

}  // namespace vlxinfo

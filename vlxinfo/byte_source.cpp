// MemorySource and FileSource.
#include "byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "own_files.h"

namespace vlxinfo {
namespace {

constexpr std::size_t StreamChunk = std::size_t{1} << 20;
constexpr std::size_t CompareChunk = 65536;

}  // namespace

bool MemorySource::Read(std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0 || offset > Size() || static_cast<std::int64_t>(out.size()) > Size() - offset) return false;
    std::copy_n(bytes_.begin() + offset, out.size(), out.begin());
    return true;
}

FileSource::~FileSource() {
    if (file_ != nullptr) std::fclose(file_);
}

bool FileSource::Open(const std::string& path) {
    support::InputFile input;
    if (!input.Open(path)) {
        failure_ = input.Failure();
        return false;
    }
    identity_ = input.Identity();
    if (input.IsStandardInput()) return Take(stdin);
    size_ = input.SizeAtOpen();
    file_ = input.Release();
    if (file_ == nullptr) failure_ = input.Failure();
    return file_ != nullptr;
}

bool FileSource::Take(std::FILE* stream, std::int64_t limit) {
    chunks_.clear();
    size_ = 0;
    for (;;) {
        if (chunks_.empty() || chunks_.back().size() == StreamChunk) {
            chunks_.emplace_back().reserve(StreamChunk);
        }
        std::vector<std::uint8_t>& chunk = chunks_.back();
        std::size_t held = chunk.size();
        chunk.resize(StreamChunk);
        errno = 0;
        std::size_t got = std::fread(chunk.data() + held, 1, StreamChunk - held, stream);
        chunk.resize(held + got);
        size_ += static_cast<std::int64_t>(got);
        if (size_ > limit) {
            chunks_.clear();
            failure_ = "holds more than " + std::to_string(limit) + " bytes, more than any image can";
            return false;
        }
        // fread stops short only at the end or on an error.
        if (held + got < StreamChunk) {
            if (std::ferror(stream)) {
                failure_ = std::strerror(errno != 0 ? errno : EIO);
                return false;
            }
            break;
        }
    }
    chunks_.back().shrink_to_fit();
    return true;
}

bool FileSource::Read(std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0 || offset > size_ || static_cast<std::int64_t>(out.size()) > size_ - offset) return false;
    if (out.empty()) return true;
    if (file_ == nullptr) {
        // Every chunk but the last holds StreamChunk bytes, so the place of an offset is a division.
        for (std::size_t done = 0; done < out.size();) {
            auto at = static_cast<std::uint64_t>(offset) + done;
            const std::vector<std::uint8_t>& chunk = chunks_[at / StreamChunk];
            std::size_t from = at % StreamChunk;
            std::size_t count = std::min(out.size() - done, chunk.size() - from);
            std::copy_n(chunk.begin() + static_cast<std::ptrdiff_t>(from), count, out.begin() + static_cast<std::ptrdiff_t>(done));
            done += count;
        }
        return true;
    }
    errno = 0;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(out.data(), 1, out.size(), file_) != out.size()) {
        failure_ = std::ferror(file_) && errno != 0 ? std::strerror(errno) : "the file became shorter while it was read";
        return false;
    }
    return true;
}

bool CompareBytes(ByteSource& a, std::int64_t aAt, ByteSource& b, std::int64_t bAt, std::int64_t length,
                  ByteComparison& result) {
    result = ByteComparison{};
    std::vector<std::uint8_t> aChunk(static_cast<std::size_t>(std::min<std::int64_t>(CompareChunk, length)));
    std::vector<std::uint8_t> bChunk(aChunk.size());
    for (std::int64_t done = 0; done < length;) {
        auto count = static_cast<std::size_t>(std::min<std::int64_t>(CompareChunk, length - done));
        std::span<std::uint8_t> aBytes(aChunk.data(), count);
        std::span<std::uint8_t> bBytes(bChunk.data(), count);
        if (!a.Read(aAt + done, aBytes)) {
            result.unread = 1;
            return false;
        }
        if (!b.Read(bAt + done, bBytes)) {
            result.unread = 2;
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (aBytes[i] == bBytes[i]) continue;
            if (result.firstDifferent < 0) result.firstDifferent = done + static_cast<std::int64_t>(i);
            ++result.differentBytes;
        }
        done += static_cast<std::int64_t>(count);
    }
    return true;
}

}  // namespace vlxinfo

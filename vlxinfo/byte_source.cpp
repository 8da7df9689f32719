// FileSource.
#include "byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "own_files.h"

namespace vlxinfo {
namespace {

// Gives reads at any offset of an image that comes from a named file or from standard input. Open
// keeps a named file open for seeking, while Take reads a stream to its end into 1 MiB chunks.
// Read tells the two apart by whether file_ is null.
constexpr std::size_t StreamChunk = std::size_t{1} << 20;

}  // namespace

FileSource::~FileSource() {
    // Take does not store its stream in file_, so standard input is not closed here.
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
        // A stream of exactly 1 MiB fills one chunk and then adds an empty second one, where the
        // end is noticed.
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
        // Checked after each read, so an endless stream is stopped about one chunk past the limit.
        if (size_ > limit) {
            chunks_.clear();
            failure_ = "holds more than " + std::to_string(limit) + " bytes, more than any image can";
            return false;
        }
        // fread stops short only at the end or on an error.
        if (held + got < StreamChunk) {
            if (std::ferror(stream)) {
                // fread need not set errno, so it is cleared before the call and EIO stands in.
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
    // Subtracting avoids an overflowing sum: with size 100 and offset 90, 10 bytes pass and 11 are
    // refused, with failure_ left as it was.
    if (offset < 0 || offset > size_ || static_cast<std::int64_t>(out.size()) > size_ - offset) return false;
    if (out.empty()) return true;
    if (file_ == nullptr) {
        // Every chunk but the last holds StreamChunk bytes, so the place of an offset is a division.
        for (std::size_t done = 0; done < out.size();) {
            auto at = static_cast<std::uint64_t>(offset) + done;
            const std::vector<std::uint8_t>& chunk = chunks_[at / StreamChunk];
            std::size_t from = at % StreamChunk;
            // Ten bytes from offset 1048570 take 6 from chunk 0 and 4 from chunk 1.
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

}  // namespace vlxinfo

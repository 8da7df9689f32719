// Random access to the bytes of an input: a buffer in memory (tests, the fuzz target), a file read
// on demand, so memory never grows with the size of an image, or standard input read once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "byte_access.h"
#include "image_layout.h"
#include "own_files.h"

namespace vlxinfo {

using namespace vlxformat;

// The operand that names standard input.
inline constexpr std::string_view StandardInputName = support::StandardStreamName;
// The most of standard input that is read: the largest image there can be, as its offsets are
// signed 32-bit (a joined file as large is read by its name).
inline constexpr std::int64_t StreamLimit = vlxformat::ImageLimit;

// An input operand: a file opened read-only, its size taken once at the open; or, for "-", standard
// input. That may be a pipe, which can be read only once and only in order, while the readers seek:
// it is read to its end at the open and held in memory, in chunks of at most 1 MiB (no buffer that
// doubles), so memory is the input and a chunk more.
class FileSource : public ByteSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    // False, with Failure set, when the file cannot be opened or is no regular file (see
    // support::InputFile), or standard input cannot be read or is larger than any image.
    bool Open(const std::string& path);
    // Reads the stream to its end into memory, refused once it passes `limit` bytes; the stream
    // stays open.
    bool Take(std::FILE* stream, std::int64_t limit = StreamLimit);
    // The file read, standard input's too: no output may replace it.
    const std::optional<support::FileIdentity>& Identity() const { return identity_; }
    std::int64_t Size() const override { return size_; }
    bool Read(std::int64_t offset, std::span<std::uint8_t> out) override;
    std::string Failure() const override { return failure_; }

private:
    std::FILE* file_ = nullptr;
    std::vector<std::vector<std::uint8_t>> chunks_;  // a stream taken into memory, every chunk full but the last
    std::int64_t size_ = 0;
    std::optional<support::FileIdentity> identity_;
    std::string failure_;
};

}  // namespace vlxinfo

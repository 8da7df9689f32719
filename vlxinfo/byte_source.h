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

#include "image_layout.h"
#include "own_files.h"

namespace vlxinfo {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The bytes the source holds.
    virtual std::int64_t Size() const = 0;
    // Fills out from offset; false when the bytes are not all there or cannot be read (Failure says why).
    virtual bool Read(std::int64_t offset, std::span<std::uint8_t> out) = 0;
    virtual std::string Failure() const { return {}; }
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    bool Read(std::int64_t offset, std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// The bytes of a source from a start offset on, as a source of its own: an image inside a binary.
class SourceWindow : public ByteSource {
public:
    SourceWindow(ByteSource& whole, std::int64_t start) : whole_(whole), start_(start) {}
    std::int64_t Size() const override { return start_ < whole_.Size() ? whole_.Size() - start_ : 0; }
    bool Read(std::int64_t offset, std::span<std::uint8_t> out) override {
        return whole_.Read(start_ + offset, out);
    }
    std::string Failure() const override { return whole_.Failure(); }

private:
    ByteSource& whole_;
    std::int64_t start_;
};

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

// Where two runs of bytes differ: how many of their bytes differ and the first that does.
struct ByteComparison {
    std::int64_t differentBytes = 0;
    std::int64_t firstDifferent = -1;  // -1 when none does
    int unread = 0;                    // when the comparison failed: 1 a could not be read, 2 b
};

// Compares length bytes of a from aAt with those of b from bAt, a chunk at a time; false when either
// cannot be read (the source's Failure says why).
bool CompareBytes(ByteSource& a, std::int64_t aAt, ByteSource& b, std::int64_t bAt, std::int64_t length,
                  ByteComparison& result);

}  // namespace vlxinfo

// Random access to the bytes of an input, wherever they are: a buffer in memory, a window of
// another source (an image inside a binary), or a file read on demand (vlxinfo's FileSource), so
// that the readers' memory never grows with the size of what they read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

namespace vlxformat {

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
    // length: the window's bytes, when it ends before the source does (a joined file inside a binary).
    SourceWindow(ByteSource& whole, std::int64_t start, std::int64_t length = -1)
        : whole_(whole), start_(start), length_(length) {}
    std::int64_t Size() const override {
        std::int64_t rest = start_ < whole_.Size() ? whole_.Size() - start_ : 0;
        return length_ >= 0 ? std::min(rest, length_) : rest;
    }
    bool Read(std::int64_t offset, std::span<std::uint8_t> out) override {
        if (offset < 0 || static_cast<std::int64_t>(out.size()) > Size() - offset) return false;
        return whole_.Read(start_ + offset, out);
    }
    std::string Failure() const override { return whole_.Failure(); }

private:
    ByteSource& whole_;
    std::int64_t start_;
    std::int64_t length_;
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

}  // namespace vlxformat

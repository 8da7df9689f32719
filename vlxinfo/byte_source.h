// Random access to the bytes of an input: a buffer in memory (tests, the fuzz target) or a file read
// on demand, so memory never grows with the size of an image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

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

// A file opened read-only; its size is taken once, at the open.
class FileSource : public ByteSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    // False, with Failure set, when the file cannot be opened, is a directory or has no size.
    bool Open(const std::string& path);
    std::int64_t Size() const override { return size_; }
    bool Read(std::int64_t offset, std::span<std::uint8_t> out) override;
    std::string Failure() const override { return failure_; }

private:
    std::FILE* file_ = nullptr;
    std::int64_t size_ = 0;
    std::string failure_;
};

}  // namespace vlxinfo

// WriteImage and its steps.
#include "image_writer.h"

#include <algorithm>
#include <array>
#include <string>

#include "block_copy.h"
#include "console.h"
#include "console_texts.h"
#include "image_format.h"
#include "image_layout.h"

namespace vlxbuild {
using namespace support;
namespace {

class HeaderBuffer {
public:
    explicit HeaderBuffer(BinaryFile& image) : image_(image) {}
    void Put(std::span<const unsigned char> bytes) {
        for (unsigned char byte : bytes) {
            if (held_ == buffer_.size()) Flush();
            buffer_[held_++] = byte;
        }
    }
    void Flush() {
        WriteBlock(image_, buffer_.data(), held_);
        held_ = 0;
    }

private:
    BinaryFile& image_;
    std::array<unsigned char, WriterChunkSize> buffer_{};
    std::size_t held_ = 0;
};

// True when the file begins with the image magic. Checked.
bool IsImage(std::string_view path) {
    BinaryFile file;
    OpenReadOnly(file, path);
    std::array<unsigned char, vlxformat::ImageMagic.size()> head{};
    std::size_t got = ReadBlock(file, head.data(), head.size());
    Close(file);
    return got == head.size() && std::ranges::equal(head, vlxformat::ImageMagic);
}

// The refusal line when the image may not replace the file its name reached; empty when it may.
std::string RefusalOfImage(const BuildList& list, const FileIdentity& reached, std::string_view shownImage) {
    std::string line(texts::IsInputStart);
    line += shownImage;
    if (SameFile(list.identity, reached)) return line += texts::IsListEnd;
    // Every entry of one file is that file: the first one tells.
    auto listed = std::ranges::find_if(list.entries, [&](const BuildEntry& entry) { return SameFile(entry.identity, reached); });
    if (listed == list.entries.end() || IsImage(listed->listedPath)) return {};
    return (line += texts::IsListedMiddle).append(listed->listedPath).append(texts::IsListedEnd);
}

}  // namespace

bool WriteImage(const BuildList& list, std::string_view imagePath, std::string_view shownImage) {
    BinaryFile image;
    std::string refusal;
    auto keep = [&](const FileIdentity& reached) {
        refusal = RefusalOfImage(list, reached, shownImage);
        return !refusal.empty();
    };
    if (!CreateUnless(image, imagePath, keep)) {
        ConsoleLine({refusal});
        return false;
    }
    WriteImageHeader(image, list);
    WriteImageData(image, list);
    WriteImageMagic(image);
    Close(image);
    return true;
}

void WriteImageHeader(BinaryFile& image, const BuildList& list) {
    // The header goes out through one 256-byte buffer, so a long directory takes few writes.
    HeaderBuffer header(image);
    header.Put(vlxformat::HeaderBytes(list.entries));
    header.Flush();
}

void WriteImageData(BinaryFile& image, const BuildList& list) {
    // Name order: the writer goes back over zeros it wrote when an offset lies inside the image.
    for (const BuildEntry& entry : list.entries) {
        SeekWithZeroFill(image, entry.dataOffset);
        CopyRawData(image, entry);
    }
    PadToBank(image);
}

void SeekWithZeroFill(BinaryFile& image, std::int64_t target) {
    std::int64_t length = FileSize(image);
    if (length < target) {
        // The fill ends where the write position must be.
        std::array<unsigned char, WriterChunkSize> zeros;
        Seek(image, length);
        WriteZeros(image, target - length, zeros);
    } else {
        Seek(image, target);
    }
}

void CopyRawData(BinaryFile& image, const BuildEntry& entry) {
    ConsoleLine({texts::WritingStart, entry.listedPath});
    BinaryFile listed;
    OpenReadOnly(listed, entry.listedPath);
    // Exactly as planned: a file that grew since cannot run into the next file's region, an image
    // listed in its own build list cannot copy itself without end, and a file that shrank fails the
    // build rather than leave zeros in its place.
    std::array<unsigned char, WriterChunkSize> buffer;
    CopyPlanned(listed, image, entry.fullSize, buffer);
    Close(listed);
}

void WriteImageMagic(BinaryFile& image) {
    Seek(image, 0);
    WriteBlock(image, vlxformat::ImageMagic.data(), vlxformat::ImageMagic.size());
}

void PadToBank(BinaryFile& image) {
    std::int64_t length = FileSize(image);
    if (std::int64_t padded = vlxformat::PaddedLength(length); padded != length) SeekWithZeroFill(image, padded);
}

}  // namespace vlxbuild

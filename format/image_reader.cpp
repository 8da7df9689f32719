// ReadImageHeader.
#include "image_reader.h"

#include <algorithm>

#include "hex_text.h"

namespace vlxformat {
namespace {

using vlxformat::DirectoryEntrySize;
using vlxformat::HeaderStart;

constexpr std::int64_t DirectoryChunkEntries = 1024;

}  // namespace

DirectoryEntry DirectoryTable::operator[](std::size_t position) const {
    vlxformat::EntryFields fields = vlxformat::DecodeEntry(bytes_.data() + position * DirectoryEntrySize);
    DirectoryEntry entry;
    entry.index = static_cast<int>(position + 1);
    entry.name = fields.name;
    entry.offset = fields.offset;
    entry.storedSize = fields.storedSize;
    return entry;
}

std::int64_t DirectoryTable::Offset(std::size_t position) const {
    return vlxformat::DecodeEntryOffset(bytes_.data() + position * DirectoryEntrySize);
}

HeaderStatus ReadImageHeader(ByteSource& source, ImageHeader& header) {
    header = ImageHeader{};
    header.available = source.Size();
    std::array<std::uint8_t, HeaderStart> start{};
    if (header.available < HeaderStart) return HeaderStatus::TooShort;
    if (!source.Read(0, start)) return HeaderStatus::ReadFailed;
    std::copy_n(start.begin(), 4, header.magic.begin());
    header.magicKind = header.magic == vlxformat::ImageMagic                               ? MagicKind::Valid
                       : std::ranges::all_of(header.magic, [](auto b) { return b == 0; }) ? MagicKind::Zero
                                                                                          : MagicKind::Other;
    header.count = vlxformat::DecodeCount(start.data());
    if (header.count < 0) return HeaderStatus::NegativeCount;
    header.headerBytes = vlxformat::HeaderSize(header.count);
    if (header.headerBytes > header.available) return HeaderStatus::DirectoryPastEnd;

    header.entries.Reserve(static_cast<std::size_t>(header.count));
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(DirectoryChunkEntries * DirectoryEntrySize));
    for (std::int64_t first = 0; first < header.count; first += DirectoryChunkEntries) {
        std::int64_t entries = std::min<std::int64_t>(DirectoryChunkEntries, header.count - first);
        std::span<std::uint8_t> bytes(chunk.data(), static_cast<std::size_t>(entries * DirectoryEntrySize));
        if (!source.Read(HeaderStart + first * DirectoryEntrySize, bytes)) return HeaderStatus::ReadFailed;
        header.entries.Append(bytes);
    }
    return HeaderStatus::Ok;
}

PlaceHolding ClassifyPlace(ByteSource& source, bool wholeInput) {
    constexpr std::size_t FirstNameEnd = HeaderStart + vlxformat::PackedName{}.size();
    std::array<std::uint8_t, FirstNameEnd> head{};
    std::int64_t size = source.Size();
    auto held = static_cast<std::size_t>(std::clamp<std::int64_t>(size, 0, FirstNameEnd));
    if (!source.Read(0, std::span(head.data(), held))) return {PlaceKind::NoImage, "cannot be read"};
    auto zero = [](std::uint8_t b) { return b == 0; };
    std::span<const std::uint8_t> magic(head.data(), std::min<std::size_t>(held, 4));
    if (held >= 4 && std::ranges::equal(magic, vlxformat::ImageMagic)) return {PlaceKind::Image, {}};
    if (!std::ranges::all_of(magic, zero)) {
        std::string shown;
        for (std::uint8_t b : magic) shown += (shown.empty() ? "" : " ") + vlxformat::HexByte(b);
        return {PlaceKind::NoImage, "not a VLX image (magic " + shown + ")"};
    }
    if (held < HeaderStart) {
        if (wholeInput) return {PlaceKind::CutImage, {}};
        return {PlaceKind::NoImage, "no image here: " + std::to_string(held) + " bytes before the end of the file"};
    }
    std::int32_t count = vlxformat::DecodeCount(head.data());
    // An empty build list cut off leaves zeros too, and holds nothing.
    if (count == 0) return {PlaceKind::NoImage, "no image here: four zero bytes and an entry count of 0"};
    if (count < 0) {
        return {PlaceKind::NoImage, "no image here: four zero bytes and an entry count of " + std::to_string(count) +
                                        ", which no build writes"};
    }
    if (std::any_of(head.begin() + HeaderStart, head.begin() + static_cast<std::ptrdiff_t>(held), zero)) {
        return {PlaceKind::NoImage, "no image here: four zero bytes, an entry count of " + std::to_string(count) +
                                        " and a zero byte in the first name, which no build writes"};
    }
    return {PlaceKind::CutImage, {}};
}

std::string HeaderStatusText(HeaderStatus status, const ImageHeader& header) {
    switch (status) {
        case HeaderStatus::Ok: return {};
        case HeaderStatus::TooShort:
            return header.available == 0 ? "empty file: cut off by an interrupted build"
                                         : std::to_string(header.available) +
                                               " bytes, shorter than magic and entry count: cut off by an interrupted build";
        case HeaderStatus::NegativeCount: return "entry count " + std::to_string(header.count) + " is negative";
        case HeaderStatus::DirectoryPastEnd:
            return "entry count " + std::to_string(header.count) + " needs a header of " +
                   std::to_string(header.headerBytes) + " bytes, past the end of the file (" +
                   std::to_string(header.available) + " bytes)";
        case HeaderStatus::ReadFailed: return "cannot be read";
    }
    return {};
}

std::string MagicText(const std::array<std::uint8_t, 4>& magic) {
    std::string text;
    for (std::uint8_t b : magic) {
        if (!text.empty()) text += ' ';
        text += vlxformat::HexByte(b);
    }
    return text;
}

std::string OffsetText(std::int64_t offset) { return vlxformat::HexLong(static_cast<std::int32_t>(offset)) + "h"; }

}  // namespace vlxformat

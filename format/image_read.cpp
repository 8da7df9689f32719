// Reading and checking an image through the face: vlxinfo's readers over the bytes in memory.
#include <algorithm>

#include "byte_access.h"
#include "image_check.h"
#include "image_find.h"
#include "image_reader.h"
#include "layout_inference.h"
#include "vlxcore.h"

namespace vlxcore {

namespace {

// Where a header that cannot be read fails: the count field for a negative count, the input's end
// for one that ends too soon.
std::int64_t HeaderFault(vlxformat::HeaderStatus status, std::size_t offset, std::size_t inputSize) {
    constexpr std::int64_t CountField = 4;
    if (status == vlxformat::HeaderStatus::NegativeCount) return static_cast<std::int64_t>(offset) + CountField;
    return static_cast<std::int64_t>(inputSize);
}

MagicKind KindOf(vlxformat::MagicKind kind) {
    switch (kind) {
        case vlxformat::MagicKind::Valid: return MagicKind::Valid;
        case vlxformat::MagicKind::Zero: return MagicKind::Zero;
        case vlxformat::MagicKind::Other: break;
    }
    return MagicKind::Other;
}

std::vector<Finding> Findings(std::vector<vlxformat::Finding> found) {
    std::vector<Finding> findings;
    findings.reserve(found.size());
    for (vlxformat::Finding& finding : found) {
        Severity severity = finding.severity == vlxformat::Severity::Warning ? Severity::Warning : Severity::Problem;
        findings.push_back({severity, std::move(finding.text), finding.count});
    }
    return findings;
}

}  // namespace

ByteView Image::Data(const ImageEntry& entry) const {
    if (entry.dataLength <= 0) return {};
    return ByteView(bytes).subspan(static_cast<std::size_t>(entry.offset), static_cast<std::size_t>(entry.dataLength));
}

Result<Image> ReadImage(ByteView input, std::size_t offset) {
    if (offset > input.size()) {
        return MakeError(ErrorCode::Format, "the offset " + std::to_string(offset) + " lies past the input's end (" +
                                                std::to_string(input.size()) + " bytes)",
                         static_cast<std::int64_t>(input.size()));
    }
    ByteView rest = input.subspan(offset);
    vlxformat::MemorySource source(rest);
    vlxformat::ImageHeader header;
    vlxformat::HeaderStatus status = vlxformat::ReadImageHeader(source, header);
    if (status != vlxformat::HeaderStatus::Ok) {
        return MakeError(ErrorCode::Format, vlxformat::HeaderStatusText(status, header),
                         HeaderFault(status, offset, input.size()));
    }
    // Without an offset the input is the image alone, as for vlxinfo without --offset.
    bool whole = offset == 0;
    vlxformat::ImageLayout layout = vlxformat::InferLayout(header, whole);
    Image image;
    image.wholeInput = whole;
    image.magic = KindOf(header.magicKind);
    image.imageLength = layout.imageBytes;
    image.entries.reserve(header.entries.size());
    for (std::size_t position = 0; position < header.entries.size(); ++position) {
        vlxformat::DirectoryEntry stored = header.entries[position];
        vlxformat::EntryLength length = layout.lengths[position];
        ImageEntry& entry = image.entries.emplace_back();
        entry.index = stored.index;
        entry.packedName = stored.name;
        entry.name = vlxformat::TrimmedName(stored.name);
        entry.offset = stored.offset;
        entry.storedSize = stored.storedSize;
        entry.length = length.length.value_or(-1);
        entry.ambiguous = length.ambiguous;
        entry.dataLength = vlxformat::TakenLength(stored, length, header.available);
        entry.overlaps = layout.overlapping[position];
    }
    image.bytes.assign(rest.begin(), rest.end());
    return image;
}

std::vector<Finding> CheckImage(ByteView input, std::size_t offset) {
    ByteView rest = input.subspan(std::min(offset, input.size()));
    vlxformat::MemorySource source(rest);
    return Findings(vlxformat::CheckImage(source, offset == 0));
}

Place ClassifyPlace(ByteView input, std::size_t offset) {
    vlxformat::MemorySource source(input.subspan(std::min(offset, input.size())));
    vlxformat::PlaceHolding place = vlxformat::ClassifyPlace(source, offset == 0);
    PlaceKind kind = place.kind == vlxformat::PlaceKind::Image      ? PlaceKind::Image
                     : place.kind == vlxformat::PlaceKind::CutImage ? PlaceKind::CutImage
                                                                    : PlaceKind::NoImage;
    return {kind, std::move(place.reason)};
}

std::vector<FoundFile> FindFiles(ByteView input) {
    vlxformat::MemorySource source(input);
    std::vector<FoundFile> found;
    // Memory cannot fail to be read.
    (void)vlxformat::FindFiles(source, [&](const FoundFile& file) { found.push_back(file); });
    return found;
}

std::vector<Finding> CheckImage(const Image& image) {
    vlxformat::MemorySource source(image.bytes);
    return Findings(vlxformat::CheckImage(source, image.wholeInput));
}

}  // namespace vlxcore

// The image patcher's run: usage, banner, offset, the two files, padding, placement, "Done.".
#include "vlxpatch.h"

#include <array>

#include "args.h"
#include "block_copy.h"
#include "console.h"
#include "integer_text.h"
#include "same_file.h"
#include "tool_frame.h"

namespace vlxpatch {
using namespace support;
namespace {

constexpr std::string_view Banner = "VLXPATCH v1.0 by Norvane";
constexpr std::string_view Usage = "USAGE: VLXPATCH <binfile> <offset> <file.VLX>";
constexpr std::string_view TargetStart = "Adding VLX to ";
constexpr std::string_view TargetOffset = " at offset ";
constexpr std::string_view TargetEnd = ":";
constexpr std::string_view PaddingStart = "Padding ";
constexpr std::string_view PaddingEnd = " bytes...";
constexpr std::string_view ApplyStart = "Applying VLX file: ";
constexpr std::string_view ApplyEnd = " ...";
constexpr std::string_view DoneLine = "Done.";
constexpr std::string_view QuoteStart = "Error: \"";
constexpr std::string_view BadOffsetEnd = "\" is not a valid offset.";
constexpr std::string_view SameFileEnd = "\" is the binary file itself.";

constexpr int BadOffsetStatus = 4;
constexpr int SameFileStatus = 5;

}  // namespace

std::int64_t PaddingCount(std::int64_t binarySize, std::int32_t offset) {
    return binarySize < offset ? offset - binarySize : 0;
}

void PadBinary(BinaryFile& binary, std::int64_t count, std::span<unsigned char> buffer) {
    Seek(binary, FileSize(binary));
    WriteZeros(binary, count, buffer);
}

void PlaceImage(BinaryFile& binary, BinaryFile& image, std::int32_t offset, std::int64_t imageSize,
                std::span<unsigned char> buffer) {
    // Exactly the size measured at the opening: an image that grows meanwhile (or is the binary
    // itself) cannot keep the copy going, and one that shrinks fails the run rather than end "Done.".
    Seek(binary, offset);
    CopyPlanned(image, binary, imageSize, buffer);
}

int RunVlxPatch() {
    if (ArgCount() < 3) {
        ConsoleLine({Banner});
        ConsoleLine({Usage});
        return UsageStatus;
    }
    // Names are used whole, and printed as far as a console text holds them.
    const std::string binaryName = ArgName(1);
    const std::string offsetWord = ArgText(2);
    const std::string imageName = ArgName(3);

    ConsoleLine({Banner});
    std::optional<std::int32_t> offset = TextToCount(offsetWord);
    if (!offset) {
        // Nothing is opened: a mistyped offset must not put the image over the start of the binary.
        ConsoleLine({QuoteStart, offsetWord, BadOffsetEnd});
        return BadOffsetStatus;
    }
    ConsoleLine({TargetStart, ArgText(1), TargetOffset, DecimalText(*offset), TargetEnd});

    BinaryFile binary;
    OpenExisting(binary, binaryName);
    BinaryFile image;
    OpenReadOnly(image, imageName);
    if (SameFile(IdentityOf(binary), IdentityOf(image))) {
        ConsoleLine({QuoteStart, ArgText(3), SameFileEnd});
        return SameFileStatus;
    }
    const std::int64_t imageSize = FileSize(image);

    std::array<unsigned char, PatchChunkSize> buffer;
    std::int64_t padding = PaddingCount(FileSize(binary), *offset);
    if (padding > 0) {
        ConsoleLine({PaddingStart, DecimalText(padding), PaddingEnd});
        PadBinary(binary, padding, buffer);
    }
    ConsoleLine({ApplyStart, ArgText(3), ApplyEnd});
    PlaceImage(binary, image, *offset, imageSize, buffer);

    Close(image);
    Close(binary);
    ConsoleLine({DoneLine});
    return 0;
}

}  // namespace vlxpatch

// The file head copier's run: the checks of the three words in their fixed order, then the copy.
#include "headcopy.h"

#include <array>

#include "args.h"
#include "block_copy.h"
#include "console.h"
#include "integer_text.h"
#include "same_file.h"
#include "tool_frame.h"

namespace headcopy {
using namespace support;
namespace {

constexpr std::string_view Banner = "HEADCOPY v1.0 by Norvane";
constexpr std::string_view Purpose = "Takes the first n bytes of a file, and saves them into another.";
constexpr std::string_view Usage = "Usage: HEADCOPY <origin> <destination> <size>";
constexpr std::string_view FileStart = "Error: file \"";
constexpr std::string_view NotFoundEnd = "\" not found.";
constexpr std::string_view CannotCreateStart = "Error: Couldn't create file \"";
constexpr std::string_view CannotCreateEnd = "\"";
constexpr std::string_view BadSizeStart = "Error: \"";
constexpr std::string_view BadSizeEnd = "\" is not a valid integer value.";
constexpr std::string_view ShortMiddle = "\" holds only ";
constexpr std::string_view ShortEnd = " bytes.";

constexpr int NoOriginStatus = 2;
constexpr int NoDestinationStatus = 3;
constexpr int BadSizeStatus = 4;
constexpr int ShortOriginStatus = 5;

int Refuse(std::string_view start, std::string_view word, std::string_view end, int status) {
    ConsoleLine({Banner});
    ConsoleLine({start, word, end});
    return status;
}

}  // namespace

std::int64_t CopyFileHead(BinaryFile& origin, BinaryFile& destination, std::int32_t size) {
    std::array<unsigned char, CopyChunkSize> buffer;
    return CopyBytes(origin, destination, size, buffer);
}

int RunHeadCopy() {
    if (ArgCount() < 3) {
        ConsoleLine({Banner});
        ConsoleLine({Purpose});
        ConsoleLine({Usage});
        return UsageStatus;
    }
    // Names are used whole, and printed as far as a console text holds them.
    const std::string originName = ArgName(1);
    const std::string destinationName = ArgName(2);
    const std::string sizeWord = ArgText(3);

    // Every refusal comes before the destination is created, so a refused run leaves it as it was.
    // Files already open at an early end are released by the process end.
    BinaryFile origin;
    OpenReadOnly(origin, originName, Unchecked);
    if (TakeIoError() != 0) return Refuse(FileStart, ArgText(1), NotFoundEnd, NoOriginStatus);
    std::optional<std::int32_t> size = TextToCount(sizeWord);
    if (!size) return Refuse(BadSizeStart, sizeWord, BadSizeEnd, BadSizeStatus);
    // Creating the origin itself as the destination would empty it before a byte is read.
    if (SameFile(IdentityOf(destinationName), IdentityOf(origin))) {
        return Refuse(CannotCreateStart, ArgText(2), CannotCreateEnd, NoDestinationStatus);
    }
    BinaryFile destination;
    Create(destination, destinationName, Unchecked);
    if (TakeIoError() != 0) return Refuse(CannotCreateStart, ArgText(2), CannotCreateEnd, NoDestinationStatus);

    std::int64_t copied = CopyFileHead(origin, destination, *size);
    Close(destination);
    Close(origin);
    if (copied < *size) {
        ConsoleLine({Banner});
        ConsoleLine({FileStart, ArgText(1), ShortMiddle, DecimalText(copied), ShortEnd});
        return ShortOriginStatus;
    }
    return 0;
}

}  // namespace headcopy

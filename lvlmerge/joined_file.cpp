// Writing the joined level file.
#include "joined_file.h"

#include <array>

#include "block_copy.h"

namespace lvlmerge {
using namespace support;
namespace {
constexpr std::array<unsigned char, 4> Magic = {'T', 'S', 'R', 'L'};
constexpr std::array<unsigned char, 4> EndMarker = {0, 0, 0, 0};
}  // namespace

void WriteMagic(BinaryFile& joined) { WriteBlock(joined, Magic.data(), Magic.size()); }

void WriteEndMarker(BinaryFile& joined) { WriteBlock(joined, EndMarker.data(), EndMarker.size()); }

AppendResult AppendPacked(BinaryFile& joined, std::string_view name) {
    BinaryFile packed;
    OpenReadOnly(packed, name);
    std::int64_t size = FileSize(packed);
    if (size > MaxEntrySize) {
        Close(packed);
        return {false, size};
    }
    const std::array<unsigned char, 2> sizeWord = {static_cast<unsigned char>(size & 0xFF),
                                                   static_cast<unsigned char>(size >> 8)};
    WriteBlock(joined, sizeWord.data(), sizeWord.size());
    // A file that grew since its size was taken gives no more than that size.
    std::array<unsigned char, CopyChunkSize> buffer;
    CopyPlanned(packed, joined, size, buffer);
    Close(packed);
    return {true, size};
}

}  // namespace lvlmerge

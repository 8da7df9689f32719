// Writing the joined level file.
#include "joined_file.h"

#include <array>

#include "block_copy.h"

namespace lvlmerge {
using namespace support;
using namespace vlxformat;

void WriteMagic(BinaryFile& joined) { WriteBlock(joined, JoinedMagic.data(), JoinedMagic.size()); }

void WriteEndMarker(BinaryFile& joined) { WriteBlock(joined, JoinedEndMarker.data(), JoinedEndMarker.size()); }

AppendResult AppendPacked(BinaryFile& joined, std::string_view name) {
    BinaryFile packed;
    OpenReadOnly(packed, name);
    std::int64_t size = FileSize(packed);
    if (size > MaxJoinedEntrySize) {
        Close(packed);
        return {false, size};
    }
    const std::array<std::uint8_t, 2> sizeWord = JoinedSizeWord(size);
    WriteBlock(joined, sizeWord.data(), sizeWord.size());
    // A file that grew since its size was taken gives no more than that size.
    std::array<unsigned char, CopyChunkSize> buffer;
    CopyPlanned(packed, joined, size, buffer);
    Close(packed);
    return {true, size};
}

}  // namespace lvlmerge

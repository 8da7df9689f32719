// The image patcher: places an image into a binary file at a byte offset, padding the binary with
// zero bytes up to the offset when it is shorter.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "binary_file.h"

namespace vlxpatch {

using namespace support;

// The padding and the image go through one buffer of this size.
inline constexpr std::size_t PatchChunkSize = 2048;

// How many zero bytes take a binary of binarySize bytes up to the offset (0 when it already reaches it).
std::int64_t PaddingCount(std::int64_t binarySize, std::int32_t offset);

// Appends count zero bytes to the end of the binary, in chunks of the buffer's size.
void PadBinary(BinaryFile& binary, std::int64_t count, std::span<unsigned char> buffer);
// Copies imageSize bytes of the image, from its start, into the binary from the offset on; an image
// that holds fewer by now ends the tool with 100 (a disk read error).
void PlaceImage(BinaryFile& binary, BinaryFile& image, std::int32_t offset, std::int64_t imageSize,
                std::span<unsigned char> buffer);

// The whole run over the argument words; gives the exit status.
int RunVlxPatch();

}  // namespace vlxpatch

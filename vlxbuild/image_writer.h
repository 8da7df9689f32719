// The image file (image_format.h): header and directory in name order, then every file's bytes at
// its planned offset, zeros everywhere else, padded to a whole bank.
// The magic is written last, once everything else is in place: an image whose first four bytes are
// zeros was cut off (by a fatal stop or an interrupt), whatever its length.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "binary_file.h"
#include "build_list.h"

namespace vlxbuild {

using namespace support;

inline constexpr std::size_t WriterChunkSize = 256;
// Exit status when the image would replace an input.
inline constexpr int ImageIsAnInputStatus = 5;

// Creates the image and writes it. Gives false, after printing the refusal, with nothing written, when
// the image's name reaches the build list or a listed file that is not an image (its bytes would be
// lost). A listed image may be replaced: a list that names the directory's every file names the image
// of the run before, and that entry is copied as far as it was planned.
bool WriteImage(const BuildList& list, std::string_view imagePath, std::string_view shownImage);
void WriteImageHeader(BinaryFile& image, const BuildList& list);
void WriteImageData(BinaryFile& image, const BuildList& list);
// Extends the image with zeros up to target when it is shorter, then sets the position there.
void SeekWithZeroFill(BinaryFile& image, std::int64_t target);
// Copies the listed file, exactly its planned full size, at the image's position; a file that holds
// fewer by now ends the tool with 100 (a disk read error), the image left without its magic.
void CopyRawData(BinaryFile& image, const BuildEntry& entry);
void PadToBank(BinaryFile& image);
// Puts the magic over the four zero bytes at the start, the image's last write.
void WriteImageMagic(BinaryFile& image);

}  // namespace vlxbuild

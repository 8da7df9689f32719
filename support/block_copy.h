// Chunked copying and zero filling between binary files, through a caller's fixed buffer, so memory
// never grows with the size of what is copied.
#pragma once

#include <cstdint>
#include <span>

#include "binary_file.h"

namespace support {

// Copies up to count bytes from the source's position to the target's position: one read of at
// most the buffer's size and one write of exactly what was read per chunk. Stops early at the end
// of the source, never waiting for bytes that do not come. Gives the number of bytes copied.
// Every read and write is checked.
std::int64_t CopyBytes(BinaryFile& source, BinaryFile& target, std::int64_t count, std::span<unsigned char> buffer,
                       Here here = Here::current());

// Copies exactly count bytes, a size planned from the source: a source that ends sooner (it shrank
// since its size was taken) is a failed read, and ends the tool by FatalStop with 100 once what it held
// has been copied. A source that grew gives no more than count.
void CopyPlanned(BinaryFile& source, BinaryFile& target, std::int64_t count, std::span<unsigned char> buffer,
                 Here here = Here::current());

// Writes count zero bytes at the target's position, in chunks of the buffer's size (the buffer is
// filled with zeros first). Every write is checked.
void WriteZeros(BinaryFile& target, std::int64_t count, std::span<unsigned char> buffer, Here here = Here::current());

}  // namespace support

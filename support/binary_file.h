// Binary files: read, written and positioned in bytes, with no buffer of their own, so every block
// is one transfer and what was written before a fatal stop is on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "io_error.h"
#include "platform/file_io.h"
#include "same_file.h"

namespace support {

// Move-only: one record owns the handle. A file still open when its record goes is released
// unchecked, as the end of the process would release it.
struct BinaryFile {
    std::string name;
    bool isOpen = false;
    platform::Handle handle;

    BinaryFile() = default;
    BinaryFile(BinaryFile&& other) noexcept;
    BinaryFile& operator=(BinaryFile&& other) noexcept;
    ~BinaryFile();
};

// Each operation comes checked (a failure ends the tool by FatalStop at the caller's line) and
// unchecked (given Unchecked: the failure code is left pending for TakeIoError).

// Opens an existing file with read and write access at position 0.
void OpenExisting(BinaryFile& file, std::string_view name, Here here = Here::current());
void OpenExisting(BinaryFile& file, std::string_view name, UncheckedTag);
// Opens an existing file for reading only, for files a tool only reads.
void OpenReadOnly(BinaryFile& file, std::string_view name, Here here = Here::current());
void OpenReadOnly(BinaryFile& file, std::string_view name, UncheckedTag);
// Creates the file, or truncates an existing one (its case-blind match included) to 0 bytes.
void Create(BinaryFile& file, std::string_view name, Here here = Here::current());
void Create(BinaryFile& file, std::string_view name, UncheckedTag);
// Creates the file as Create does, unless keep says that the existing file the name reaches (by any
// alias) must stay (see OpenToReplaceUnless): that one is left closed with its bytes as they are, and
// the call gives false.
bool CreateUnless(BinaryFile& file, std::string_view name, const KeepRule& keep, Here here = Here::current());

// Reads up to count bytes; fewer only at the end of the file.
std::size_t ReadBlock(BinaryFile& file, void* buffer, std::size_t count, Here here = Here::current());
std::size_t ReadBlock(BinaryFile& file, void* buffer, std::size_t count, UncheckedTag);
// Writes count bytes at the position; placing fewer fails with 101.
void WriteBlock(BinaryFile& file, const void* buffer, std::size_t count, Here here = Here::current());
void WriteBlock(BinaryFile& file, const void* buffer, std::size_t count, UncheckedTag);

std::int64_t FileSize(const BinaryFile& file, Here here = Here::current());
std::int64_t FileSize(const BinaryFile& file, UncheckedTag);
std::int64_t FilePosition(const BinaryFile& file, Here here = Here::current());
std::int64_t FilePosition(const BinaryFile& file, UncheckedTag);
void Seek(BinaryFile& file, std::int64_t position, Here here = Here::current());
void Seek(BinaryFile& file, std::int64_t position, UncheckedTag);
// True when the position is at or beyond the size.
bool AtEnd(const BinaryFile& file, Here here = Here::current());
bool AtEnd(const BinaryFile& file, UncheckedTag);
// Closes the file; it is closed afterwards even when the system reports a failure.
void Close(BinaryFile& file, Here here = Here::current());
void Close(BinaryFile& file, UncheckedTag);

}  // namespace support

// Binary file operations over the platform layer.
#include "binary_file.h"

#include <utility>

#include "platform/error_codes.h"
#include "platform/file_io.h"
namespace support {
namespace {

// The file takes the name and the handle even when the open fails; isOpen alone tells whether the
// handle may be used.
void OpenWith(BinaryFile& file, std::string_view name, platform::OpenMode mode) {
    file.name = name;
    platform::Handle handle;
    int code = platform::OpenFile(name, mode, handle);
    file.isOpen = code == 0;
    file.handle = handle;
    SetIoError(code);
}

// A failure of an operation on a closed file, or of the system call itself, is left pending.
bool Usable(const BinaryFile& file) {
    if (file.isOpen) return true;
    SetIoError(platform::CodeFileNotOpen);
    return false;
}

}  // namespace

// The source is left closed and without a handle, so its destructor closes nothing and the handle
// keeps one owner.
BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : name(std::move(other.name)), isOpen(std::exchange(other.isOpen, false)),
      handle(std::exchange(other.handle, platform::NoHandle)) {}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
    // Assigned to itself, the file would close the handle it is meant to keep.
    if (this != &other) {
        // The target's own file is closed before its handle is overwritten, which would otherwise
        // leak it. The result is dropped, so a failure here never becomes the pending code.
        if (isOpen) (void)platform::CloseHandle(handle);
        name = std::move(other.name);
        isOpen = std::exchange(other.isOpen, false);
        handle = std::exchange(other.handle, platform::NoHandle);
    }
    return *this;
}

BinaryFile::~BinaryFile() {
    if (isOpen) (void)platform::CloseHandle(handle);
}

void OpenExisting(BinaryFile& file, std::string_view name, UncheckedTag) {
    OpenWith(file, name, platform::OpenMode::ReadWrite);
}
void OpenReadOnly(BinaryFile& file, std::string_view name, UncheckedTag) {
    OpenWith(file, name, platform::OpenMode::ReadOnly);
}
void Create(BinaryFile& file, std::string_view name, UncheckedTag) { OpenWith(file, name, platform::OpenMode::Create); }

std::size_t ReadBlock(BinaryFile& file, void* buffer, std::size_t count, UncheckedTag) {
    // Usable comes first, so even a read of 0 bytes from a closed file leaves a failure pending.
    if (!Usable(file) || count == 0) return 0;
    std::size_t got = 0;
    // The end of the file is no failure: it shows only as a count below the one asked for, so
    // callers must look at the result.
    SetIoError(platform::ReadFully(file.handle, buffer, count, got));
    return got;
}

void WriteBlock(BinaryFile& file, const void* buffer, std::size_t count, UncheckedTag) {
    if (!Usable(file) || count == 0) return;
    SetIoError(platform::WriteFully(file.handle, buffer, count));
}

// A result of 0 can mean an empty file or a failure; after an unchecked call only the pending code
// tells them apart.
std::int64_t FileSize(const BinaryFile& file, UncheckedTag) {
    std::int64_t size = 0;
    if (Usable(file)) SetIoError(platform::SizeOf(file.handle, size));
    return size;
}

std::int64_t FilePosition(const BinaryFile& file, UncheckedTag) {
    std::int64_t position = 0;
    if (Usable(file)) SetIoError(platform::PositionOf(file.handle, position));
    return position;
}

void Seek(BinaryFile& file, std::int64_t position, UncheckedTag) {
    if (Usable(file)) SetIoError(platform::SeekTo(file.handle, position));
}

bool AtEnd(const BinaryFile& file, UncheckedTag) {
    // A file that cannot be used counts as ended, as does one whose position or size cannot be
    // had, so a loop that reads until AtEnd stops instead of spinning on a failure.
    if (!Usable(file)) return true;
    std::int64_t position = 0;
    std::int64_t size = 0;
    int code = platform::PositionOf(file.handle, position);
    // The size is asked for only when the position was had, so the first failure is the one
    // stored.
    if (code == 0) code = platform::SizeOf(file.handle, size);
    SetIoError(code);
    // At or beyond, because a Seek may have put the position past the size.
    return code != 0 || position >= size;
}

void Close(BinaryFile& file, UncheckedTag) {
    if (!Usable(file)) return;
    // Marked closed before the system call, so that neither a failed close nor the destructor
    // leads to a second close of the same handle.
    file.isOpen = false;
    SetIoError(platform::CloseHandle(file.handle));
    file.handle = platform::NoHandle;
}

// The checked forms run the unchecked one and then test the pending code, not the result of this
// call alone: a failure left by an earlier unchecked operation and not yet taken with TakeIoError
// also ends the tool here.
void OpenExisting(BinaryFile& file, std::string_view name, Here here) {
    OpenExisting(file, name, Unchecked);
    CheckIo(here);
}
void OpenReadOnly(BinaryFile& file, std::string_view name, Here here) {
    OpenReadOnly(file, name, Unchecked);
    CheckIo(here);
}
void Create(BinaryFile& file, std::string_view name, Here here) {
    Create(file, name, Unchecked);
    CheckIo(here);
}
bool CreateUnless(BinaryFile& file, std::string_view name, const KeepRule& keep, Here here) {
    file.name = name;
    ReplaceOpen opened = OpenToReplaceUnless(name, keep);
    // A kept file returns before isOpen, handle and the pending code are touched; only the name
    // has been set.
    if (opened.kept) return false;
    file.isOpen = opened.code == 0;
    file.handle = opened.handle;
    SetIoError(opened.code);
    CheckIo(here);
    return true;
}
std::size_t ReadBlock(BinaryFile& file, void* buffer, std::size_t count, Here here) {
    std::size_t got = ReadBlock(file, buffer, count, Unchecked);
    CheckIo(here);
    return got;
}
void WriteBlock(BinaryFile& file, const void* buffer, std::size_t count, Here here) {
    WriteBlock(file, buffer, count, Unchecked);
    CheckIo(here);
}
std::int64_t FileSize(const BinaryFile& file, Here here) {
    std::int64_t size = FileSize(file, Unchecked);
    CheckIo(here);
    return size;
}
std::int64_t FilePosition(const BinaryFile& file, Here here) {
    std::int64_t position = FilePosition(file, Unchecked);
    CheckIo(here);
    return position;
}
void Seek(BinaryFile& file, std::int64_t position, Here here) {
    Seek(file, position, Unchecked);
    CheckIo(here);
}
bool AtEnd(const BinaryFile& file, Here here) {
    bool atEnd = AtEnd(file, Unchecked);
    CheckIo(here);
    return atEnd;
}
void Close(BinaryFile& file, Here here) {
    Close(file, Unchecked);
    CheckIo(here);
}

}  // namespace support

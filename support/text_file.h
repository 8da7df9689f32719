// Text files: read in lines and written in pieces through a 128-byte buffer. The console streams
// are text files too.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"
#include "platform/file_identity.h"
#include "platform/file_io.h"

namespace support {

inline constexpr std::size_t TextBufferSize = 128;
// A file opened for reading by name reads ahead in blocks of this size (the console stream keeps
// the text buffer).
inline constexpr std::size_t ReadBlockSize = 4096;

struct TextFile {
    enum class State { Closed, Reading, Writing };
    std::string name;
    State state = State::Closed;
    platform::Handle handle;
    // A character device (the console) gets every write handed over at once.
    bool isDevice = false;
    unsigned char buffer[TextBufferSize] = {};
    // The console: its blocks are handed over so that the interrupt handler, which writes out what
    // is left, never writes a block twice nor waits on a reader.
    bool console = false;
    // Written from the interrupt handler's point of view, so it is signal-safe to read: the buffer
    // holds fill bytes, of which the first sent are handed over already.
    volatile std::sig_atomic_t fill = 0;
    volatile std::sig_atomic_t sent = 0;
    std::size_t mark = 0;
    // The read-ahead block of a file opened by name for reading; empty otherwise.
    std::unique_ptr<unsigned char[]> readBlock;
    // Such a file's size when it was opened and the bytes read from it since: one that ends before
    // that size shrank while it was read, and its end reads as a disk read error (100), never as the
    // end of a shorter text. One that grows is read on to its end.
    std::int64_t sizeAtOpen = 0;
    std::int64_t bytesRead = 0;

    // Move-only, like BinaryFile: a file still open when its record goes is released unchecked and
    // its buffered text is not written, as at the end of the process.
    TextFile() = default;
    TextFile(TextFile&& other) noexcept;
    TextFile& operator=(TextFile&& other) noexcept;
    ~TextFile();
};

// Opens an existing file read-only (a read-only file can be read) and takes its size: a file that
// ends before it (it shrank) fails the read that finds its end with 100.
void OpenForReading(TextFile& file, std::string_view name, Here here = Here::current());
void OpenForReading(TextFile& file, std::string_view name, UncheckedTag);
// Creates the file (or truncates it) for writing.
void CreateForWriting(TextFile& file, std::string_view name, Here here = Here::current());
void CreateForWriting(TextFile& file, std::string_view name, UncheckedTag);
// Creates the file for writing as CreateForWriting does, unless the name reaches the file kept (by
// any alias): that one is left closed with its bytes as they are, and the call gives false. The file
// opened is told by its handle before it is truncated, so a name made meanwhile cannot slip by.
bool CreateForWritingUnless(TextFile& file, std::string_view name, const std::optional<platform::FileIdentity>& kept,
                            Here here = Here::current());
// Takes over a handle the process already has (the console streams).
void AttachHandle(TextFile& file, platform::Handle handle, TextFile::State state);

// Gives the next line in line; at the end of the text it gives the empty text. True when the line
// was cut to 255 characters.
bool ReadTextLine(TextFile& file, std::string& line, Here here = Here::current());
// True when no character is left, the next one is Ctrl-Z, or a failure code is pending.
bool TextAtEnd(TextFile& file, Here here = Here::current());

void WriteText(TextFile& file, std::string_view text);
// Writes CR LF and checks the line: a failure to hand over the buffer ends the tool.
void EndLine(TextFile& file, Here here = Here::current());
// Writes text and CR LF, checked.
void WriteLine(TextFile& file, std::string_view text, Here here = Here::current());
// Writes what is buffered, then the bytes in one transfer, checked: for a file whose whole text is
// made before it is written.
void WriteWhole(TextFile& file, std::string_view bytes, Here here = Here::current());
// Hands over what is buffered, leaving a failure pending.
void FlushText(TextFile& file);
// Writes out the buffer, then closes the file.
void Close(TextFile& file, Here here = Here::current());
void Close(TextFile& file, UncheckedTag);

}  // namespace support

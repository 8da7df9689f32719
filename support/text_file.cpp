// Text files over the platform layer.
#include "text_file.h"

#include <cstring>
#include <utility>

#include "line_rule.h"
#include "platform/console_io.h"
#include "platform/error_codes.h"
#include "platform/file_io.h"
#include "same_file.h"
namespace support {
namespace {

// An open that looked at its handle already knows whether it is a device.
void AttachKnown(TextFile& file, platform::Handle handle, TextFile::State state, bool isDevice) {
    file.handle = handle;
    file.state = state;
    file.isDevice = isDevice;
    file.fill = 0;
    file.sent = 0;
    file.mark = 0;
    file.sizeAtOpen = 0;
    file.bytesRead = 0;
}

void OpenWith(TextFile& file, std::string_view name, platform::OpenMode mode, TextFile::State state) {
    file.name = name;
    platform::Handle handle;
    int code = platform::OpenFile(name, mode, handle);
    SetIoError(code);
    if (code != 0) {
        file.state = TextFile::State::Closed;
        return;
    }
    AttachHandle(file, handle, state);
}

// Reads a text file one character at a time through its buffer; a pending failure reads as the end.
class BufferedSource {
public:
    explicit BufferedSource(TextFile& file) : file_(file) {}
    // Gives the next byte without consuming it, as 0 to 255, so a byte 0xFF is not mistaken for
    // the -1 of the end.
    int Peek() {
        if (file_.mark == static_cast<std::size_t>(file_.fill) && !Refill()) return -1;
        return Bytes()[file_.mark];
    }
    // Only after Peek gave a byte: a mark moved past fill would no longer equal it, and Peek would
    // read stale bytes instead of refilling.
    void Skip() { ++file_.mark; }

private:
    bool Refill() {
        if (PendingIoError() != 0 || file_.state != TextFile::State::Reading) return false;
        std::size_t got = 0;
        SetIoError(platform::ReadFully(file_.handle, Bytes(), file_.readBlock ? ReadBlockSize : TextBufferSize, got));
        file_.mark = 0;
        file_.fill = static_cast<std::sig_atomic_t>(got);
        file_.bytesRead += static_cast<std::int64_t>(got);
        if (got == 0 && PendingIoError() == 0 && ShrankWhileRead(file_.sizeAtOpen, file_.bytesRead)) {
            SetIoError(platform::CodeDiskReadError);
        }
        return got > 0 && PendingIoError() == 0;
    }
    unsigned char* Bytes() { return file_.readBlock ? file_.readBlock.get() : file_.buffer; }
    TextFile& file_;
};

}  // namespace

void AttachHandle(TextFile& file, platform::Handle handle, TextFile::State state) {
    AttachKnown(file, handle, state, platform::IsCharacterDevice(handle));
}

void OpenForReading(TextFile& file, std::string_view name, UncheckedTag) {
    OpenWith(file, name, platform::OpenMode::ReadOnly, TextFile::State::Reading);
    if (file.state != TextFile::State::Reading || file.isDevice) return;
    if (!file.readBlock) file.readBlock = std::make_unique<unsigned char[]>(ReadBlockSize);
    SetIoError(platform::SizeOf(file.handle, file.sizeAtOpen));
}
void CreateForWriting(TextFile& file, std::string_view name, UncheckedTag) {
    OpenWith(file, name, platform::OpenMode::Create, TextFile::State::Writing);
}
bool CreateForWritingUnless(TextFile& file, std::string_view name, const std::optional<platform::FileIdentity>& kept,
                            Here here) {
    file.name = name;
    file.state = TextFile::State::Closed;
    ReplaceOpen opened = OpenToReplaceUnless(name, [&](const FileIdentity& reached) { return SameFile(reached, kept); });
    if (opened.kept) return false;
    SetIoError(opened.code);
    if (opened.code == 0) AttachKnown(file, opened.handle, TextFile::State::Writing, opened.isCharacterDevice);
    CheckIo(here);
    return true;
}

void OpenForReading(TextFile& file, std::string_view name, Here here) {
    OpenForReading(file, name, Unchecked);
    CheckIo(here);
}
void CreateForWriting(TextFile& file, std::string_view name, Here here) {
    CreateForWriting(file, name, Unchecked);
    CheckIo(here);
}

bool ReadTextLine(TextFile& file, std::string& line, Here here) {
    if (file.state != TextFile::State::Reading) SetIoError(platform::CodeFileNotOpen);
    BufferedSource source(file);
    bool cut = vlxformat::ReadLineFrom(source, line);
    CheckIo(here);
    return cut;
}

bool TextAtEnd(TextFile& file, Here here) {
    if (file.state != TextFile::State::Reading) SetIoError(platform::CodeFileNotOpen);
    BufferedSource source(file);
    bool atEnd = vlxformat::AtTextEnd(source);
    CheckIo(here);
    return atEnd;
}

void FlushText(TextFile& file) {
    std::size_t held = static_cast<std::size_t>(file.fill);
    if (held == 0) return;
    // The console's count of sent bytes is passed along for the interrupt handler, which starts
    // writing at that offset.
    int code = file.console ? platform::HandOver(file.handle, file.buffer, held, file.sent)
                            : platform::WriteFully(file.handle, file.buffer, held);
    // The buffer is emptied after a failure too, so a block is not tried twice. fill goes to 0
    // before sent: an interrupt between the two sees nothing left to write, while the other order
    // would show the whole block as unsent.
    file.fill = 0;
    file.sent = 0;
    SetIoError(code);
}

void WriteText(TextFile& file, std::string_view text) {
    if (PendingIoError() != 0) return;
    if (file.state != TextFile::State::Writing) {
        SetIoError(platform::CodeFileNotOpen);
        return;
    }
    while (!text.empty()) {
        std::size_t held = static_cast<std::size_t>(file.fill);
        // With 100 bytes held, a text of 200 goes in as 28 (flush), 128 (flush) and 44, which stay
        // buffered.
        std::size_t take = std::min(text.size(), TextBufferSize - held);
        std::memcpy(file.buffer + held, text.data(), take);
        // Raised only after the copy, so the interrupt handler does not count bytes that are not
        // there yet.
        file.fill = static_cast<std::sig_atomic_t>(held + take);
        text.remove_prefix(take);
        if (static_cast<std::size_t>(file.fill) == TextBufferSize) {
            // A full buffer goes out at once, so room is left at the top of the loop; otherwise
            // take would be 0 and the loop would not end.
            FlushText(file);
            if (PendingIoError() != 0) return;
        }
    }
    if (file.isDevice) FlushText(file);
}

void WriteWhole(TextFile& file, std::string_view bytes, Here here) {
    if (PendingIoError() == 0 && file.state != TextFile::State::Writing) SetIoError(platform::CodeFileNotOpen);
    // The buffered text goes first to keep the order of the file; the bytes then bypass the
    // buffer.
    if (PendingIoError() == 0) FlushText(file);
    if (PendingIoError() == 0 && !bytes.empty()) SetIoError(platform::WriteFully(file.handle, bytes.data(), bytes.size()));
    CheckIo(here);
}

void EndLine(TextFile& file, Here here) {
    WriteText(file, "\r\n");
    CheckIo(here);
}

void WriteLine(TextFile& file, std::string_view text, Here here) {
    // Left unchecked here: a failure stays pending, the line end is then not written, and the
    // check in EndLine finds it.
    WriteText(file, text);
    EndLine(file, here);
}

void Close(TextFile& file, UncheckedTag) {
    if (file.state == TextFile::State::Closed) {
        SetIoError(platform::CodeFileNotOpen);
        return;
    }
    // After an earlier failure the buffered text is dropped, but the handle is still closed below.
    if (file.state == TextFile::State::Writing && PendingIoError() == 0) FlushText(file);
    file.state = TextFile::State::Closed;
    file.fill = 0;
    file.mark = 0;
    SetIoError(platform::CloseHandle(file.handle));
    file.handle = platform::NoHandle;
}

void Close(TextFile& file, Here here) {
    Close(file, Unchecked);
    CheckIo(here);
}

// The members' default values make a closed record, so the assignment finds no handle to release.
TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this != &other) {
        if (state != State::Closed) (void)platform::CloseHandle(handle);
        name = std::move(other.name);
        state = std::exchange(other.state, State::Closed);
        handle = std::exchange(other.handle, platform::NoHandle);
        isDevice = other.isDevice;
        std::memcpy(buffer, other.buffer, TextBufferSize);
        readBlock = std::move(other.readBlock);
        fill = other.fill;
        mark = other.mark;
        sizeAtOpen = other.sizeAtOpen;
        bytesRead = other.bytesRead;
    }
    return *this;
}

TextFile::~TextFile() {
    if (state != State::Closed) (void)platform::CloseHandle(handle);
}

}  // namespace support

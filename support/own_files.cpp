// The files of the tools of our own, through the platform's input rule, its exclusive creation and its
// guard for the temporary output.
#include "own_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "platform/c_streams.h"
#include "platform/error_codes.h"
#include "platform/signal_cleanup.h"
#include "platform/system_layer.h"
#include "utf8_path.h"

namespace support {
namespace {

namespace fs = std::filesystem;

// The errno a failure code of the file layer stands for, where the system left none (Windows).
int ErrnoOfCode(int code) {
    // Consulted when errno stayed 0 after a failed call, so the system's own number wins where
    // there is one. A code without a case here reads as EIO, a plain input/output error.
    switch (code) {
        case platform::CodeFileNotFound:
        case platform::CodePathNotFound: return ENOENT;
        case platform::CodeTooManyOpenFiles: return EMFILE;
        case platform::CodeAccessDenied: return EACCES;
        default: return EIO;
    }
}

// Flushes and closes, with the first failure's reason; a full device may only say so when flushed.
bool CloseStream(std::FILE*& file, std::string& failure) {
    // errno is cleared first and copied before fclose, which may overwrite it, so the flush's
    // reason wins over the close's. The stream is closed even after a failed flush, because fclose
    // releases it either way. The pointer is then nulled so that no destructor closes it again.
    errno = 0;
    bool flushed = std::fflush(file) == 0;
    int error = errno;
    bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!flushed || !closed) failure = ReasonText(error != 0 ? error : errno);
    return flushed && closed;
}

bool WriteBytes(std::FILE* file, const void* bytes, std::size_t count, std::string& failure) {
    errno = 0;
    // An empty write succeeds without calling fwrite, so an empty span with a null data pointer is
    // fine.
    if (count != 0 && std::fwrite(bytes, 1, count, file) != count) {
        failure = ReasonText(errno);
        return false;
    }
    return true;
}

std::optional<FileIdentity> IdentityOfRegular(const std::string& name) {
    // The kind is looked at first, so "-", a missing name, a directory or a device has no identity
    // to compare.
    if (name == StandardStreamName || platform::KindOf(Utf8Path(name)) != platform::PathKind::File) return std::nullopt;
    FileIdentity identity;
    if (platform::IdentityOfResolved(name, identity) != 0) return std::nullopt;
    return identity;
}

}  // namespace

std::string ReasonText(int error) { return std::strerror(error != 0 ? error : EIO); }

InputFile::~InputFile() {
    // Standard input's handle is only borrowed and stays open. After Release handed a file over,
    // handle_ is NoHandle and nothing is closed twice.
    if (handle_ != platform::NoHandle && !standardInput_) platform::CloseHandle(handle_);
}

bool InputFile::Open(const std::string& path) {
    if (path == StandardStreamName) {
        // size_ keeps its -1 here, so callers ask IsStandardInput before they rely on a size.
        standardInput_ = true;
        handle_ = platform::StandardHandle(platform::StandardStream::Input);
        return true;
    }
    errno = 0;
    int code = platform::OpenResolved(path, platform::OpenMode::ReadOnly, handle_);
    // A file whose size can't be taken counts as not opened; its handle is open by then and is
    // closed below.
    if (code == 0 && platform::SizeOf(handle_, size_) != 0) code = platform::CodeSystemFailure;
    if (code != 0) {
        // Saved before the close and the status lookup, either of which may change errno.
        int error = errno;
        if (handle_ != platform::NoHandle) platform::CloseHandle(handle_);
        handle_ = platform::NoHandle;
        std::error_code ignored;
        fs::file_status status = fs::status(Utf8Path(path), ignored);
        // Looked at after the failure, to choose better words: a directory reads as EISDIR
        // whatever code the open gave, and a special file is told apart from a name that is
        // missing.
        if (fs::is_directory(status)) {
            failure_ = ReasonText(EISDIR);
        } else if (code == platform::CodeFileNotFound && platform::NamesASpecialFile(Utf8Path(path))) {
            failure_ = "not a regular file";
        } else {
            failure_ = ReasonText(error != 0 ? error : ErrnoOfCode(code));
        }
        return false;
    }
    return true;
}

bool InputFile::Read(void* buffer, std::size_t count, std::size_t& got) {
    errno = 0;
    int code = platform::ReadFully(handle_, buffer, count, got);
    if (code != 0) failure_ = ReasonText(errno != 0 ? errno : ErrnoOfCode(code));
    return code == 0;
}

std::optional<FileIdentity> InputFile::Identity() const {
    FileIdentity identity;
    // For a file, take the identity before Release, which gives up the handle and leaves none to
    // ask.
    if (handle_ == platform::NoHandle || !platform::IdentityOfHandle(handle_, identity)) return std::nullopt;
    return identity;
}

std::FILE* InputFile::Release() {
    if (standardInput_) return stdin;
    errno = 0;
    std::FILE* file = platform::StreamOfHandle(handle_, "rb");
    // Given up whether or not a stream was made, since StreamOfHandle closes the handle when it
    // fails; closing it here too would be a double close.
    handle_ = platform::NoHandle;
    if (file == nullptr) failure_ = ReasonText(errno);
    return file;
}

bool ReadWholeInput(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes, std::string& failure) {
    bytes.clear();
    InputFile input;
    if (!input.Open(path)) {
        failure = input.Failure();
        return false;
    }
    constexpr const char* TooLarge = "file is too large";
    if (!input.IsStandardInput()) {
        // Checked before the reserve, so a huge file is refused without its size being allocated.
        // The cast is sound because an opened file's size is not the -1 of standard input.
        if (static_cast<std::uint64_t>(input.SizeAtOpen()) > limit) {
            failure = TooLarge;
            return false;
        }
        // Read into place, without the copies of a growing buffer.
        bytes.reserve(static_cast<std::size_t>(input.SizeAtOpen()));
    }
    std::uint8_t block[1 << 16];
    for (;;) {
        std::size_t got = 0;
        if (!input.Read(block, sizeof block, got)) {
            failure = input.Failure();
            return false;
        }
        // Compared by subtraction so that no sum can overflow; bytes never holds more than limit,
        // so the difference can't wrap. With a limit of 100000, a first full block of 65536 leaves
        // 34464, and a second read of 40000 is refused. On this and later failures, bytes still
        // holds what was read so far.
        if (got > limit - bytes.size()) {
            failure = TooLarge;
            return false;
        }
        bytes.insert(bytes.end(), block, block + got);
        // A short read means the end. An input of exactly 65536 bytes therefore takes a second
        // read, which gets 0.
        if (got < sizeof block) break;
    }
    // A file cut or grown meanwhile gives bytes of no version of it: as gzip says, its size changed.
    if (!input.IsStandardInput() && static_cast<std::int64_t>(bytes.size()) != input.SizeAtOpen()) {
        failure = "file size changed while it was read";
        return false;
    }
    return true;
}

bool WriteStandardOutput(std::span<const std::uint8_t> bytes, std::string& failure) {
    // In blocks, each flushed, so a stream written as it goes reports the first failed block.
    constexpr std::size_t Block = std::size_t{1} << 16;
    // For example, 150000 bytes go out as 65536, 65536 and 18928; min keeps the last block inside
    // the span.
    for (std::size_t at = 0; at < bytes.size(); at += Block) {
        if (!WriteBytes(stdout, bytes.data() + at, std::min(Block, bytes.size() - at), failure)) return false;
        errno = 0;
        if (std::fflush(stdout) != 0) {
            failure = ReasonText(errno);
            return false;
        }
    }
    errno = 0;
    // Reached for an empty span too, so text buffered earlier is flushed here. The stream's error
    // flag persists, so a failure of an earlier write is reported even when this flush succeeds;
    // errno may then be 0, hence the plain words.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        failure = errno != 0 ? ReasonText(errno) : "write failed";
        return false;
    }
    return true;
}

bool SameRegularFile(const std::string& first, const std::string& second) {
    return IsTheInput(second, IdentityOfRegular(first));
}

bool IsTheInput(const std::string& output, const std::optional<FileIdentity>& input) {
    return SameFile(IdentityOfRegular(output), input);
}

std::optional<fs::perms> PermissionsOf(const std::string& path) {
    if (path == StandardStreamName) return std::nullopt;
    std::error_code code;
    fs::file_status status = fs::status(Utf8Path(path), code);
    if (code || !fs::is_regular_file(status)) return std::nullopt;
    // perms::all covers the read, write and execute bits, so set-user-ID, set-group-ID and sticky
    // bits are not carried to the output.
    return status.permissions() & fs::perms::all;
}

NewFile::~NewFile() {
    // Closes a stream that Close never reached; its result is lost and the file stays, so call
    // Close to learn whether the data was written.
    if (file_ != nullptr) std::fclose(file_);
}

bool NewFile::Create(const std::string& path, bool replace) {
    fs::path name = Utf8Path(path);
    std::error_code code;
    fs::file_status status = fs::symlink_status(name, code);
    // symlink_status looks at the link itself, so a dangling link counts as existing and is
    // removed. A failed removal isn't reported here: the name is still taken, and the exclusive
    // creation below fails with EEXIST.
    if (replace && fs::exists(status) && !fs::is_directory(status)) fs::remove(name, code);
    errno = 0;
    file_ = platform::OpenStream(name, "wbx");
    if (file_ == nullptr) {
        int error = errno;
        if (error == EEXIST) {
            failure_ = replace ? "exists, under this name or one the system takes for it, and was not replaced"
                               : "exists (--force replaces it)";
        } else {
            failure_ = ReasonText(error);
        }
        return false;
    }
    return true;
}

bool NewFile::Write(std::span<const std::uint8_t> bytes) { return WriteBytes(file_, bytes.data(), bytes.size(), failure_); }

bool NewFile::Close() { return CloseStream(file_, failure_); }

ReplacedFile::~ReplacedFile() { Discard(); }

void ReplacedFile::Discard() {
    // The stream is closed before the removal, as Windows may refuse to remove an open file. An
    // output written in place has an empty temporary_, so nothing is removed for it. After a
    // successful Commit both members are empty and the destructor's call does nothing.
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) {
        std::error_code code;
        fs::remove(temporary_, code);
        temporary_.clear();
        platform::SignalCleanup::Disarm();
    }
}

bool ReplacedFile::Refuse() {
    // Shared by Open and Commit, so a name taken before the open and one taken during the writing
    // look the same to the caller.
    kept_ = true;
    failure_ = ReasonText(EEXIST);
    return false;
}

bool KeptName(const std::string& target) {
    fs::path path = Utf8Path(target);
    std::error_code code;
    // KindOf follows links but symlink_status doesn't: a link to a FIFO is still written in place,
    // while a dangling link counts as a taken name.
    return platform::KindOf(path) != platform::PathKind::Stream && fs::exists(fs::symlink_status(path, code));
}

bool ReplacedFile::Open(const std::string& target, std::optional<fs::perms> mode, Existing existing) {
    target_ = Utf8Path(target);
    mode_ = mode;
    existing_ = existing;
    std::error_code code;
    platform::PathKind kind = platform::KindOf(target_);
    // Comes before the directory check, so with Keep a directory is reported as an existing name,
    // with Kept set, and not as EISDIR.
    if (existing == Existing::Keep && KeptName(target)) return Refuse();
    if (kind == platform::PathKind::Directory) {
        failure_ = ReasonText(EISDIR);
        return false;
    }
    if (kind == platform::PathKind::Other) {
        failure_ = "is neither a file nor a stream (a block device or a socket?); nothing written";
        return false;
    }
    // Renaming over a device or a FIFO would put a regular file in its place: they are written in
    // place, as the shell's > writes them.
    if (kind == platform::PathKind::Stream) {
        errno = 0;
        // temporary_ stays empty, which later tells Commit to set no permissions and rename
        // nothing.
        file_ = platform::OpenStream(target_, "wb");
        if (file_ == nullptr) failure_ = ReasonText(errno);
        return file_ != nullptr;
    }
    if (kind == platform::PathKind::File) {
        // Through links the file itself is replaced, in its own directory, and the links stay.
        if (fs::is_symlink(fs::symlink_status(target_, code))) {
            // If "out" links to "data/real.bin", target_ becomes the full path of real.bin; the
            // temporary is then made in data, and the rename replaces real.bin, not the link.
            fs::path resolved = fs::canonical(target_, code);
            if (code) {
                failure_ = code.message();
                return false;
            }
            target_ = resolved;
        }
        // Permissions the caller gave win over the old file's. If the old ones can't be read,
        // mode_ stays empty and the file gets those of a new one.
        if (!mode_) {
            fs::file_status status = fs::status(target_, code);
            if (!code) mode_ = status.permissions() & fs::perms::all;
        }
    }
    std::random_device seed;
    std::mt19937 random(seed());
    int error = EEXIST;
    // Starting from EEXIST lets the first attempt run. Only a taken name is worth another random
    // one; any other error ends the loop at once, and 100 attempts bound it.
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "-%08x", static_cast<unsigned>(random()));
        // With the tool "apack" and the random value 0x1a2b the name is ".apack-00001a2b". It lies
        // in the target's own directory because a rename can't cross file systems.
        fs::path temporary = target_.parent_path() / Utf8Path("." + tool_ + name);
        std::string signalPath = Utf8Name(temporary);
        errno = 0;
        // The creation runs inside the guard's call, which gets the path first, so the file isn't
        // made before the guard knows its name.
        platform::SignalCleanup::CreateGuarded(signalPath.c_str(), [&] {
            file_ = platform::CreatePrivateStream(temporary);
            return file_ != nullptr;
        });
        error = errno;
        if (file_ != nullptr) {
            // Set only once the file is ours, so Discard can't remove another's file that had the
            // same name.
            temporary_ = temporary;
            return true;
        }
    }
    failure_ = "no new file can be made beside it: " + ReasonText(error);
    return false;
}

bool ReplacedFile::Write(std::span<const std::uint8_t> bytes) {
    return WriteBytes(file_, bytes.data(), bytes.size(), failure_);
}

bool ReplacedFile::Write(std::string_view text) { return WriteBytes(file_, text.data(), text.size(), failure_); }

bool ReplacedFile::Commit() {
    // The lasting permissions go on before the data is complete, let alone visible under its name.
    errno = 0;
    if (!temporary_.empty() && !platform::SetLastingMode(file_, temporary_, mode_)) {
        failure_ = ReasonText(errno);
        Discard();
        return false;
    }
    // The close comes before the file takes its final name, so a write error that shows up only at
    // the flush still leaves the target untouched.
    if (!CloseStream(file_, failure_)) {
        Discard();
        return false;
    }
    if (temporary_.empty()) return true;
    std::error_code code;
    if (existing_ == Existing::Keep) {
        // A second name for the new file fails where the name was taken since the open; on a file
        // system without links the check of the open stands and the file is renamed.
        fs::create_hard_link(temporary_, target_, code);
        if (code == std::errc::file_exists) {
            // Discard comes first to remove the temporary; Refuse then sets the reason and the
            // kept flag.
            Discard();
            return Refuse();
        }
        if (!code) {
            // Both names stand for the same file now, so removing the temporary one leaves the
            // data under the target.
            fs::remove(temporary_, code);  // the output is complete under its name either way
            temporary_.clear();
            platform::SignalCleanup::Disarm();
            return true;
        }
        code.clear();
    }
    // fs::rename replaces an existing file on Windows too, where std::rename refuses to.
    fs::rename(temporary_, target_, code);
    if (code) {
        failure_ = code.message();
        Discard();
        return false;
    }
    // The temporary name is gone after the rename; forgetting it keeps the destructor from
    // removing whatever may take that name later.
    temporary_.clear();
    platform::SignalCleanup::Disarm();
    return true;
}

}  // namespace support

// Reading the build list and its files through the platform layer: no state of the tools' own
// (console, pending failure) is touched, so any thread may build at once.
#include "list_files.h"

#include <optional>

#include "platform/case_blind.h"
#include "platform/error_codes.h"
#include "platform/file_io.h"

namespace vlxcapi {

namespace {

using vlxcore::Bytes;
using vlxcore::ErrorCode;
using vlxcore::MakeError;
using vlxcore::Result;

// The failures that say the path names no usable file, as vlxbuild's probe takes them.
bool SaysNoFile(int code) {
    return code == platform::CodeFileNotFound || code == platform::CodePathNotFound ||
           code == platform::CodeAccessDenied || code == platform::CodeDriveNotReady;
}

std::string Failure(std::string_view what, std::string_view path, int code) {
    return std::string(what) + " \"" + std::string(path) + "\" cannot be read (error " + std::to_string(code) + ")";
}

// The bytes of the file a path names, taken from base; std::nullopt when there is no usable file.
Result<std::optional<Bytes>> ReadNamedFile(std::string_view path, const std::string& base, std::string_view what) {
    std::string resolved;
    if (platform::ResolvePath(path, resolved, base) != 0) return std::optional<Bytes>{};
    platform::Handle handle;
    if (int code = platform::OpenFile(resolved, platform::OpenMode::ReadOnly, handle)) {
        if (SaysNoFile(code)) return std::optional<Bytes>{};
        return MakeError(ErrorCode::File, Failure(what, path, code));
    }
    std::int64_t size = 0;
    int code = platform::SizeOf(handle, size);
    Bytes bytes;
    if (code == 0) {
        // Exactly the size taken at the open, as vlxbuild copies what it planned.
        bytes.resize(static_cast<std::size_t>(size));
        std::size_t got = 0;
        code = platform::ReadFully(handle, bytes.data(), bytes.size(), got);
        // A file that shrank since its size was taken fails as vlxbuild's copy does (a disk read error).
        if (code == 0 && got != bytes.size()) code = platform::CodeDiskReadError;
    }
    int closed = platform::CloseHandle(handle);
    if (code == 0) code = closed;
    if (code != 0) return MakeError(ErrorCode::File, Failure(what, path, code));
    return std::optional<Bytes>{std::move(bytes)};
}

}  // namespace

Result<vlxcore::BuiltImage> BuildImageFromListFile(const std::string& listPath, const std::string& directory) {
    return BuildImageFromListFile(listPath, directory, [](std::string_view) { return std::optional<vlxcore::ByteView>(); });
}

Result<vlxcore::BuiltImage> BuildImageFromListFile(const std::string& listPath, const std::string& directory,
                                                   const MadeFiles& made) {
    std::string base = directory;
    if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
    Result<std::optional<Bytes>> list = ReadNamedFile(listPath, base, "the build list");
    if (!list) return list.error();
    if (!list->has_value()) {
        return MakeError(ErrorCode::File, Failure("the build list", listPath, platform::CodeFileNotFound));
    }
    return vlxcore::BuildImageFromList(**list, [&](std::string_view line) -> Result<std::optional<Bytes>> {
        if (std::optional<vlxcore::ByteView> bytes = made(line)) return std::optional<Bytes>(Bytes(bytes->begin(), bytes->end()));
        return ReadNamedFile(line, base, "the file");
    });
}

}  // namespace vlxcapi

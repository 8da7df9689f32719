// Reading the build list and its files through support's listed files: no state of the tools' own
// (console, pending failure) is touched, so any thread may build at once.
#include "list_files.h"

#include <optional>

#include "listed_files.h"

namespace vlxcapi {

namespace {

using vlxcore::Bytes;
using vlxcore::ErrorCode;
using vlxcore::MakeError;
using vlxcore::Result;

std::string Failure(std::string_view what, std::string_view path, int code) {
    return std::string(what) + " \"" + std::string(path) + "\" cannot be read (error " + std::to_string(code) + ")";
}

// The bytes of the file a path names, taken from base; std::nullopt when there is no usable file.
Result<std::optional<Bytes>> ReadNamedFile(std::string_view path, const std::string& base, std::string_view what) {
    support::ListedFileBytes file = support::ReadListedFile(path, base);
    switch (file.result) {
        case support::ListedFileBytes::Result::Read: return std::optional<Bytes>{std::move(file.bytes)};
        case support::ListedFileBytes::Result::NoFile: return std::optional<Bytes>{};
        case support::ListedFileBytes::Result::Failed: break;
    }
    return MakeError(ErrorCode::File, Failure(what, path, file.code));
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
    if (!list->has_value()) return MakeError(ErrorCode::File, "the build list \"" + listPath + "\" is not found");
    return vlxcore::BuildImageFromList(**list, [&](std::string_view line) -> Result<std::optional<Bytes>> {
        if (std::optional<vlxcore::ByteView> bytes = made(line)) return std::optional<Bytes>(Bytes(bytes->begin(), bytes->end()));
        return ReadNamedFile(line, base, "the file");
    });
}

}  // namespace vlxcapi

// The C entries of images: building, reading, checking.
#include <algorithm>
#include <cstring>
#include <memory>

#include "c_boundary.h"
#include "list_files.h"

using namespace vlxcapi;

namespace {

// Collects views of the caller's bytes, not copies, so the arrays must stay in place until the
// image is built. Success leaves error alone; the final GiveBytes fills it in.
int CheckFiles(const vlx_file* files, size_t count, std::vector<vlxcore::ListedFile>& listed, vlx_error* error) {
    if (files == nullptr && count != 0) return ArgumentError(error, "a NULL file array");
    listed.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (files[i].name == nullptr || (files[i].data == nullptr && files[i].size != 0)) {
            return ArgumentError(error, "a file with a NULL name or NULL bytes");
        }
        listed.push_back({files[i].name, View(files[i].data, files[i].size)});
    }
    return VLX_OK;
}

}  // namespace

extern "C" {

int vlx_image_build(const vlx_file* files, size_t count, vlx_bytes* image, vlx_error* error) {
    return Guarded(error, [&]() -> int {
        if (image == nullptr) return ArgumentError(error, "a NULL result");
        *image = {};
        std::vector<vlxcore::ListedFile> listed;
        // Any status other than 0 is a failure that CheckFiles has already written into error, so
        // it is passed on as it is.
        if (int status = CheckFiles(files, count, listed, error)) return status;
        vlxcore::Result<vlxcore::Bytes> built = vlxcore::BuildImage(listed);
        if (!built) return Fail(error, built.error());
        return GiveBytes(*built, image, error);
    });
}

int vlx_image_build_list(const char* list_path, const char* directory, vlx_bytes* image, vlx_bytes* not_found,
                         vlx_error* error) {
    return Guarded(error, [&]() -> int {
        if (image == nullptr) return ArgumentError(error, "a NULL result");
        *image = {};
        // Emptied before the list is read, so a failure to build leaves the caller an empty result
        // and not an old pointer.
        if (not_found != nullptr) *not_found = {};
        if (list_path == nullptr) return ArgumentError(error, "a NULL list path");
        vlxcore::Result<vlxcore::BuiltImage> built = BuildImageFromListFile(list_path, directory ? directory : "");
        if (!built) return Fail(error, built.error());
        // Listed files that were not found do not fail the call; this is where the caller learns
        // of them. Each line gets its own newline, so "a.bin" and "b.bin" become 12 bytes.
        if (not_found != nullptr) {
            vlxcore::Bytes lines;
            for (const std::string& line : built->notFound) {
                lines.insert(lines.end(), line.begin(), line.end());
                lines.push_back('\n');
            }
            if (int status = GiveBytes(lines, not_found, error)) return status;
        }
        // The lines were handed over just above. If the image cannot be, they are taken back, so
        // the failed call leaves nothing to free; vlx_bytes_free does nothing when not_found is
        // NULL.
        if (int status = GiveBytes(built->bytes, image, error)) {
            vlx_bytes_free(not_found);
            return status;
        }
        return VLX_OK;
    });
}

}  // extern "C"

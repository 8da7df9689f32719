// ReadListedFile over the platform layer's calls, which keep no state of their own.
#include "listed_files.h"

#include "platform/case_blind.h"
#include "platform/error_codes.h"
#include "platform/file_io.h"
#include "platform/system_layer.h"
#include "probe.h"

namespace support {

ListedFileBytes ReadListedFile(std::string_view path, const std::string& base) {
    ListedFileBytes file;
    std::string resolved;
    platform::Handle handle;
    if (platform::ResolvePath(path, resolved, base) != 0) {
        file.result = ListedFileBytes::Result::NoFile;
        return file;
    }
    // The resolved path is opened as it is: the length rule is the path's alone, not the base's too.
    if (int code = platform::OpenResolved(resolved, platform::OpenMode::ReadOnly, handle)) {
        file.result = SaysTheFileIsUnusable(code) ? ListedFileBytes::Result::NoFile : ListedFileBytes::Result::Failed;
        file.code = code;
        return file;
    }
    std::int64_t size = 0;
    int code = platform::SizeOf(handle, size);
    if (code == 0) {
        file.bytes.resize(static_cast<std::size_t>(size));
        std::size_t got = 0;
        code = platform::ReadFully(handle, file.bytes.data(), file.bytes.size(), got);
        if (code == 0 && got != file.bytes.size()) code = platform::CodeDiskReadError;
    }
    int closed = platform::CloseHandle(handle);
    file.code = code != 0 ? code : closed;
    file.result = file.code == 0 ? ListedFileBytes::Result::Read : ListedFileBytes::Result::Failed;
    if (file.code != 0) file.bytes.clear();
    return file;
}

}  // namespace support

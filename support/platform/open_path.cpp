// Opening by the tools' path rules: both separators, then the case-blind match; the system layer
// opens the resolved path.
#include <string>

#include "platform/case_blind.h"
#include "platform/error_codes.h"
#include "platform/file_io.h"
#include "platform/system_layer.h"

namespace platform {
namespace {

bool IsMissing(int code) { return code == CodeFileNotFound || code == CodePathNotFound; }

}  // namespace

int OpenFile(std::string_view path, OpenMode mode, Handle& handle) {
    handle = NoHandle;
    std::string resolved;
    int code = CodeFileNotFound;
    if (mode != OpenMode::Create) {
        // A name that opens as written is its own exact match; only a missing one needs the
        // case-blind look into its directories. Creating always looks first, so that it truncates
        // an existing match rather than making a second file.
        if (int refused = SeparatedPath(path, resolved)) return refused;
        if (resolved.empty()) return CodeFileNotFound;
        code = OpenResolved(resolved, mode, handle);
    }
    if (mode == OpenMode::Create || IsMissing(code)) {
        if (int refused = ResolvePath(path, resolved)) return refused;
        if (resolved.empty()) return CodeFileNotFound;
        code = OpenResolved(resolved, mode, handle);
    }
    if (code == 0 && mode == OpenMode::Create) NoteCreated(resolved);
    return code;
}

}  // namespace platform

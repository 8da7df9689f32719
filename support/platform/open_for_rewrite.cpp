// Opening a file to be replaced by the tools' path rules: the case-blind match, then the system
// layer's untruncating open.
#include "platform/open_for_rewrite.h"

#include "platform/case_blind.h"
#include "platform/error_codes.h"

namespace platform {

int OpenForRewrite(std::string_view path, Handle& handle, OpenedFile& opened) {
    handle = NoHandle;
    // As when creating, the existing match is looked for first, so that it is the one replaced.
    std::string resolved;
    if (int refused = ResolveOwnPath(path, resolved)) return refused;
    if (resolved.empty()) return CodeFileNotFound;
    int code = OpenResolvedForRewrite(resolved, handle, opened);
    if (code == 0) NoteOwnCreated(resolved);
    return code;
}

}  // namespace platform

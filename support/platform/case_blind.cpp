// Case-blind path resolution over the real directory tree.
#include "platform/case_blind.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/error_codes.h"
#include "name_match.h"
#include "platform/system_layer.h"

namespace platform {
namespace {

// The names of the directory last looked into.
// A tool that creates many new files in one directory (every one of them missing as written) looks
// them up here instead of listing the directory again for each. The directory's stamp (identity and
// modification time) tells when the index no longer holds; the tool's own creates are added as they
// happen. While the stamp holds, the index answers for names that exist as written too. (A change by
// another process between the look at the stamp and the tool's own create goes unseen.)
struct DirectoryIndex {
    bool listed = false;
    std::string directory;
    DirectoryStamp stamp;
    CaseBlindNames names;
};
// One per thread, so the library may resolve names in several threads at once.
thread_local DirectoryIndex lastIndex;

// A directory that is not there, or that may not be read, has no index: its names are taken as
// written, and the open that follows reports a missing one. Any other failure (a device error, no
// free handle) leaves a case-blind match unknown, and is the lookup's failure.
bool HasNoIndex(int code) { return code == CodeFileNotFound || code == CodePathNotFound || code == CodeAccessDenied; }

// The index of the directory, listed again when its stamp changed; a stamp already taken is passed.
// Gives 0 with the index, or none where the directory has none; or the code of a failure.
int IndexOf(const std::string& directory, const DirectoryIndex*& index, const DirectoryStamp* taken = nullptr) {
    index = nullptr;
    DirectoryStamp stamp;
    if (taken != nullptr) {
        stamp = *taken;
    } else if (int code = StampOfDirectory(directory, stamp)) {
        return HasNoIndex(code) ? 0 : code;
    }
    if (lastIndex.listed && lastIndex.directory == directory && lastIndex.stamp == stamp) {
        index = &lastIndex;
        return 0;
    }
    std::vector<std::string> names;
    lastIndex = DirectoryIndex{};
    if (int code = ListDirectory(directory, names)) return HasNoIndex(code) ? 0 : code;
    lastIndex.listed = true;
    lastIndex.directory = directory;
    lastIndex.stamp = stamp;
    for (const std::string& name : names) lastIndex.names.Add(name);
    index = &lastIndex;
    return 0;
}

// Who changes the directories while the tool runs: anyone (the stamp is looked at before the index
// answers), or the tool alone (the index, once listed, answers from the listing and the tool's own
// creates without a look at the directory).
enum class Writers { Anyone, ToolAlone };

// The entry a name stands for in its directory, none when the name is to be taken as written; 0, or
// the code of a failure to look. An index of that directory that still holds answers by itself,
// with one look at the directory's stamp (an exact match is in it too); otherwise a name that exists
// as written needs no listing.
int MatchInIndex(const std::string& directory, std::string_view name, const std::string& asWritten, Writers writers,
                 std::optional<std::string>& match) {
    match.reset();
    DirectoryStamp stamp;
    bool stamped = false;
    if (lastIndex.listed && lastIndex.directory == directory) {
        if (writers == Writers::ToolAlone) {
            match = lastIndex.names.Find(name);
            return 0;
        }
        int code = StampOfDirectory(directory, stamp);
        if (code != 0 && !HasNoIndex(code)) return code;
        stamped = code == 0;
        if (stamped && lastIndex.stamp == stamp) {
            match = lastIndex.names.Find(name);
            return 0;
        }
    }
    bool exists = false;
    if (int code = PathExists(asWritten, exists)) return code;
    if (exists) return 0;
    const DirectoryIndex* index = nullptr;
    if (int code = stamped ? IndexOf(directory, index, &stamp) : IndexOf(directory, index)) return code;
    if (index != nullptr) match = index->names.Find(name);
    return 0;
}

bool StartsWithDriveLetter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// A path longer than the tools' limit names no file; a drive letter names no directory where the
// system has no drives.
bool CannotExist(std::string_view path) {
    return path.size() > MaxPathLength || (StartsWithDriveLetter(path) && !SystemPathRules().drivesAreReal);
}

}  // namespace

void CaseBlindNames::Add(const std::string& name) { byFolded_[vlxformat::FoldedName(name)].insert(name); }

std::optional<std::string> CaseBlindNames::Find(std::string_view wanted) const {
    auto found = byFolded_.find(vlxformat::FoldedName(wanted));
    if (found == byFolded_.end()) return std::nullopt;
    const std::set<std::string>& matches = found->second;
    if (auto exact = matches.find(std::string(wanted)); exact != matches.end()) return *exact;
    return *matches.begin();
}

int SeparatedPath(std::string_view path, std::string& separated) {
    if (CannotExist(path)) return CodePathNotFound;
    separated = path;
    std::ranges::replace(separated, '\\', '/');
    return 0;
}

namespace {

int Resolve(std::string_view path, std::string& resolved, std::string_view base, Writers writers) {
    if (CannotExist(path)) return CodePathNotFound;
    // A drive letter that the system has (it passed CannotExist) starts a path of its own too.
    bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\' || StartsWithDriveLetter(path));
    resolved = absolute ? std::string_view{} : base;
    // A file system that matches names without case needs only the separators.
    if (SystemPathRules().namesFoldCase) {
        std::string separated;
        SeparatedPath(path, separated);
        resolved += separated;
        return 0;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view component = path.substr(start, end - start);
        std::string directory = resolved;
        if (!component.empty() && component != "." && component != "..") {
            std::string candidate = directory + std::string(component);
            std::optional<std::string> match;
            if (int failed = MatchInIndex(directory, component, candidate, writers, match)) return failed;
            if (match) candidate = directory + *match;
            resolved = candidate;
        } else {
            resolved += component;
        }
        if (end == path.size()) break;
        resolved += '/';
        start = end + 1;
    }
    return 0;
}

void Note(const std::string& path, Writers writers) {
    std::size_t slash = path.find_last_of('/');
    std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (SystemPathRules().namesFoldCase || !lastIndex.listed || lastIndex.directory != directory) return;
    // With the stamp left as it was, a lookup that looks at the directory lists it again.
    DirectoryStamp stamp;
    if (writers == Writers::Anyone && StampOfDirectory(directory, stamp) != 0) return;
    lastIndex.names.Add(path.substr(directory.size()));
    if (writers == Writers::Anyone) lastIndex.stamp = stamp;
}

}  // namespace

int ResolvePath(std::string_view path, std::string& resolved, std::string_view base) {
    return Resolve(path, resolved, base, Writers::Anyone);
}
int ResolveOwnPath(std::string_view path, std::string& resolved) { return Resolve(path, resolved, {}, Writers::ToolAlone); }
void NoteCreated(const std::string& path) { Note(path, Writers::Anyone); }
void NoteOwnCreated(const std::string& path) { Note(path, Writers::ToolAlone); }

}  // namespace platform

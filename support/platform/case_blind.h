// Case-blind path resolution: names on this platform match as on the original one, ignoring letter case.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// The names of one directory, looked up ignoring ASCII letter case.
class CaseBlindNames {
public:
    void Add(const std::string& name);
    // The entry that a name stands for: an exact match wins, otherwise the first case-blind match in
    // byte order; none when nothing matches.
    std::optional<std::string> Find(std::string_view wanted) const;

private:
    std::unordered_map<std::string, std::set<std::string>> byFolded_;
};

// The longest path of the tools' kind. A longer one names no file, never the file of its first
// MaxPathLength characters.
inline constexpr std::size_t MaxPathLength = 255;

// Turns a path of the tools' kind into the path to open: both slashes separate directories and every
// component that does not exist as written takes the name of its case-blind match, if there is one.
// Gives 0 and the resolved path, or the code 3 for a path that cannot exist: one that is longer than
// MaxPathLength, or starts with a drive letter where the system has no drives. A look into a directory
// on the way that fails other than for a missing or unreadable directory or name (a failed read of
// the directory, EIO) gives that failure's code: the match is unknown, never taken for none. Where
// the file system itself ignores case, only the separators change.
// A relative path is taken from base (a directory ending in "/") when one is given, as if that were
// the current directory; the length rule applies to the path alone.
int ResolvePath(std::string_view path, std::string& resolved, std::string_view base = {});
// The path with every backslash turned into a slash, without looking at the directories; 3 for a
// path that cannot exist.
int SeparatedPath(std::string_view path, std::string& separated);
// Tells the resolution that the tool itself has just created the (resolved) path.
void NoteCreated(const std::string& path);
// The same pair for a tool that takes itself for the only writer of the directory it creates in
// (the level pack splitter): a directory listed once answers from the listing and the tool's own
// creates, without a look at it for each name. A name another process makes there meanwhile, in
// other letter case than the tool's, goes unseen (the tool makes a second file beside it).
int ResolveOwnPath(std::string_view path, std::string& resolved);
void NoteOwnCreated(const std::string& path);

}  // namespace platform

// A build list as vlxbuild reads it (empty lines and lines that begin with "/" skipped, the line rule
// of the tools), the list and its paths resolved as vlxbuild run in a given directory resolves them
// (the current one by default): both slashes separate, and a name missing as written takes its
// case-blind match.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlxinfo {

struct ListedFile {
    std::string line;      // the path line as it stands
    bool cut = false;      // the line was longer than 255 characters: vlxbuild takes it as not found
    std::string resolved;  // the path to open, from the current directory (empty for a cut line)
    bool found = false;    // vlxbuild would add it (an existing file that is not a directory)
    std::int64_t size = 0;
    std::vector<std::string> searched;  // the directories where a case-blind lookup chose (rule_paths.h)
};

// The path lines of a list text, unresolved (pure).
std::vector<ListedFile> ListPathLines(std::string_view text);

// The directory as the start of a path: with a "/" after it unless it ends with one; empty for the
// current directory.
std::string DirectoryPrefix(const std::string& directory);

// The path from the current directory of what vlxbuild run in directory (empty: the current one)
// opens as path: 0 with resolved set; 3 when the path cannot name a file (past 255 characters, a
// drive letter where the system has none); or the code of a failed look into a directory on the
// way (a failed read of it), with which vlxbuild stops.
int PathFrom(const std::string& directory, std::string_view path, std::string& resolved);
// The reason for a code of PathFrom other than 0 and 3.
std::string LookupFailure(int code);

// Reads the list file as vlxbuild run in directory opens it and resolves every path line there;
// false, with reason set, when it cannot be read or a lookup fails. listPath is set to the list's path
// from the current directory.
bool ReadListedFiles(const std::string& directory, const std::string& list, std::string& listPath,
                     std::vector<ListedFile>& files, std::string& reason);

}  // namespace vlxinfo

// A build list as vlxbuild reads it (empty lines and lines that begin with "/" skipped, the line rule
// of the tools), its paths resolved from the list's directory as vlxbuild resolves them there: both
// slashes separate, and a name missing as written takes its case-blind match.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlxinfo {

struct ListedFile {
    std::string line;      // the path line as it stands
    bool cut = false;      // the line was longer than 255 characters: vlxbuild takes it as not found
    std::string resolved;  // the path to open, from the current directory
    bool found = false;    // vlxbuild would add it (an existing file that is not a directory)
    std::int64_t size = 0;
};

// The path lines of a list text, unresolved (pure).
std::vector<ListedFile> ListPathLines(std::string_view text);

// Reads the list file and resolves every path line; false, with reason set, when it cannot be read.
bool ReadListedFiles(const std::string& listPath, std::vector<ListedFile>& files, std::string& reason);

// A name for a Make rule or a depfile: a space or tab gets a backslash (backslashes before it
// doubled), "$" becomes "$$" and "#" becomes "\#".
std::string MakeEscaped(std::string_view name);

// "TARGET: LISTFILE file ..." with a continuation line for every file, ended by a line end.
std::string MakeRule(std::string_view target, std::string_view listPath, const std::vector<ListedFile>& files);

}  // namespace vlxinfo

// Reading and resolving a build list.
#include "list_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "line_rule.h"
#include "name_rules.h"
#include "own_files.h"
#include "rule_paths.h"
#include "stored_names.h"
#include "utf8_path.h"

namespace vlxinfo {
using namespace support;
using namespace vlxformat;
namespace {

// Only the first character of a line is tested, so a path that starts with a slash is dropped as a
// comment, while a slash later in the path is kept.
constexpr char CommentMark = '/';

// 0, or the code of a failed lookup.
int Resolve(const std::string& directory, ListedFile& file) {
    // A drive letter or a line past 255 characters names no file; an absolute path ignores the directory.
    if (int code = PathFrom(directory, file.line, file.resolved)) {
        // A path that cannot exist gives 0 with found unset, so it counts as one missing file; any
        // other code goes back to ReadListedFiles, which gives up the whole list.
        file.resolved.clear();
        return code == CodePathNotFound ? 0 : code;
    }
    if (file.resolved.empty()) return 0;
    file.searched = SearchedDirectories(DirectoryPrefix(directory), file.line, file.resolved);
    std::error_code code;
    auto status = std::filesystem::status(Utf8Path(file.resolved), code);
    // vlxbuild takes a directory or a socket as not found.
    if (code || !std::filesystem::exists(status) || std::filesystem::is_directory(status) ||
        std::filesystem::is_socket(status)) {
        return 0;
    }
    // Something that exists but is no regular file, such as a device, is neither opened nor
    // measured: it counts as found and its size stays untouched.
    if (std::filesystem::is_regular_file(status)) {
        // vlxbuild opens the file to see that it can be read.
        InputFile opened;
        if (!opened.Open(file.resolved)) return 0;
        // When this call fails, size becomes -1 and found stays unset, so size means something
        // only once found is set.
        file.size = static_cast<std::int64_t>(std::filesystem::file_size(Utf8Path(file.resolved), code));
        if (code) return 0;
    }
    file.found = true;
    return 0;
}

}  // namespace

// "a" becomes "a/" and "a/" stays. An empty directory stays empty, because adding the slash would
// turn relative paths into paths from the root.
std::string DirectoryPrefix(const std::string& directory) {
    return directory.empty() || directory.back() == '/' ? directory : directory + "/";
}

int PathFrom(const std::string& directory, std::string_view path, std::string& resolved) {
    return ResolvePath(path, resolved, DirectoryPrefix(directory));
}

std::string LookupFailure(int code) {
    return "the case-blind lookup failed with code " + std::to_string(code) + ", with which vlxbuild stops";
}

std::vector<ListedFile> ListPathLines(std::string_view text) {
    std::vector<ListedFile> lines;
    vlxformat::SpanSource source(text);
    std::string line;
    while (!vlxformat::AtTextEnd(source)) {
        bool cut = vlxformat::ReadLineFrom(source, line);
        if (line.empty() || line[0] == CommentMark) continue;
        ListedFile& file = lines.emplace_back();
        file.line = line;
        file.cut = cut;
    }
    return lines;
}

// On false, files is empty and reason is set; listPath keeps the resolved path when the failure
// came after its lookup.
bool ReadListedFiles(const std::string& directory, const std::string& list, std::string& listPath,
                     std::vector<ListedFile>& files, std::string& reason) {
    files.clear();
    if (int failed = PathFrom(directory, list, listPath)) {
        listPath.clear();
        reason = failed == CodePathNotFound ? "cannot be opened (no file can have this path)" : LookupFailure(failed);
        return false;
    }
    if (listPath.empty()) {
        reason = "cannot be opened (no file can have this path)";
        return false;
    }
    std::error_code code;
    if (std::filesystem::is_directory(Utf8Path(listPath), code)) {
        reason = "Is a directory";
        return false;
    }
    std::ifstream stream(Utf8Path(listPath), std::ios::binary);
    if (!stream) {
        reason = "cannot be opened (missing or not readable)";
        return false;
    }
    std::ostringstream text;
    // An empty list sets failbit on text, not on stream, so it goes on as a list of no files and
    // gives true.
    text << stream.rdbuf();
    if (stream.bad()) {
        reason = "cannot be read";
        return false;
    }
    files = ListPathLines(text.str());
    for (ListedFile& file : files) {
        // A cut line is not looked up, since its shortened text could name another file.
        if (file.cut) continue;
        // vlxbuild stops at a lookup that fails; what it lists past there is unknown.
        if (int failed = Resolve(directory, file)) {
            // The reason is built before the clear, because file refers to an element of files.
            reason = "lists " + ShownName(file.line) + ", but " + LookupFailure(failed);
            files.clear();
            return false;
        }
    }
    return true;
}

}  // namespace vlxinfo

// Reading and resolving a build list; the Make rule.
#include "list_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "line_rule.h"
#include "platform/case_blind.h"
#include "platform/c_streams.h"
#include "utf8_path.h"

namespace vlxinfo {

namespace {

constexpr char CommentMark = '/';

// The directory part of the list's path, with its separator, or nothing for a bare name.
std::string ListDirectory(const std::string& listPath) {
    std::size_t slash = listPath.find_last_of('/');
    return slash == std::string::npos ? std::string() : listPath.substr(0, slash + 1);
}

void Resolve(const std::string& directory, ListedFile& file) {
    // A drive letter or a line past 255 characters names no file; an absolute path ignores the directory.
    if (platform::ResolvePath(file.line, file.resolved, directory) != 0) return;
    std::error_code code;
    auto status = std::filesystem::status(Utf8Path(file.resolved), code);
    // vlxbuild takes a directory or a socket as not found.
    if (code || !std::filesystem::exists(status) || std::filesystem::is_directory(status) ||
        std::filesystem::is_socket(status)) {
        return;
    }
    if (std::filesystem::is_regular_file(status)) {
        // vlxbuild opens the file to see that it can be read.
        if (std::FILE* opened = platform::OpenStream(Utf8Path(file.resolved), "rb")) {
            std::fclose(opened);
        } else {
            return;
        }
        file.size = static_cast<std::int64_t>(std::filesystem::file_size(Utf8Path(file.resolved), code));
        if (code) return;
    }
    file.found = true;
}

}  // namespace

std::vector<ListedFile> ListPathLines(std::string_view text) {
    std::vector<ListedFile> lines;
    SpanSource source(text);
    std::string line;
    while (!AtTextEnd(source)) {
        bool cut = ReadLineFrom(source, line);
        if (line.empty() || line[0] == CommentMark) continue;
        ListedFile& file = lines.emplace_back();
        file.line = line;
        file.cut = cut;
    }
    return lines;
}

bool ReadListedFiles(const std::string& listPath, std::vector<ListedFile>& files, std::string& reason) {
    files.clear();
    std::error_code code;
    if (std::filesystem::is_directory(Utf8Path(listPath), code)) {
        reason = "Is a directory";
        return false;
    }
    std::ifstream list(Utf8Path(listPath), std::ios::binary);
    if (!list) {
        reason = "cannot be opened (missing or not readable)";
        return false;
    }
    std::ostringstream text;
    text << list.rdbuf();
    if (list.bad()) {
        reason = "cannot be read";
        return false;
    }
    std::string directory = ListDirectory(listPath);
    files = ListPathLines(text.str());
    for (ListedFile& file : files) {
        if (!file.cut) Resolve(directory, file);
    }
    return true;
}

std::string MakeEscaped(std::string_view name) {
    std::string escaped;
    std::size_t backslashes = 0;
    for (char c : name) {
        if (c == ' ' || c == '\t') {
            escaped.append(backslashes + 1, '\\');
        } else if (c == '$') {
            escaped += '$';
        } else if (c == '#') {
            escaped += '\\';
        }
        escaped += c;
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return escaped;
}

std::string MakeRule(std::string_view target, std::string_view listPath, const std::vector<ListedFile>& files) {
    std::string rule = MakeEscaped(target) + ": " + MakeEscaped(listPath);
    for (const ListedFile& file : files) {
        if (file.found) rule += " \\\n  " + MakeEscaped(file.resolved);
    }
    return rule + "\n";
}

}  // namespace vlxinfo

// Reading and resolving a build list.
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
using namespace support;
namespace {

constexpr char CommentMark = '/';

void Resolve(const std::string& directory, ListedFile& file) {
    // A drive letter or a line past 255 characters names no file; an absolute path ignores the directory.
    file.resolved = PathFrom(directory, file.line);
    if (file.resolved.empty()) return;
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

std::string DirectoryPrefix(const std::string& directory) {
    return directory.empty() || directory.back() == '/' ? directory : directory + "/";
}

std::string PathFrom(const std::string& directory, std::string_view path) {
    std::string resolved;
    if (platform::ResolvePath(path, resolved, DirectoryPrefix(directory)) != 0) return {};
    return resolved;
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

bool ReadListedFiles(const std::string& directory, const std::string& list, std::string& listPath,
                     std::vector<ListedFile>& files, std::string& reason) {
    files.clear();
    listPath = PathFrom(directory, list);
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
    text << stream.rdbuf();
    if (stream.bad()) {
        reason = "cannot be read";
        return false;
    }
    files = ListPathLines(text.str());
    for (ListedFile& file : files) {
        if (!file.cut) Resolve(directory, file);
    }
    return true;
}

}  // namespace vlxinfo

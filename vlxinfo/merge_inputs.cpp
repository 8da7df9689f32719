// MergeInputs: lvlmerge's directory search, over a given directory.
#include "merge_inputs.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "file_search.h"
#include "level_names.h"
#include "list_file.h"
#include "name_rules.h"
#include "rule_paths.h"
#include "utf8_path.h"

namespace vlxinfo {

using vlxformat::CompressorName;
using vlxformat::LevelPattern;
using vlxformat::PackedPattern;

bool MergeInputs(const std::string& directory, std::vector<std::string>& paths, std::vector<std::string>& searched,
                 std::string& failed, std::string& reason) {
    paths.clear();
    searched.clear();
    const std::string prefix = DirectoryPrefix(directory);
    std::vector<std::string> levels;
    std::vector<std::string> packed;
    std::error_code code;
    std::filesystem::directory_iterator entries(support::Utf8Path(directory.empty() ? "." : directory), code);
    for (; !code && entries != std::filesystem::directory_iterator(); entries.increment(code)) {
        std::string name;
        try {
            name = support::Utf8Name(entries->path().filename());
        } catch (const std::exception&) {
            // A name that is no text (Windows: a lone surrogate) could be a level file left unlisted.
            failed = directory;
            reason = "holds a name that cannot be read as text";
            return false;
        }
        // The search takes regular files, links followed, and leaves hidden ones out by its own rule
        // (on Windows the hidden and system files).
        bool level = support::MatchesPattern(LevelPattern, name);
        bool compressed = support::MatchesPattern(PackedPattern, name);
        if (!level && !compressed) continue;
        bool hidden = false;
        if (int look = support::IsHiddenFromSearch(prefix, name, hidden)) {
            failed = prefix + name;
            reason = "its attributes cannot be read (code " + std::to_string(look) + "): whether lvlmerge joins it is unknown";
            return false;
        }
        if (hidden) continue;
        // Only a name that leads to no file (a dangling link) is no file of the search: any other
        // failure to look at it fails lvlmerge's search, and the rule.
        std::error_code statusCode;
        std::filesystem::file_status status = entries->status(statusCode);
        if (statusCode && statusCode != std::errc::no_such_file_or_directory) {
            failed = DirectoryPrefix(directory) + name;
            reason = statusCode.message();
            return false;
        }
        if (!std::filesystem::is_regular_file(status)) continue;
        if (level) levels.push_back(name);
        if (compressed) packed.push_back(name);
    }
    if (code) {
        failed = directory;
        reason = code.message();
        return false;
    }
    std::ranges::sort(levels, support::ComesBefore);
    std::ranges::sort(packed, support::ComesBefore);
    std::set<std::string> ofLevels;
    for (const std::string& level : levels) ofLevels.insert(support::FoldedName(vlxformat::CompressedName(level)));
    std::string compressor;
    if (int lookup = PathFrom(directory, CompressorName, compressor)) {
        failed = prefix + std::string(CompressorName);
        reason = LookupFailure(lookup);
        return false;
    }
    paths.push_back(compressor);
    // A level file added to the directory, or removed, changes what lvlmerge joins.
    searched.push_back(directory.empty() ? "." : directory);
    for (std::string& other : SearchedDirectories(prefix, CompressorName, compressor)) searched.push_back(std::move(other));
    for (const std::string& level : levels) paths.push_back(prefix + level);
    for (const std::string& file : packed) {
        if (!ofLevels.contains(support::FoldedName(file))) paths.push_back(prefix + file);
    }
    return true;
}

}  // namespace vlxinfo

// MergeInputs: lvlmerge's directory search, over a given directory.
#include "merge_inputs.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "level_names.h"
#include "list_file.h"
#include "name_match.h"

namespace vlxinfo {

using vlxformat::CompressorName;
using vlxformat::LevelPattern;
using vlxformat::PackedPattern;

bool MergeInputs(const std::string& directory, std::vector<std::string>& paths, std::string& reason) {
    paths.clear();
    std::vector<std::string> levels;
    std::vector<std::string> packed;
    std::error_code code;
    std::filesystem::directory_iterator entries(directory.empty() ? "." : directory, code);
    for (; !code && entries != std::filesystem::directory_iterator(); entries.increment(code)) {
        std::string name;
        try {
            name = entries->path().filename().string();
        } catch (const std::exception&) {
            // A name outside the narrow character set (Windows) could be a level file left unlisted.
            reason = "holds a name that cannot be read as text";
            return false;
        }
        // The search takes regular files, links followed, and leaves hidden ones out.
        std::error_code statusCode;
        if (name.starts_with('.') || !std::filesystem::is_regular_file(entries->status(statusCode))) continue;
        if (vlxformat::MatchesPattern(LevelPattern, name)) levels.push_back(name);
        if (vlxformat::MatchesPattern(PackedPattern, name)) packed.push_back(name);
    }
    if (code) {
        reason = code.message();
        return false;
    }
    std::ranges::sort(levels, vlxformat::ComesBefore);
    std::ranges::sort(packed, vlxformat::ComesBefore);
    std::set<std::string> ofLevels;
    for (const std::string& level : levels) ofLevels.insert(vlxformat::FoldedName(vlxformat::CompressedName(level)));
    std::string prefix = DirectoryPrefix(directory);
    paths.push_back(PathFrom(directory, CompressorName));
    for (const std::string& level : levels) paths.push_back(prefix + level);
    for (const std::string& file : packed) {
        if (!ofLevels.contains(vlxformat::FoldedName(file))) paths.push_back(prefix + file);
    }
    return true;
}

}  // namespace vlxinfo

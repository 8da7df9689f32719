// The checks that keep each file of a join in one role, and their refusal lines.
#include "file_roles.h"

#include <optional>

#include "command_text.h"
#include "console.h"

namespace lvlmerge {

namespace {

constexpr std::string_view ErrorStart = "Error: ";
constexpr std::string_view IsLevelMiddle = " is the level file ";
constexpr std::string_view IsPackedMiddle = " is the compressed file of ";
constexpr std::string_view IsCompressorMiddle = " is the compressor ";
constexpr std::string_view BothMiddle = " and ";
constexpr std::string_view BothEnd = " compress into the same file ";

const std::size_t* Find(const std::map<FileIdentity, std::size_t>& files, const std::optional<FileIdentity>& identity) {
    if (!identity) return nullptr;
    auto found = files.find(*identity);
    return found == files.end() ? nullptr : &found->second;
}

}  // namespace

FileRoles::FileRoles(std::string_view destination, const std::vector<std::string>& levels)
    : destination_(destination), levels_(levels) {
    for (const std::string& level : levels_) packedNames_.push_back(MakeCompressCommand(level).packedName);
}

bool FileRoles::RefuseBeforeJoining() {
    const std::optional<FileIdentity> joined = IdentityOf(destination_);
    // Phase 2 would replace the compressor with the joined file.
    if (SameFile(IdentityOf(CompressorName), joined)) {
        ConsoleLine({ErrorStart, destination_, IsCompressorMiddle, CompressorName});
        return true;
    }
    if (const std::size_t* level = Find(levelFiles_, joined)) {
        ConsoleLine({ErrorStart, destination_, IsLevelMiddle, levels_[*level]});
        return true;
    }
    if (const std::size_t* level = Find(made_, joined)) {
        ConsoleLine({ErrorStart, destination_, IsPackedMiddle, levels_[*level]});
        return true;
    }
    return false;
}

bool FileRoles::RefuseBeforeStart() {
    const std::optional<FileIdentity> joined = IdentityOf(destination_);
    if (SameFile(IdentityOf(CompressorName), joined)) {
        ConsoleLine({ErrorStart, destination_, IsCompressorMiddle, CompressorName});
        return true;
    }
    // The compressed files as their names stand now: existing files, or the files creating them
    // would make (names that differ in letter case only are one file).
    std::vector<std::optional<FileIdentity>> packed;
    std::map<FileIdentity, std::size_t> packedBy;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const std::optional<FileIdentity> level = IdentityOf(levels_[i]);
        if (SameFile(level, joined)) {
            ConsoleLine({ErrorStart, destination_, IsLevelMiddle, levels_[i]});
            return true;
        }
        if (level) levelFiles_.try_emplace(*level, i);
        packed.push_back(IdentityOf(packedNames_[i]));
        if (SameFile(packed.back(), joined)) {
            ConsoleLine({ErrorStart, destination_, IsPackedMiddle, levels_[i]});
            return true;
        }
        if (!packed.back()) continue;
        auto [first, added] = packedBy.try_emplace(*packed.back(), i);
        if (!added) {
            ConsoleLine({ErrorStart, levels_[first->second], BothMiddle, levels_[i], BothEnd, packedNames_[first->second]});
            return true;
        }
    }
    // The compressor would write over a level file.
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (const std::size_t* level = Find(levelFiles_, packed[i])) {
            ConsoleLine({ErrorStart, packedNames_[i], IsLevelMiddle, levels_[*level]});
            return true;
        }
    }
    return false;
}

bool FileRoles::RefuseBeforeCompressing(std::size_t level) {
    const std::optional<FileIdentity> packed = IdentityOf(packedNames_[level]);
    if (const std::size_t* first = Find(made_, packed)) {
        ConsoleLine({ErrorStart, levels_[*first], BothMiddle, levels_[level], BothEnd, packedNames_[*first]});
        return true;
    }
    if (const std::size_t* file = Find(levelFiles_, packed)) {
        ConsoleLine({ErrorStart, packedNames_[level], IsLevelMiddle, levels_[*file]});
        return true;
    }
    return false;
}

void FileRoles::NoteCompressed(std::size_t level) {
    if (std::optional<FileIdentity> packed = IdentityOf(packedNames_[level])) made_.try_emplace(*packed, level);
}

}  // namespace lvlmerge

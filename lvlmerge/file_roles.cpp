// The checks that keep each file of a join in one role, and their refusal lines.
#include "file_roles.h"

#include <optional>

#include "command_text.h"
#include "console.h"

namespace lvlmerge {
using namespace support;
namespace {

constexpr std::string_view IsLevelMiddle = " is the level file ";
constexpr std::string_view IsPackedMiddle = " is the compressed file of ";
constexpr std::string_view IsCompressorMiddle = " is the compressor ";
constexpr std::string_view BothMiddle = " and ";
constexpr std::string_view BothEnd = " compress into the same file ";

// The level a file belongs to, if it is one of these files.
const std::size_t* Find(const std::map<FileIdentity, std::size_t>& files, const std::optional<FileIdentity>& identity) {
    if (!identity) return nullptr;
    auto found = files.find(*identity);
    return found == files.end() ? nullptr : &found->second;
}

// Prints the refusal; gives true, the refusal's verdict.
bool Refuse(std::initializer_list<std::string_view> pieces) {
    ConsoleLine(pieces);
    return true;
}

}  // namespace

FileRoles::FileRoles(std::string_view destination, const std::vector<std::string>& levels)
    : destination_(destination), levels_(levels) {
    for (const std::string& level : levels_) packedNames_.push_back(MakeCompressCommand(level).packedName);
}

bool FileRoles::RefuseBeforeStart() {
    const std::optional<FileIdentity> joined = IdentityOf(destination_);
    // Phase 2 would replace the compressor with the joined file.
    if (SameFile(IdentityOf(CompressorName), joined)) {
        return Refuse({ErrorStart, destination_, IsCompressorMiddle, CompressorName});
    }
    // The compressed files as their names stand now: existing files, or the files creating them
    // would make (names that differ in letter case only are one file).
    std::vector<std::optional<FileIdentity>> packed;
    std::map<FileIdentity, std::size_t> packedBy;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const std::optional<FileIdentity> level = IdentityOf(levels_[i]);
        if (SameFile(level, joined)) return Refuse({ErrorStart, destination_, IsLevelMiddle, levels_[i]});
        if (level) levelFiles_.try_emplace(*level, i);
        packed.push_back(IdentityOf(packedNames_[i]));
        if (SameFile(packed.back(), joined)) return Refuse({ErrorStart, destination_, IsPackedMiddle, levels_[i]});
        if (!packed.back()) continue;
        auto [first, added] = packedBy.try_emplace(*packed.back(), i);
        if (!added) {
            std::size_t earlier = first->second;
            return Refuse({ErrorStart, levels_[earlier], BothMiddle, levels_[i], BothEnd, packedNames_[earlier]});
        }
    }
    // The compressor would write over a level file.
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (const std::size_t* level = Find(levelFiles_, packed[i])) {
            return Refuse({ErrorStart, packedNames_[i], IsLevelMiddle, levels_[*level]});
        }
    }
    return false;
}

bool FileRoles::RefuseBeforeCompressing(std::size_t level) {
    const std::optional<FileIdentity> packed = IdentityOf(packedNames_[level]);
    if (const std::size_t* earlier = Find(made_, packed)) {
        return Refuse({ErrorStart, levels_[*earlier], BothMiddle, levels_[level], BothEnd, packedNames_[*earlier]});
    }
    if (const std::size_t* file = Find(levelFiles_, packed)) {
        return Refuse({ErrorStart, packedNames_[level], IsLevelMiddle, levels_[*file]});
    }
    return false;
}

void FileRoles::NoteCompressed(std::size_t level) {
    if (std::optional<FileIdentity> packed = IdentityOf(packedNames_[level])) made_.try_emplace(*packed, level);
}

bool FileRoles::RefuseBeforeJoining() {
    const std::optional<FileIdentity> joined = IdentityOf(destination_);
    if (SameFile(IdentityOf(CompressorName), joined)) {
        return Refuse({ErrorStart, destination_, IsCompressorMiddle, CompressorName});
    }
    if (const std::size_t* level = Find(levelFiles_, joined)) {
        return Refuse({ErrorStart, destination_, IsLevelMiddle, levels_[*level]});
    }
    if (const std::size_t* level = Find(made_, joined)) {
        return Refuse({ErrorStart, destination_, IsPackedMiddle, levels_[*level]});
    }
    return false;
}

}  // namespace lvlmerge

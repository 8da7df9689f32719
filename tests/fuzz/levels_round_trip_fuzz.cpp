// Fuzz target: any text carved as a level pack, the level files merged at the level the first byte
// picks, the joined file read back and every level decoded: each gives back its level file, title
// and rows.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "vlxcore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    int compression = 1 + data[0] % 9;
    vlxcore::CarvedPack carved = vlxcore::CarveLevelPack({data + 1, size - 1});
    std::vector<vlxcore::NamedFile> files;
    for (const vlxcore::LevelFile& level : carved.levels) {
        if (level.rows == 0 || level.rows > 18 || level.bytes.size() < 2) std::abort();
        files.push_back({level.name, level.bytes});
    }
    vlxcore::Result<vlxcore::Bytes> joined = vlxcore::MergeLevels(files, compression);
    if (!joined) std::abort();
    vlxcore::Result<vlxcore::JoinedFile> file = vlxcore::ReadJoinedFile(*joined);
    if (!file || file->entries.size() != carved.levels.size()) std::abort();
    // The level file names are numbers of one width or growing: their name order is the pack's.
    for (std::size_t i = 0; i < carved.levels.size(); ++i) {
        vlxcore::Result<vlxcore::DecodedLevel> level = vlxcore::DecodeLevel(*file, file->entries[i]);
        if (!level || level->bytes != carved.levels[i].bytes || level->title != carved.levels[i].title ||
            level->rows != carved.levels[i].rows) {
            std::abort();
        }
    }
    return 0;
}

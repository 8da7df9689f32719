// Fuzz target: the core's joined file reader and level decoder on any bytes. A file that reads has
// entries inside it; each level decodes or is a format error, never past the level limit.
#include <cstdint>
#include <cstdlib>

#include "vlxcore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vlxcore::Result<vlxcore::JoinedFile> file = vlxcore::ReadJoinedFile({data, size});
    if (!file) {
        if (file.error().code != vlxcore::ErrorCode::Format || file.error().offset < 0 ||
            file.error().offset > static_cast<std::int64_t>(size)) {
            std::abort();
        }
        return 0;
    }
    for (const vlxcore::JoinedEntry& entry : file->entries) {
        if (entry.at < 4 || static_cast<std::size_t>(entry.at) + 2 + entry.size > size) std::abort();
        vlxcore::Result<vlxcore::DecodedLevel> level = vlxcore::DecodeLevel(*file, entry);
        if (level) {
            if (level->bytes.size() > vlxcore::LevelLimit) std::abort();
        } else if (level.error().code != vlxcore::ErrorCode::Format) {
            std::abort();
        }
    }
    return 0;
}

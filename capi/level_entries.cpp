// The C entries of level files: carving a pack, joining and merging levels.
#include <memory>

#include "c_boundary.h"

using namespace vlxcapi;

extern "C" {

// Carving gives no error of its own: levels that are too big are kept in a separate list, so a
// caller should look at vlx_levels_too_big_count even after success.
int vlx_levels_carve(const uint8_t* pack, size_t size, vlx_levels** levels, vlx_error* error) {
    return Guarded(error, [&]() -> int {
        if (levels == nullptr) return ArgumentError(error, "a NULL result");
        *levels = nullptr;
        if (pack == nullptr && size != 0) return ArgumentError(error, "a NULL pack");
        vlxcore::CarvedPack carved = vlxcore::CarveLevelPack(View(pack, size));
        // The unique_ptr owns the object until release, so an exception while the levels are moved
        // in frees it and *levels stays NULL.
        auto made = std::make_unique<vlx_levels>();
        made->levels.reserve(carved.levels.size());
        for (vlxcore::LevelFile& level : carved.levels) {
            // Names, titles and bytes are moved out of the carved pack, which must not be read for
            // them afterwards.
            made->levels.push_back({level.number, std::move(level.name), std::move(level.title), level.rows,
                                    std::move(level.bytes)});
        }
        made->tooBig = std::move(carved.tooBig);
        *levels = made.release();
        return Succeed(error);
    });
}

// Ends the life of the pointers vlx_levels_at gave out for this object. NULL is allowed, as delete
// ignores it.
void vlx_levels_free(vlx_levels* levels) { delete levels; }

size_t vlx_levels_count(const vlx_levels* levels) { return levels == nullptr ? 0 : levels->levels.size(); }

// Fills level with pointers into the levels object, without copying: they hold until
// vlx_levels_free and must not be freed one by one.
int vlx_levels_at(const vlx_levels* levels, size_t index, vlx_level* level, vlx_error* error) {
    if (levels == nullptr || level == nullptr) return ArgumentError(error, "a NULL argument");
    if (index >= levels->levels.size()) return ArgumentError(error, "an index past the last level");
    const vlx_levels::Level& held = levels->levels[index];
    level->number = held.number;
    level->name = held.name.c_str();
    level->title = held.title.c_str();
    // The size is given besides the pointer so that a title with a zero byte inside can still be
    // read whole.
    level->title_size = held.title.size();
    level->rows = held.rows;
    level->data = held.bytes.data();
    level->size = held.bytes.size();
    return Succeed(error);
}

size_t vlx_levels_too_big_count(const vlx_levels* levels) { return levels == nullptr ? 0 : levels->tooBig.size(); }

// There is no error argument here, so -1 stands for a NULL object or an index past the end;
// staying below vlx_levels_too_big_count avoids it.
int64_t vlx_levels_too_big_at(const vlx_levels* levels, size_t index) {
    if (levels == nullptr || index >= levels->tooBig.size()) return -1;
    return levels->tooBig[index];
}

// Joins already compressed levels in the order of the array. The views point at the caller's
// memory, which has to stay unchanged during the call; the joined bytes are a block of their own,
// given back with vlx_bytes_free.
int vlx_levels_join(const vlx_span* compressed, size_t count, vlx_bytes* joined, vlx_error* error) {
    return Guarded(error, [&]() -> int {
        if (joined == nullptr) return ArgumentError(error, "a NULL result");
        *joined = {};
        if (compressed == nullptr && count != 0) return ArgumentError(error, "a NULL level array");
        std::vector<vlxcore::ByteView> views;
        views.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            if (compressed[i].data == nullptr && compressed[i].size != 0) return ArgumentError(error, "a level with NULL bytes");
            views.push_back(View(compressed[i].data, compressed[i].size));
        }
        vlxcore::Result<vlxcore::Bytes> made = vlxcore::JoinLevels(views);
        if (!made) return Fail(error, made.error());
        return GiveBytes(*made, joined, error);
    });
}

int vlx_levels_merge(const vlx_file* level_files, size_t count, int level, vlx_bytes* joined, vlx_error* error) {
    return Guarded(error, [&]() -> int {
        if (joined == nullptr) return ArgumentError(error, "a NULL result");
        *joined = {};
        // A NULL array with a count of 0 passes, and MergeLevels then decides what an empty list
        // means.
        if (level_files == nullptr && count != 0) return ArgumentError(error, "a NULL file array");
        std::vector<vlxcore::NamedFile> files;
        files.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            // The name is checked before push_back reads it as a C string. NULL data is refused
            // only with a size other than 0, so an empty file may have it.
            if (level_files[i].name == nullptr || (level_files[i].data == nullptr && level_files[i].size != 0)) {
                return ArgumentError(error, "a file with a NULL name or NULL bytes");
            }
            files.push_back({level_files[i].name, View(level_files[i].data, level_files[i].size)});
        }
        vlxcore::Result<vlxcore::Bytes> made = vlxcore::MergeLevels(files, level);
        if (!made) return Fail(error, made.error());
        return GiveBytes(*made, joined, error);
    });
}

}  // extern "C"

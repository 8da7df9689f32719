// What changed between two joined level files: the levels matched by number, each added, removed,
// or changed (other unpacked bytes, or the same level packed otherwise); and, when every level is
// the same, whether the files end otherwise (one of them cut off).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "byte_access.h"
#include "joined_levels.h"

namespace vlxformat {

struct LevelFacts {
    std::int64_t at = 0;  // the place of its size word in the file
    std::size_t packedSize = 0;
    apack::DecodeStatus status = apack::DecodeStatus::Ok;
    std::size_t unpackedSize = 0;
    bool hasTitle = false;
    std::string title;
};

struct LevelChange {
    int index = 0;  // from 1
    std::optional<LevelFacts> a;  // none: added
    std::optional<LevelFacts> b;  // none: removed
    // With both sides unpacked: their bytes over the shorter length. Both the same length and no
    // byte different: the same level, packed otherwise.
    ByteComparison unpacked;
};

struct JoinedDiffSummary {
    std::int64_t added = 0;
    std::int64_t removed = 0;
    std::int64_t changed = 0;
    JoinedSummary aEnd;
    JoinedSummary bEnd;
    // When no level differs: the files end otherwise (the first byte that differs, or past the
    // shorter one), or -1 when they are the same bytes.
    std::int64_t otherByte = -1;
    int unread = 0;  // 1 or 2: A or B could not be read (or is no joined file), and the comparison stopped
    std::string failure;
};

// Calls change for every level that differs, in order. Each side is read one level at a time, and
// B's sizes are held (2 bytes a level) to walk both in step.
JoinedDiffSummary DiffJoined(ByteSource& a, ByteSource& b, const std::function<void(const LevelChange&)>& change);

}  // namespace vlxformat

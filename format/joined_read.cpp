// Reading a joined level file through the face: vlxinfo's reader over the bytes in memory.
#include "byte_access.h"
#include "joined_levels.h"
#include "vlxcore.h"

namespace vlxcore {

// Reads a joined level file held in memory and unpacks single entries on request. ReadJoinedFile
// walks the size words only and keeps a copy of the bytes beside the entries' places, which Data
// and DecodeLevel later use to find an entry. The assertion holds the limit of this interface to
// the one used in unpacking.
static_assert(LevelLimit == vlxformat::LevelLimit);

// The view points into bytes and lasts no longer than they do. The entry must be one of this
// file's, as its place is not checked here.
ByteView JoinedFile::Data(const JoinedEntry& entry) const {
    constexpr std::size_t SizeWord = 2;
    return ByteView(bytes).subspan(static_cast<std::size_t>(entry.at) + SizeWord, entry.size);
}

Result<JoinedFile> ReadJoinedFile(ByteView input) {
    vlxformat::MemorySource source(input);
    JoinedFile file;
    vlxformat::JoinedSummary summary = vlxformat::ReadJoined(
        source, [&](const vlxformat::LevelEntry& level) { file.entries.push_back({level.index, level.at, level.packedSize}); },
        false);
    // Any end but a complete one refuses the whole file, with the entries already collected.
    if (summary.end != vlxformat::JoinedEnd::Complete) {
        return MakeError(ErrorCode::Format, vlxformat::JoinedEndText(summary, static_cast<std::int64_t>(input.size())),
                         summary.endAt);
    }
    file.bytes.assign(input.begin(), input.end());
    return file;
}

Result<DecodedLevel> DecodeLevel(const JoinedFile& file, const JoinedEntry& entry) {
    vlxformat::MemorySource source(file.bytes);
    vlxformat::LevelEntry level;
    level.index = entry.index;
    level.at = entry.at;
    level.packedSize = entry.size;
    // The negative test has to come first: cast to an unsigned size, -1 plus 2 would wrap round to
    // 1 and could pass the bounds test.
    if (entry.at < 0 || static_cast<std::size_t>(entry.at) + 2 + entry.size > file.bytes.size() ||
        !vlxformat::UnpackEntry(source, level)) {
        return MakeError(ErrorCode::Argument, "entry " + std::to_string(entry.index) + " is not one of the file's");
    }
    if (level.status != apack::DecodeStatus::Ok) {
        // The place reported is in the joined file: a stream refused at its byte 10, in the entry
        // at 4, gives 4 + 2 + 10 = 16.
        return MakeError(ErrorCode::Format,
                         "entry " + std::to_string(entry.index) + ": " + vlxformat::LevelStatusText(level.status),
                         entry.at + 2 + static_cast<std::int64_t>(level.streamOffset));
    }
    DecodedLevel decoded;
    decoded.number = entry.index;
    decoded.hasTitle = level.board.hasTitle;
    decoded.title = std::move(level.board.title);
    decoded.rows = level.board.rows;
    decoded.columns = level.board.columns;
    decoded.bytes = std::move(level.unpacked);
    return decoded;
}

}  // namespace vlxcore

// DiffJoined.
#include "joined_diff.h"

#include <algorithm>
#include <vector>

namespace vlxinfo {

namespace {

// Compares two joined level files level by level and reports removed, changed and added levels
// through a callback. B is walked first for its level sizes; then A is walked, and each of its
// levels meets B's level at the same place, read from an offset summed from those sizes. Pairing
// goes by place, so a level inserted in B can make the later pairs differ. B's leftover levels
// follow as added, and when no level differs the files are compared as plain bytes.
constexpr std::int64_t SizeWordBytes = 2;

LevelFacts Facts(std::int64_t at, std::size_t packedSize, apack::DecodeStatus status,
                 const std::vector<std::uint8_t>& unpacked, const Board& board) {
    return {at, packedSize, status, unpacked.size(), board.hasTitle, board.title};
}

// Just these two ends leave nothing to compare. A file that was cut off still has its whole levels
// compared.
bool Failed(const JoinedSummary& summary) {
    return summary.end == JoinedEnd::NoMagic || summary.end == JoinedEnd::ReadFailed;
}

// B's level at a place: its packed bytes read, unpacked and its board read.
struct OtherLevel {
    std::vector<std::uint8_t> packed;
    apack::DecodeResult decoded;
    Board board;
};

// With unpack false, only packed is renewed; decoded and board still hold an earlier level and
// must not be used.
bool ReadLevelAt(ByteSource& source, std::int64_t at, std::size_t packedSize, OtherLevel& level, bool unpack) {
    level.packed.resize(packedSize);
    if (!source.Read(at + SizeWordBytes, level.packed)) return false;
    if (unpack) {
        level.decoded = apack::Decode(level.packed, LevelLimit);
        level.board = ReadBoard(std::string_view(reinterpret_cast<const char*>(level.decoded.bytes.data()),
                                                 level.decoded.bytes.size()));
    }
    return true;
}

}  // namespace

JoinedDiffSummary DiffJoined(ByteSource& a, ByteSource& b, const std::function<void(const LevelChange&)>& change) {
    JoinedDiffSummary summary;
    // Keeps the first failure only, so a later one cannot hide its cause. Side 1 is A and 2 is B.
    auto stop = [&](int side, const std::string& reason) {
        if (summary.unread != 0) return;
        summary.unread = side;
        summary.failure = reason.empty() ? "cannot be read" : reason;
    };
    // A level's size comes from a 16-bit word, so the cast loses nothing, and B costs two bytes a
    // level here instead of its contents.
    std::vector<std::uint16_t> bSizes;
    summary.bEnd = ReadJoined(b, [&](const LevelEntry& level) { bSizes.push_back(static_cast<std::uint16_t>(level.packedSize)); });
    if (Failed(summary.bEnd)) {
        stop(2, summary.bEnd.end == JoinedEnd::ReadFailed ? b.Failure() : JoinedEndText(summary.bEnd, b.Size()));
        return summary;
    }

    // Start of B's next level. After the 4-byte magic, levels of 10 and 6 packed bytes start at 4
    // and 16, and the next would start at 24.
    std::int64_t bAt = static_cast<std::int64_t>(JoinedMagic.size());
    std::size_t next = 0;  // B's level that A's next one meets
    OtherLevel other;
    std::vector<std::uint8_t> packed;
    summary.aEnd = ReadJoined(a, [&](const LevelEntry& level) {
        // ReadJoined cannot be stopped from its callback, so the levels after a failure are passed
        // over.
        if (summary.unread != 0) return;
        LevelChange levelChange;
        levelChange.index = level.index;
        levelChange.a = Facts(level.at, level.packedSize, level.status, level.unpacked, level.board);
        if (next == bSizes.size()) {
            ++summary.removed;
            change(levelChange);
            return;
        }
        std::size_t bSize = bSizes[next++];
        std::int64_t at = bAt;
        // Moved on before the returns below, so that an equal pair also advances B's place.
        bAt += SizeWordBytes + static_cast<std::int64_t>(bSize);
        packed.resize(level.packedSize);
        if (!a.Read(level.at + SizeWordBytes, packed)) return stop(1, a.Failure());
        if (!ReadLevelAt(b, at, bSize, other, false)) return stop(2, b.Failure());
        // Equal packed bytes settle the pair without unpacking B's level.
        if (packed == other.packed) return;
        ReadLevelAt(b, at, bSize, other, true);
        levelChange.b = Facts(at, bSize, other.decoded.status, other.decoded.bytes, other.board);
        MemorySource aBytes(level.unpacked);
        MemorySource bBytes(other.decoded.bytes);
        // Covers only the length both levels share; a difference in length shows in the unpacked
        // sizes of the two facts.
        CompareBytes(aBytes, 0, bBytes, 0, static_cast<std::int64_t>(std::min(level.unpacked.size(), other.decoded.bytes.size())),
                     levelChange.unpacked);
        ++summary.changed;
        change(levelChange);
    });
    if (summary.unread != 0) return summary;
    if (Failed(summary.aEnd)) {
        stop(1, summary.aEnd.end == JoinedEnd::ReadFailed ? a.Failure() : JoinedEndText(summary.aEnd, a.Size()));
        return summary;
    }
    // next and bAt stand where the walk through A left them, at B's first level without a partner.
    for (; next < bSizes.size(); ++next) {
        std::size_t bSize = bSizes[next];
        if (!ReadLevelAt(b, bAt, bSize, other, true)) {
            stop(2, b.Failure());
            return summary;
        }
        LevelChange levelChange;
        levelChange.index = static_cast<int>(next + 1);
        levelChange.b = Facts(bAt, bSize, other.decoded.status, other.decoded.bytes, other.board);
        bAt += SizeWordBytes + static_cast<std::int64_t>(bSize);
        ++summary.added;
        change(levelChange);
    }
    // Equal levels can still leave a difference elsewhere, such as a missing end marker: with
    // files of 24 and 28 bytes that agree as far as the shorter goes, otherByte is 24.
    if (summary.added + summary.removed + summary.changed > 0) return summary;
    std::int64_t shorter = std::min(a.Size(), b.Size());
    ByteComparison whole;
    if (!CompareBytes(a, 0, b, 0, shorter, whole)) {
        stop(whole.unread, (whole.unread == 1 ? a : b).Failure());
        return summary;
    }
    if (whole.firstDifferent >= 0) {
        summary.otherByte = whole.firstDifferent;
    } else if (a.Size() != b.Size()) {
        summary.otherByte = shorter;
    }
    return summary;
}

}  // namespace vlxinfo

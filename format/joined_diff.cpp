// DiffJoined.
#include "joined_diff.h"

#include <algorithm>
#include <vector>

namespace vlxformat {

namespace {

constexpr std::int64_t SizeWordBytes = 2;

LevelFacts Facts(std::int64_t at, std::size_t packedSize, apack::DecodeStatus status,
                 const std::vector<std::uint8_t>& unpacked, const Board& board) {
    return {at, packedSize, status, unpacked.size(), board.hasTitle, board.title};
}

bool Failed(const JoinedSummary& summary) {
    return summary.end == JoinedEnd::NoMagic || summary.end == JoinedEnd::ReadFailed;
}

// B's level at a place: its packed bytes read, unpacked and its board read.
struct OtherLevel {
    std::vector<std::uint8_t> packed;
    apack::DecodeResult decoded;
    Board board;
};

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

// One walk over both files: B's sizes first, then A level by level against B's level of the same
// number, then B's levels beyond A's last, then, when no level differs, the whole bytes.
class JoinedDiff {
public:
    JoinedDiff(ByteSource& a, ByteSource& b, const std::function<void(const LevelChange&)>& change)
        : a_(a), b_(b), change_(change), bAt_(static_cast<std::int64_t>(JoinedMagic.size())) {}

    JoinedDiffSummary Run() {
        if (ReadOtherSizes() && MeetEveryLevel() && AddTheRest()) CompareWhole();
        return summary_;
    }

private:
    // The first side that cannot be read ends the comparison; its reason is kept.
    bool Stop(int side, const std::string& reason) {
        if (summary_.unread == 0) {
            summary_.unread = side;
            summary_.failure = reason.empty() ? "cannot be read" : reason;
        }
        return false;
    }

    bool StopAtEnd(int side, ByteSource& source, const JoinedSummary& end) {
        return Stop(side, end.end == JoinedEnd::ReadFailed ? source.Failure() : JoinedEndText(end, source.Size()));
    }

    bool ReadOtherSizes() {
        summary_.bEnd = ReadJoined(b_, [&](const LevelEntry& level) { bSizes_.push_back(static_cast<std::uint16_t>(level.packedSize)); });
        return !Failed(summary_.bEnd) || StopAtEnd(2, b_, summary_.bEnd);
    }

    bool MeetEveryLevel() {
        summary_.aEnd = ReadJoined(a_, [&](const LevelEntry& level) {
            if (summary_.unread == 0) Meet(level);
        });
        if (summary_.unread != 0) return false;
        return !Failed(summary_.aEnd) || StopAtEnd(1, a_, summary_.aEnd);
    }

    // A's level against B's of the same number: removed when B has none, else changed unless both
    // hold the same packed bytes.
    void Meet(const LevelEntry& level) {
        LevelChange levelChange;
        levelChange.index = level.index;
        levelChange.a = Facts(level.at, level.packedSize, level.status, level.unpacked, level.board);
        if (next_ == bSizes_.size()) {
            ++summary_.removed;
            change_(levelChange);
            return;
        }
        std::size_t bSize = bSizes_[next_++];
        std::int64_t at = TakeOtherPlace(bSize);
        packed_.resize(level.packedSize);
        if (!a_.Read(level.at + SizeWordBytes, packed_)) {
            Stop(1, a_.Failure());
            return;
        }
        if (!ReadLevelAt(b_, at, bSize, other_, false)) {
            Stop(2, b_.Failure());
            return;
        }
        if (packed_ == other_.packed) return;
        ReadLevelAt(b_, at, bSize, other_, true);
        levelChange.b = Facts(at, bSize, other_.decoded.status, other_.decoded.bytes, other_.board);
        MemorySource aBytes(level.unpacked);
        MemorySource bBytes(other_.decoded.bytes);
        CompareBytes(aBytes, 0, bBytes, 0, static_cast<std::int64_t>(std::min(level.unpacked.size(), other_.decoded.bytes.size())),
                     levelChange.unpacked);
        ++summary_.changed;
        change_(levelChange);
    }

    // The place of B's next level, and the walk past it.
    std::int64_t TakeOtherPlace(std::size_t bSize) {
        std::int64_t at = bAt_;
        bAt_ += SizeWordBytes + static_cast<std::int64_t>(bSize);
        return at;
    }

    bool AddTheRest() {
        for (; next_ < bSizes_.size(); ++next_) {
            std::size_t bSize = bSizes_[next_];
            if (!ReadLevelAt(b_, bAt_, bSize, other_, true)) return Stop(2, b_.Failure());
            LevelChange levelChange;
            levelChange.index = static_cast<int>(next_ + 1);
            levelChange.b = Facts(bAt_, bSize, other_.decoded.status, other_.decoded.bytes, other_.board);
            TakeOtherPlace(bSize);
            ++summary_.added;
            change_(levelChange);
        }
        return true;
    }

    // Every level the same: the files may still end otherwise.
    void CompareWhole() {
        if (summary_.added + summary_.removed + summary_.changed > 0) return;
        std::int64_t shorter = std::min(a_.Size(), b_.Size());
        ByteComparison whole;
        if (!CompareBytes(a_, 0, b_, 0, shorter, whole)) {
            Stop(whole.unread, (whole.unread == 1 ? a_ : b_).Failure());
        } else if (whole.firstDifferent >= 0) {
            summary_.otherByte = whole.firstDifferent;
        } else if (a_.Size() != b_.Size()) {
            summary_.otherByte = shorter;
        }
    }

    ByteSource& a_;
    ByteSource& b_;
    const std::function<void(const LevelChange&)>& change_;
    JoinedDiffSummary summary_;
    std::vector<std::uint16_t> bSizes_;
    std::int64_t bAt_;
    std::size_t next_ = 0;  // B's level that A's next one meets
    OtherLevel other_;
    std::vector<std::uint8_t> packed_;
};

}  // namespace

JoinedDiffSummary DiffJoined(ByteSource& a, ByteSource& b, const std::function<void(const LevelChange&)>& change) {
    return JoinedDiff(a, b, change).Run();
}

}  // namespace vlxformat

// ReadBoard and ReadJoined.
#include "joined_levels.h"

#include <algorithm>

#include "image_reader.h"

namespace vlxformat {

namespace {

// Walks a joined level file from size word to size word and turns unpacked levels into titles and
// board counts. ReadJoined checks the magic, then fills one LevelEntry again and again and hands
// it to the callback; UnpackEntry decodes the entry's bytes and measures its board through
// ReadBoard. The walk ends in a JoinedSummary, whose end kind and place JoinedEndText turns into a
// message. JoinedExtent takes the same steps without reporting entries, for a joined file that
// lies at the start of a larger one.
constexpr std::int64_t EndMarkerBytes = 4;
constexpr std::int64_t SizeWordBytes = 2;

}  // namespace

namespace {

// Calls line for every line of the text, with whether it is the first.
void ForEachLine(std::string_view level, const std::function<void(std::string_view, bool)>& line) {
    std::size_t at = 0;
    bool first = true;
    while (at < level.size()) {
        std::size_t end = level.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = level.size();
        std::string_view text = level.substr(at, end - at);
        if (end == level.size()) {
            at = end;
        } else {
            // CR LF is one line end, so the step is two bytes there and one for a lone CR or LF:
            // "a\r\n\nb" gives "a", "" and "b". A line end that closes the text adds no empty line
            // after it.
            at = level[end] == '\r' && end + 1 < level.size() && level[end + 1] == '\n' ? end + 2 : end + 1;
        }
        line(text, first);
        first = false;
    }
}

bool IsTitle(std::string_view line, bool first) { return first && line.starts_with(';'); }

}  // namespace

Board ReadBoard(std::string_view level) {
    Board board;
    ForEachLine(level, [&](std::string_view line, bool first) {
        if (IsTitle(line, first)) {
            line.remove_prefix(1);
            if (line.starts_with(' ')) line.remove_prefix(1);
            board.hasTitle = true;
            board.title = line;
        } else {
            ++board.rows;
            // An empty line is a row too; columns is the length in bytes of the longest row.
            board.columns = std::max(board.columns, line.size());
        }
    });
    return board;
}

void ForEachRow(std::string_view level, const std::function<void(std::string_view)>& row) {
    ForEachLine(level, [&](std::string_view line, bool first) {
        if (!IsTitle(line, first)) row(line);
    });
}

namespace {

// The magic, or why the file has none; false when no level can follow.
bool ReadMagic(ByteSource& source, std::int64_t size, JoinedSummary& summary) {
    if (size < static_cast<std::int64_t>(JoinedMagic.size())) {
        // With fewer than four bytes only those held are compared: "TS" is a cut magic, "TX" is
        // none. An empty file matches over zero bytes and so counts as cut. The max keeps a
        // negative size from becoming a huge span.
        auto held = static_cast<std::size_t>(std::max<std::int64_t>(size, 0));
        if (!source.Read(0, std::span<std::uint8_t>(summary.magic.data(), held))) {
            summary.end = JoinedEnd::ReadFailed;
        } else {
            summary.end = std::equal(summary.magic.begin(), summary.magic.begin() + held, JoinedMagic.begin())
                              ? JoinedEnd::CutMagic
                              : JoinedEnd::NoMagic;
        }
        return false;
    }
    if (!source.Read(0, summary.magic)) {
        summary.end = JoinedEnd::ReadFailed;
        return false;
    }
    if (summary.magic != JoinedMagic) {
        summary.end = JoinedEnd::NoMagic;
        return false;
    }
    return true;
}

}  // namespace

JoinedSummary ReadJoined(ByteSource& source, const std::function<void(const LevelEntry&)>& entry, bool unpack) {
    JoinedSummary summary;
    std::int64_t size = source.Size();
    if (!ReadMagic(source, size, summary)) return summary;
    std::int64_t at = static_cast<std::int64_t>(JoinedMagic.size());
    LevelEntry current;
    for (;;) {
        // Set before any test, so that every way out below reports where the entry or marker it
        // stopped at begins.
        summary.endAt = at;
        std::int64_t left = size - at;
        // Zeros are the marker only when exactly four bytes are left. Eight zero bytes after the
        // magic are therefore two entries of size 0 and then the marker. Four last bytes that are
        // not all zero, such as 02 00 AA BB, are read as an entry, and the next round finds no end
        // marker.
        if (left == EndMarkerBytes) {
            std::array<std::uint8_t, EndMarkerBytes> marker{};
            if (!source.Read(at, marker)) {
                summary.end = JoinedEnd::ReadFailed;
                return summary;
            }
            if (std::ranges::all_of(marker, [](std::uint8_t b) { return b == 0; })) return summary;
        }
        if (left == 0) {
            summary.end = JoinedEnd::NoEndMarker;
            return summary;
        }
        std::array<std::uint8_t, SizeWordBytes> word{};
        if (left < SizeWordBytes) {
            summary.end = JoinedEnd::CutEntry;
            return summary;
        }
        if (!source.Read(at, word)) {
            summary.end = JoinedEnd::ReadFailed;
            return summary;
        }
        std::size_t packedSize = word[0] | std::size_t{word[1]} << 8;
        if (static_cast<std::int64_t>(packedSize) > left - SizeWordBytes) {
            summary.end = JoinedEnd::CutEntry;
            summary.cutSize = packedSize;
            return summary;
        }
        current.index = ++summary.entries;
        current.at = at;
        current.packedSize = packedSize;
        // A stream the decoder refuses is no read failure: the entry still goes to the callback,
        // with its status set.
        if (unpack && !UnpackEntry(source, current)) {
            summary.end = JoinedEnd::ReadFailed;
            // The entry was counted before its bytes were read; taking it back keeps entries at
            // the number handed to the callback.
            --summary.entries;
            return summary;
        }
        // The same object is filled again for the next entry, so a callback must copy or move out
        // what it wants to keep.
        entry(current);
        // Even an entry of size 0 moves on by its size word, so the loop comes to an end.
        at += SizeWordBytes + static_cast<std::int64_t>(packedSize);
    }
}

// The true end is unknown here, so the first four zero bytes at an entry's place end the file,
// whatever follows. The magic followed by eight zero bytes gives 8, where ReadJoined would go on
// to 12. The magic itself is skipped, not checked.
std::int64_t JoinedExtent(ByteSource& source) {
    std::int64_t size = source.Size();
    for (std::int64_t at = static_cast<std::int64_t>(JoinedMagic.size()); size - at >= EndMarkerBytes;) {
        std::array<std::uint8_t, EndMarkerBytes> word{};
        if (!source.Read(at, word)) return -1;
        if (word == JoinedEndMarker) return at + EndMarkerBytes;
        // The first two of the four bytes read are the size word. A size that leads past the end
        // makes the difference in the loop's test negative, and the source's size is returned.
        at += SizeWordBytes + (word[0] | std::int64_t{word[1]} << 8);
    }
    return size;
}

// Needs at and packedSize set by the caller; the index is left as it is. When the read fails, the
// entry keeps what it held before.
bool UnpackEntry(ByteSource& source, LevelEntry& entry) {
    std::vector<std::uint8_t> packed(entry.packedSize);
    if (!source.Read(entry.at + SizeWordBytes, packed)) return false;
    apack::DecodeResult decoded = apack::Decode(packed, LevelLimit);
    entry.status = decoded.status;
    entry.streamOffset = decoded.streamOffset;
    entry.unpacked = std::move(decoded.bytes);
    // Must follow the move above, because the board is read from the entry's own bytes. The title
    // is copied, so it does not depend on them afterwards.
    entry.board = ReadBoard(AsText(entry.unpacked));
    return true;
}

std::string LevelStatusText(apack::DecodeStatus status) {
    if (status == apack::DecodeStatus::OutputTooLarge) {
        return "it unpacks to more than " + std::to_string(LevelLimit) + " bytes, more than a level file holds";
    }
    return apack::DecodeStatusText(status);
}

std::string JoinedEndText(const JoinedSummary& summary, std::int64_t fileBytes) {
    switch (summary.end) {
        case JoinedEnd::Complete: return {};
        case JoinedEnd::NoMagic:
            return "not a joined level file (it begins with " + MagicText(summary.magic) + ", not 54 53 52 4C \"TSRL\")";
        case JoinedEnd::CutMagic:
            return std::to_string(fileBytes) + (fileBytes == 1 ? " byte" : " bytes") +
                   ", a part of the magic only: cut off, no end marker";
        case JoinedEnd::NoEndMarker:
            return "no end marker after entry " + std::to_string(summary.entries) + " (the file ends at byte " +
                   std::to_string(fileBytes) + "): cut off";
        case JoinedEnd::CutEntry:
            // The cut entry was not counted, hence the 1 added. One byte left at endAt means the
            // size word itself is cut; a word of 500 with 10 bytes after it gives the other
            // message. fileBytes must be the size of the source that was walked.
            return "entry " + std::to_string(summary.entries + 1) + " at byte " + std::to_string(summary.endAt) +
                   (summary.cutSize == 0 && fileBytes - summary.endAt < SizeWordBytes
                        ? " has no whole size word"
                        : " (" + std::to_string(summary.cutSize) + " bytes) runs past the end of the file (" +
                              std::to_string(fileBytes) + " bytes)") +
                   ": cut off, no end marker";
        case JoinedEnd::ReadFailed: return "cannot be read";
    }
    return {};
}

}  // namespace vlxformat

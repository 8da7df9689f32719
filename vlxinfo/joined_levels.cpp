// ReadBoard and ReadJoined.
#include "joined_levels.h"

#include <algorithm>

#include "image_reader.h"

namespace vlxinfo {

namespace {

// Walks a joined level file and splits a level's text into a board. The file is a magic, then
// entries of a 16-bit size word and that many packed bytes, then four zero bytes. ReadJoined goes
// from entry to entry by the size words, unpacks each, has ReadBoard read the text and passes the
// result to the callback; how and where the walk ended goes into the summary, which JoinedEndText
// puts into words.
constexpr std::int64_t EndMarkerBytes = 4;
constexpr std::int64_t SizeWordBytes = 2;

}  // namespace

// "; One", "##" and "####" on three lines give the title "One", two rows and 4 columns. A blank
// line between others is an empty row, but a line break at the very end adds none, and an empty
// level has no rows.
Board ReadBoard(std::string_view level) {
    Board board;
    std::size_t at = 0;
    bool first = true;
    while (at < level.size()) {
        std::size_t end = level.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = level.size();
        std::string_view line = level.substr(at, end - at);
        if (end == level.size()) {
            at = end;
        } else {
            // CR LF is one line break, while a lone CR or LF is one by itself. The bounds test
            // comes first, so a CR as the last byte does not read past the end.
            at = level[end] == '\r' && end + 1 < level.size() && level[end + 1] == '\n' ? end + 2 : end + 1;
        }
        // Only the first line can be the title; a later line that starts with ";" is a row like
        // the others.
        if (first && line.starts_with(';')) {
            line.remove_prefix(1);
            if (line.starts_with(' ')) line.remove_prefix(1);
            board.hasTitle = true;
            board.title = line;
        } else {
            board.rows.emplace_back(line);
            board.columns = std::max(board.columns, line.size());
        }
        first = false;
    }
    return board;
}

JoinedSummary ReadJoined(ByteSource& source, const std::function<void(const LevelEntry&)>& entry) {
    JoinedSummary summary;
    std::int64_t size = source.Size();
    if (size < static_cast<std::int64_t>(JoinedMagic.size())) {
        // Too short for the magic: the bytes that are there decide. If they match its beginning
        // the file counts as cut off, and so does an empty file, where there is nothing to differ.
        auto held = static_cast<std::size_t>(std::max<std::int64_t>(size, 0));
        if (!source.Read(0, std::span<std::uint8_t>(summary.magic.data(), held))) {
            summary.end = JoinedEnd::ReadFailed;
        } else {
            summary.end = std::equal(summary.magic.begin(), summary.magic.begin() + held, JoinedMagic.begin())
                              ? JoinedEnd::CutMagic
                              : JoinedEnd::NoMagic;
        }
        return summary;
    }
    if (!source.Read(0, summary.magic)) {
        summary.end = JoinedEnd::ReadFailed;
        return summary;
    }
    if (summary.magic != JoinedMagic) {
        summary.end = JoinedEnd::NoMagic;
        return summary;
    }
    std::int64_t at = static_cast<std::int64_t>(JoinedMagic.size());
    // Both buffers are used again for each entry, so the callback must copy what it wants to keep
    // from the LevelEntry.
    LevelEntry current;
    std::vector<std::uint8_t> packed;
    for (;;) {
        // Set before the tests below, so whichever of them returns, endAt is the start of the
        // marker or entry that could not be passed.
        summary.endAt = at;
        std::int64_t left = size - at;
        // The marker is looked for only in the last four bytes; four zero bytes earlier are two
        // entries of size 0. Last bytes that are not all zero are read as an entry: 02 00 and two
        // more bytes make a whole one, and the next round then finds no end marker.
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
        // Low byte first: 0A 01 is 10 + 256 = 266.
        std::size_t packedSize = word[0] | std::size_t{word[1]} << 8;
        // An entry may end exactly at the file's end; the next round then has nothing left and
        // reports the missing marker.
        if (static_cast<std::int64_t>(packedSize) > left - SizeWordBytes) {
            summary.end = JoinedEnd::CutEntry;
            summary.cutSize = packedSize;
            return summary;
        }
        packed.resize(packedSize);
        if (!source.Read(at + SizeWordBytes, packed)) {
            summary.end = JoinedEnd::ReadFailed;
            return summary;
        }
        current.index = ++summary.entries;
        current.at = at;
        current.packedSize = packedSize;
        apack::DecodeResult decoded = apack::Decode(packed, LevelLimit);
        // A level that does not unpack is passed on with its status and does not end the walk,
        // since the size word alone tells where the next entry starts.
        current.status = decoded.status;
        current.streamOffset = decoded.streamOffset;
        current.unpacked = std::move(decoded.bytes);
        // Must follow the move above, because the view is taken of the bytes where they now lie.
        current.board = ReadBoard(std::string_view(reinterpret_cast<const char*>(current.unpacked.data()),
                                                   current.unpacked.size()));
        entry(current);
        at += SizeWordBytes + static_cast<std::int64_t>(packedSize);
    }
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
            // The cut entry was not counted, hence the + 1. After 3 entries, with endAt 120 in a
            // file of 121 bytes, entry 4 "has no whole size word"; with two or more bytes left the
            // size was read, and a size of 0 cannot run past the end.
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

}  // namespace vlxinfo

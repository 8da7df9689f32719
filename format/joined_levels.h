// Reading a joined level file as lvlmerge writes it: "TSRL", then per compressed level a 16-bit
// little-endian size and its bytes, then four zero bytes as the end marker. Every entry is unpacked
// with the compressor's own decoder and its level read: the "; " title line and the board's rows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_access.h"
#include "decoder.h"
#include "joined_format.h"
#include "level_names.h"

namespace vlxformat {

using vlxformat::JoinedMagic;
// An entry that unpacks to more than a level file can hold is malformed: that bounds the bytes a
// run unpacks and writes to a small multiple of its input (an entry of 89 bytes can unpack to a
// megabyte), and the memory of the reader whatever an entry holds.
inline constexpr std::size_t LevelLimit = vlxformat::LevelFileLimit;

// A board's rows are counted, not kept: a level of a megabyte of line ends would hold a million.
struct Board {
    bool hasTitle = false;
    std::string title;
    std::size_t rows = 0;
    std::size_t columns = 0;
};

inline std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads a level's text: lines end at CR LF, LF or CR; a first line beginning with ";" gives the
// title (after "; "), every other line is a row of the board.
Board ReadBoard(std::string_view level);
// Calls row for every row of the board, in order (the title line is not one).
void ForEachRow(std::string_view level, const std::function<void(std::string_view)>& row);

struct LevelEntry {
    int index = 0;               // from 1
    std::int64_t at = 0;         // the place of its size word in the file
    std::size_t packedSize = 0;  // the size word
    apack::DecodeStatus status = apack::DecodeStatus::Ok;
    std::size_t streamOffset = 0;  // where the decoder stopped, when it refused the stream
    std::vector<std::uint8_t> unpacked;
    Board board;
};

enum class JoinedEnd {
    Complete,    // the end marker closes the file
    NoMagic,     // the file does not begin with "TSRL"
    CutMagic,    // the file holds a part of the magic only: cut off
    NoEndMarker, // the file ends after an entry, without the end marker: cut off
    CutEntry,    // an entry's size word or bytes run past the end of the file: cut off
    ReadFailed,
};

struct JoinedSummary {
    JoinedEnd end = JoinedEnd::Complete;
    int entries = 0;
    std::int64_t endAt = 0;  // where the reading stopped
    std::array<std::uint8_t, 4> magic{};
    std::size_t cutSize = 0;  // with CutEntry: the size word, or 0 when the word itself is cut
};

// Calls entry for every complete entry in order, one at a time. Without unpack only index, place
// and size are set: a quick walk over the size words.
JoinedSummary ReadJoined(ByteSource& source, const std::function<void(const LevelEntry&)>& entry, bool unpack = true);

// The bytes of the joined file the source begins with, inside a larger file: through the first four
// zero bytes where an entry would begin (the shortest end), or the source's size when there are none
// (then it is cut off). -1 when the source cannot be read.
std::int64_t JoinedExtent(ByteSource& source);

// Unpacks the entry whose size word lies at at: status, unpacked bytes and board. False when its
// bytes cannot be read.
bool UnpackEntry(ByteSource& source, LevelEntry& entry);

// Why an entry is malformed, as a message: the decoder's reason, or that it unpacks past LevelLimit.
std::string LevelStatusText(apack::DecodeStatus status);

// The problem with the file's end, or empty for a complete file.
std::string JoinedEndText(const JoinedSummary& summary, std::int64_t fileBytes);

}  // namespace vlxformat

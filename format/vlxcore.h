// The vlxtools core: images, level files and the codec, on bytes in memory. It depends on the
// standard library alone, prints nothing and never stops the process: every failure comes back as
// an Error (a code, a message and, for bytes that are not what they should be, their offset).
// Readers are safe on any input: bounded memory (a small multiple of the input) and time.
// Memory that runs out throws std::bad_alloc, as the standard containers do; nothing else throws.
// Every function may be called from any number of threads at once: there is no shared state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vlxcore {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

enum class ErrorCode : int {
    None = 0,
    Argument = 1,  // a value the operation does not take: a level outside 1..9, a list line naming no file
    Format = 2,    // input bytes that are not what they should be; the offset says where
    Limit = 3,     // the output would pass the limit the caller gave
    TooLarge = 4,  // the result does not fit its format: an image reaching 2 GiB, a compressed level over 65535 bytes
    Memory = 5,    // memory ran out (the C API's code; the C++ face throws std::bad_alloc)
    File = 6,      // a file of the file layer could not be read
    Buffer = 7,    // the caller's buffer is too small (the C API)
    Internal = 8,  // a fault of the library itself
};

struct Error {
    ErrorCode code = ErrorCode::None;
    std::string message;
    std::int64_t offset = -1;  // for Format: where in the input the fault lies; -1 otherwise
};

Error MakeError(ErrorCode code, std::string message, std::int64_t offset = -1);

// A value or the Error that took its place.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    const Error& error() const { return error_; }

private:
    std::optional<T> value_;
    Error error_;
};

// ---- The codec: the bytes of `apack -LEVEL`.
inline constexpr int FastestLevel = 1;
inline constexpr int DefaultLevel = 6;
inline constexpr int BestLevel = 9;
// The largest input the codec takes (below 4 GiB).
inline constexpr std::uint64_t MaxCompressInput = 0xFFFFFFFFu;

// The longest stream Compress gives for an input of this size.
std::uint64_t CompressBound(std::uint64_t size);
// The stream `apack -LEVEL` writes for data; an empty input gives an empty stream. Argument for a
// level outside 1..9 or an input past MaxCompressInput.
Result<Bytes> Compress(ByteView data, int level = DefaultLevel);
// The bytes of a stream; Format (at the stream offset) for a stream that is not one, Limit for one
// that would give more than maxLength bytes: memory stays within maxLength and the stream.
Result<Bytes> Decompress(ByteView stream, std::size_t maxLength);

// ---- Images.
using PackedName = std::array<unsigned char, 12>;

enum class MagicKind { Valid, Zero, Other };

struct ImageEntry {
    int index = 0;             // place in the directory, from 1
    PackedName packedName{};   // the 12 bytes as stored
    std::string name;          // without the filling spaces: "TILES.CHR"
    std::int64_t offset = 0;   // from the image's start, as stored (signed 32-bit)
    std::uint16_t storedSize = 0;  // the length modulo 65536, as stored
    std::int64_t length = -1;  // the length the layout gives; -1 when none fits
    bool ambiguous = false;    // more than one length fits (length is the shortest)
    // The bytes `vlxinfo extract` takes: the length, else the stored size, from the offset, cut at
    // the input's end; 0 for an offset outside the input. Image::Data gives them.
    std::int64_t dataLength = 0;
    // Its bytes begin inside those of an entry before it in offset order (a problem for check;
    // extract skips it): a directory may point every entry at one run.
    bool overlaps = false;
};

enum class Severity { Problem, Warning };

struct Finding {
    Severity severity = Severity::Problem;
    std::string text;       // as `vlxinfo check` prints it after "FILE: " (and "warning: ")
    std::size_t count = 1;  // more than one for the line that counts the rest of a kind
    bool operator==(const Finding&) const = default;
};

struct Image {
    Bytes bytes;  // the input from the image's start on
    bool wholeInput = true;  // read without an offset: the input is the image alone
    MagicKind magic = MagicKind::Valid;
    std::vector<ImageEntry> entries;  // in directory order
    // The image's length by the layout: bytes.size() for a whole input, else the end of the data
    // padded to a bank (the image proper is bytes[0, imageLength) then).
    std::int64_t imageLength = 0;

    // The entry's dataLength bytes from its offset: a view into bytes.
    ByteView Data(const ImageEntry& entry) const;
};

// Reads the header and directory of the image at offset in input (an image inside a binary when
// offset > 0 or the input runs on past the image). Format when the header or the directory is not
// there whole; a magic other than "MFS\0" is no error here (CheckImage names it).
Result<Image> ReadImage(ByteView input, std::size_t offset = 0);
// The findings of `vlxinfo check` for the image at offset (wholeInput: the input ends where the image
// ends, as for a file given to check without --offset).
std::vector<Finding> CheckImage(ByteView input, std::size_t offset = 0);
// The same for an image read by ReadImage.
std::vector<Finding> CheckImage(const Image& image);

// What a place holds, by the order vlxbuild writes in (the header first, with four zero bytes where
// the magic goes, the count and the directory, every name filled with spaces; then the files; the
// magic last): an image (the magic); one a build cut off (four zero bytes, a count above 0 and a
// first name without a zero byte as far as the input holds them, or a whole input of fewer than
// 8 bytes, all zero); or none (another magic, or zeros: a count of 0 or below, a zero byte in the
// first name, fewer than 8 bytes at an offset).
enum class PlaceKind { Image, CutImage, NoImage };
struct Place {
    PlaceKind kind = PlaceKind::NoImage;
    std::string reason;  // for NoImage, as `vlxinfo` says it
};
// The place at offset in input (a whole input when offset is 0, as for ReadImage).
Place ClassifyPlace(ByteView input, std::size_t offset = 0);

enum class FoundKind { Image, Joined };
struct FoundFile {
    FoundKind kind = FoundKind::Image;
    std::int64_t offset = 0;   // where its magic lies in the input
    std::int64_t entries = 0;  // files of an image, levels of a joined file
    std::int64_t length = 0;   // an image: to the end of its data padded to a bank; a joined file: through its end marker
    bool operator==(const FoundFile&) const = default;
};
// The images and joined level files inside input (a game binary), in offset order, as
// `vlxinfo find` lists them: a header plausible and consistent with its layout, not a magic alone.
// Time linear in the input; memory a few blocks and one bit per input byte.
std::vector<FoundFile> FindFiles(ByteView input);

// A build list line and the bytes of the file it names.
struct ListedFile {
    std::string line;
    ByteView bytes;
};
// Exactly the image vlxbuild writes for a build list of these lines, in this order, naming files of
// these contents. Argument for a line vlxbuild would not take as a file (empty, starting with "/",
// longer than 255 characters, holding a line end or Ctrl-Z); TooLarge when the files reach 2 GiB.
Result<Bytes> BuildImage(std::span<const ListedFile> files);

// The bytes of the file a list line names; std::nullopt when there is none (vlxbuild's "File not
// found"); an Error stops the build and is handed back as it is.
using ListResolver = std::function<Result<std::optional<Bytes>>(std::string_view line)>;
struct BuiltImage {
    Bytes bytes;
    std::vector<std::string> notFound;  // the lines vlxbuild skips with "File not found", in list order
};
// The image vlxbuild writes for a build list file of these bytes, read as vlxbuild reads it (lines
// end at CR LF, CR or LF; a Ctrl-Z ends the list; empty lines and lines starting with "/" skipped;
// a line cut at 255 characters names no file).
Result<BuiltImage> BuildImageFromList(ByteView listText, const ListResolver& resolve);

// ---- Level files.
struct LevelFile {
    std::int64_t number = 0;  // the level's number in the pack, from 1
    std::string name;         // the file name lvlcarve gives it: "00000001.lev"
    std::string title;        // empty when the level has none
    std::size_t rows = 0;
    Bytes bytes;              // the level file's bytes
};
struct CarvedPack {
    std::vector<LevelFile> levels;     // in pack order
    std::vector<std::int64_t> tooBig;  // the numbers lvlcarve reports as "Level N is too big"
};
// The level files lvlcarve writes for a pack of these bytes.
CarvedPack CarveLevelPack(ByteView pack);
// The level pack that CarveLevelPack turns into exactly these level files, numbered from 1 in this
// order: each level's lines, an empty line between two levels. Argument, naming the level, for bytes
// no pack carves into (an empty file, more than 18 rows, lines lvlcarve never writes).
Result<Bytes> MakeLevelPack(std::span<const ByteView> levelFiles);

// The largest compressed level a joined file holds (its size is a 16-bit word).
inline constexpr std::size_t MaxJoinedEntry = 65535;
// The joined file lvlmerge's second phase writes for compressed files of these bytes, in this order.
// TooLarge, naming the entry, for one of more than MaxJoinedEntry bytes.
Result<Bytes> JoinLevels(std::span<const ByteView> compressed);

struct NamedFile {
    std::string name;
    ByteView bytes;
};
// The joined file lvlmerge writes, with our compressor at this level, for a directory that holds
// exactly these level files (names matching *.LEV ignoring case): each compressed, joined in
// lvlmerge's name order. Argument for a name lvlmerge would not take or two that clash.
Result<Bytes> MergeLevels(std::span<const NamedFile> levelFiles, int level = DefaultLevel);

// The longest level file (a title line and 18 rows of 255 characters); an entry of a joined file
// that unpacks to more is malformed.
inline constexpr std::size_t LevelLimit = 4884;

struct JoinedEntry {
    int index = 0;             // from 1
    std::int64_t at = 0;       // the place of its size word in the file
    std::size_t size = 0;      // the compressed bytes that follow the size word
};
struct JoinedFile {
    Bytes bytes;
    std::vector<JoinedEntry> entries;
    ByteView Data(const JoinedEntry& entry) const;  // the compressed bytes
};
struct DecodedLevel {
    int number = 0;  // the entry's index, from 1
    bool hasTitle = false;
    std::string title;  // after "; " on the first line
    std::size_t rows = 0;
    std::size_t columns = 0;  // the longest row
    Bytes bytes;              // the level file
};
// Format (at the place it ends) for bytes that are not a whole joined file: no "TSRL", cut off in
// the magic, an entry or before the end marker.
Result<JoinedFile> ReadJoinedFile(ByteView input);
// The entry decoded: Format (at the entry's stream offset within the file) for a stream that is not
// one or unpacks to more than LevelLimit; Argument for an entry that is not one of the file's.
Result<DecodedLevel> DecodeLevel(const JoinedFile& file, const JoinedEntry& entry);

}  // namespace vlxcore

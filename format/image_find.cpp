// FindFiles.
#include "image_find.h"

#include <algorithm>
#include <array>
#include <vector>

#include "image_format.h"
#include "image_layout.h"
#include "image_reader.h"
#include "joined_format.h"
#include "layout_inference.h"
#include "packed_name.h"

namespace vlxformat {
namespace {

constexpr std::int64_t BlockBytes = 65536;
constexpr std::size_t CachedBlocks = 4;
constexpr std::int64_t SmallestStream = 3;  // the first byte, a tag byte and the end marker's byte

// The source read in aligned blocks, a few kept: the scan and the candidates it tries read close to
// one another, so each block is mostly read once.
class BlockCache : public ByteSource {
public:
    explicit BlockCache(ByteSource& source) : source_(source), size_(source.Size()) {}
    std::int64_t Size() const override { return size_; }
    std::string Failure() const override { return source_.Failure(); }
    bool Read(std::int64_t offset, std::span<std::uint8_t> out) override {
        if (offset < 0 || offset > size_ || static_cast<std::int64_t>(out.size()) > size_ - offset) return false;
        for (std::size_t done = 0; done < out.size();) {
            std::int64_t at = offset + static_cast<std::int64_t>(done);
            const Block* block = Fetch(at / BlockBytes);
            if (block == nullptr) return false;
            auto from = static_cast<std::size_t>(at % BlockBytes);
            std::size_t count = std::min(out.size() - done, block->bytes.size() - from);
            std::copy_n(block->bytes.begin() + static_cast<std::ptrdiff_t>(from), count, out.begin() + static_cast<std::ptrdiff_t>(done));
            done += count;
        }
        return true;
    }

private:
    struct Block {
        std::int64_t number = -1;
        std::vector<std::uint8_t> bytes;
    };
    const Block* Fetch(std::int64_t number) {
        for (const Block& block : blocks_) {
            if (block.number == number) return &block;
        }
        Block& block = blocks_[next_];
        next_ = (next_ + 1) % CachedBlocks;
        std::int64_t start = number * BlockBytes;
        block.number = -1;
        block.bytes.resize(static_cast<std::size_t>(std::min(BlockBytes, size_ - start)));
        if (!source_.Read(start, block.bytes)) return nullptr;
        block.number = number;
        return &block;
    }

    ByteSource& source_;
    std::int64_t size_;
    std::array<Block, CachedBlocks> blocks_;
    std::size_t next_ = 0;
};

// The directory entry by entry, stopping at the first that no build writes: a chance magic mostly
// fails at its count or its first entry, so a file full of magics costs little per magic.
bool PlausibleDirectory(ByteSource& source, std::int64_t at, std::int64_t count, bool& failed) {
    std::int64_t headerBytes = HeaderSize(count);
    std::int64_t available = source.Size() - at;
    PackedName previous{};
    for (std::int64_t i = 0; i < count; ++i) {
        DirectoryRecord record{};
        if (!source.Read(at + HeaderStart + i * DirectoryEntrySize, record)) {
            failed = true;
            return false;
        }
        EntryFields fields = DecodeEntry(record.data());
        if (std::ranges::any_of(fields.name, [](unsigned char b) { return b == 0; })) return false;
        if (i > 0 && ComparePackedNames(previous, fields.name) > 0) return false;
        if (fields.offset < headerBytes || fields.offset % AlignStep != 0 || fields.offset > available) return false;
        previous = fields.name;
    }
    return true;
}

// The image at `at`, when its header is plausible and its layout consistent.
bool ImageAt(ByteSource& source, std::int64_t at, FoundFile& file, bool& failed) {
    std::array<std::uint8_t, HeaderStart> start{};
    if (source.Size() - at < HeaderStart) return false;
    if (!source.Read(at, start)) {
        failed = true;
        return false;
    }
    std::int64_t count = DecodeCount(start.data());
    if (count <= 0 || HeaderSize(count) > source.Size() - at) return false;
    if (!PlausibleDirectory(source, at, count, failed)) return false;
    SourceWindow window(source, at);
    ImageHeader header;
    HeaderStatus status = ReadImageHeader(window, header);
    if (status != HeaderStatus::Ok) {
        failed = status == HeaderStatus::ReadFailed;
        return false;
    }
    ImageLayout layout = InferLayout(header, false);
    for (std::size_t position = 0; position < header.entries.size(); ++position) {
        if (!layout.lengths[position].length || layout.overlapping[position]) return false;
    }
    const DirectoryEntry first = header.entries[layout.offsetOrder.front()];
    if (first.offset != PlacedOffset(header.headerBytes, first.storedSize)) return false;
    file = {FoundKind::Image, at, count, layout.imageBytes};
    return true;
}

// Walks the entries of the joined file at `at` to its end marker. Every place an entry begins is
// marked: a walk that reaches a marked place shares the rest of its way with an earlier one, which
// was either found (its entries are that file's) or failed, so each place is walked once.
class JoinedWalker {
public:
    explicit JoinedWalker(ByteSource& source) : source_(source), size_(source.Size()) {}
    bool At(std::int64_t at, FoundFile& file, bool& failed) {
        if (visited_.empty()) visited_.resize(static_cast<std::size_t>(size_));
        std::int64_t entries = 0;
        bool filled = false;
        for (std::int64_t place = at + static_cast<std::int64_t>(JoinedMagic.size());;) {
            if (size_ - place < static_cast<std::int64_t>(JoinedEndMarker.size())) return false;
            if (visited_[static_cast<std::size_t>(place)]) return false;
            visited_[static_cast<std::size_t>(place)] = true;
            std::array<std::uint8_t, 4> word{};
            if (!source_.Read(place, word)) {
                failed = true;
                return false;
            }
            if (word == JoinedEndMarker) {
                if (!filled) return false;
                file = {FoundKind::Joined, at, entries, place + static_cast<std::int64_t>(word.size()) - at};
                return true;
            }
            std::int64_t size = word[0] | std::int64_t{word[1]} << 8;
            std::int64_t next = place + 2 + size;
            if ((size != 0 && size < SmallestStream) || next > size_) return false;
            if (size != 0) {
                std::array<std::uint8_t, 1> last{};
                if (!source_.Read(next - 1, last)) {
                    failed = true;
                    return false;
                }
                if (last[0] > 1) return false;
                filled = true;
            }
            ++entries;
            place = next;
        }
    }

private:
    ByteSource& source_;
    std::int64_t size_;
    std::vector<bool> visited_;
};

}  // namespace

bool FindFiles(ByteSource& input, const std::function<void(const FoundFile&)>& found) {
    BlockCache source(input);
    JoinedWalker joined(source);
    std::int64_t size = source.Size();
    constexpr std::int64_t Magic = 4;
    std::vector<std::uint8_t> chunk;
    bool failed = false;
    for (std::int64_t start = 0; start + Magic <= size; start += BlockBytes) {
        // Each block with the three bytes after it, so a magic across two blocks is seen.
        chunk.resize(static_cast<std::size_t>(std::min(BlockBytes + Magic - 1, size - start)));
        if (!source.Read(start, chunk)) return false;
        for (std::size_t i = 0; i + Magic <= chunk.size(); ++i) {
            if (chunk[i] != 'M' && chunk[i] != 'T') continue;
            std::span<const std::uint8_t> magic(chunk.data() + i, Magic);
            std::int64_t at = start + static_cast<std::int64_t>(i);
            FoundFile file;
            bool hit = std::ranges::equal(magic, ImageMagic)    ? ImageAt(source, at, file, failed)
                       : std::ranges::equal(magic, JoinedMagic) ? joined.At(at, file, failed)
                                                                : false;
            if (failed) return false;
            if (hit) found(file);
        }
    }
    return true;
}

std::string FoundKindText(FoundKind kind) { return kind == FoundKind::Image ? "image" : "joined"; }

}  // namespace vlxformat

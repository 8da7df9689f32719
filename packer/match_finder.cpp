// The binary-tree match finder: one tree per two-byte prefix, re-rooted at each new position.
#include "match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "format.h"

namespace apack {

namespace {
constexpr std::uint32_t None = 0xFFFFFFFFu;
constexpr std::uint32_t KeyLength = 2;
constexpr std::uint32_t FirstGap = 3;
constexpr std::uint32_t GapCount = 6;
constexpr std::uint32_t GapKeyBits = 14;
// The tree's nodes live in a ring of this many positions: more than the farthest offset, so a node within
// the window is never overwritten, and the memory of a large input stays bounded.
constexpr std::uint32_t TreeRingBits = 24;
static_assert(MaxOffset < (1u << TreeRingBits));

std::size_t TreeNodes(std::size_t size) { return std::min<std::size_t>(size, std::size_t{1} << TreeRingBits); }

// How far the bytes at `a` and `b` agree from `length` on, up to `limit`: eight at a time, then one.
std::uint32_t Agree(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t length, std::uint32_t limit) {
    while (length + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (x != y) {
            // The first byte that differs, in memory order.
            std::uint64_t diff = x ^ y;
            if constexpr (std::endian::native == std::endian::little) return length + static_cast<std::uint32_t>(std::countr_zero(diff)) / 8;
            else return length + static_cast<std::uint32_t>(std::countl_zero(diff)) / 8;
        }
        length += 8;
    }
    while (length < limit && a[length] == b[length]) ++length;
    return length;
}
}  // namespace

MatchFinder::MatchFinder(std::span<const std::uint8_t> data, const MatchFinderLimits& limits)
    : data_(data), limits_(limits), heads_(1u << 16, None), smaller_(TreeNodes(data.size()), None),
      larger_(TreeNodes(data.size()), None), ring_(data.size() > TreeNodes(data.size()) ? (1u << TreeRingBits) - 1 : None),
      chain_(limits.chainDepth > 0 ? data.size() : 0, None), ends_(limits.chainDepth > 0 ? data.size() : 0, 0) {
    limits_.niceLength = std::clamp(limits_.niceLength, KeyLength + 1, MaxMatchLength);
    limits_.window = std::min(limits_.window, MaxOffset);
    limits_.keyBytes = limits_.keyBytes == 3 && limits_.chainDepth == 0 ? 3 : KeyLength;
    if (limits_.keyBytes == 3) {
        nearest2_.assign(1u << 16, None);
        std::uint32_t bits = std::clamp(limits_.hashBits, 16u, 24u);
        hashShift_ = 32 - bits;
        if (bits != 16) heads_.assign(std::size_t{1} << bits, None);
    }
    if (limits_.gapDepth > 0) {
        gapHeads_.assign(std::size_t{GapCount} << GapKeyBits, None);
        gapChains_.assign(GapCount * data.size(), None);
    }
}

void MatchFinder::Advance(std::uint32_t pos, std::vector<Match>& matches) {
    matches.clear();
    if (Insert(pos, &matches) == limits_.niceLength) {
        // Extend the nearest of the longest matches, which is the last one reported.
        Match& last = matches.back();
        std::size_t limit = std::min<std::size_t>(MaxMatchLength, data_.size() - pos);
        const std::uint8_t* from = data_.data() + pos - last.offset;
        const std::uint8_t* to = data_.data() + pos;
        while (last.length < limit && from[last.length] == to[last.length]) ++last.length;
    }
    if (!chain_.empty() && std::size_t{pos} + KeyLength <= data_.size()) AddChain(pos, matches);
    if (!nearest2_.empty()) AddNearest2(pos, &matches);
    if (!gapHeads_.empty()) AddGaps(pos, &matches);
}

void MatchFinder::Skip(std::uint32_t pos) {
    Insert(pos, nullptr);
    if (!nearest2_.empty()) AddNearest2(pos, nullptr);
    if (!gapHeads_.empty()) AddGaps(pos, nullptr);
}

std::uint32_t MatchFinder::Insert(std::uint32_t pos, std::vector<Match>* matches) {
    bool hashed = limits_.keyBytes == 3;
    if (std::size_t{pos} + limits_.keyBytes > data_.size()) return 0;
    std::uint32_t key = (std::uint32_t{data_[pos]} << 8) | data_[pos + 1];
    // Hashed, positions of other bytes share a tree too; it stays ordered since every comparison then
    // starts at the first byte.
    if (hashed) key = ((key << 8 | data_[pos + 2]) * 0x9E3779B1u) >> hashShift_;
    std::uint32_t candidate = heads_[key];
    heads_[key] = pos;
    if (!chain_.empty()) chain_[pos] = candidate;

    // The new node takes the place of the root; the path is split into its two subtrees. smallerLink and
    // largerLink point at the free child slots that the next smaller and larger suffixes will fill.
    std::uint32_t* smallerLink = &smaller_[pos & ring_];
    std::uint32_t* largerLink = &larger_[pos & ring_];
    std::uint32_t smallerLength = hashed ? 0 : KeyLength;
    std::uint32_t largerLength = hashed ? 0 : KeyLength;
    std::uint32_t longest = 0;
    const std::uint8_t* bytes = data_.data();
    // Past the end the suffix at pos reads below every byte, so it agrees no further than this.
    auto reach = static_cast<std::uint32_t>(std::min<std::size_t>(limits_.niceLength, data_.size() - pos));
    for (std::uint32_t depth = 0;; ++depth) {
        if (candidate == None || pos - candidate > limits_.window || depth == limits_.maxDepth) {
            *smallerLink = None;
            *largerLink = None;
            break;
        }
        // Everything below this point shares at least the shorter of the two bounds with `pos`.
        std::uint32_t length = Agree(bytes + candidate, bytes + pos, std::min(smallerLength, largerLength), reach);
        if (matches != nullptr && length >= KeyLength) matches->push_back({pos - candidate, length});
        if (length > longest) longest = length;
        if (length == limits_.niceLength) {
            // Same bytes as far as the tree looks: the new node replaces the old one.
            *smallerLink = smaller_[candidate & ring_];
            *largerLink = larger_[candidate & ring_];
            break;
        }
        if (length < reach && bytes[candidate + length] < bytes[pos + length]) {
            *smallerLink = candidate;
            smallerLink = &larger_[candidate & ring_];
            candidate = *smallerLink;
            smallerLength = length;
        } else {
            *largerLink = candidate;
            largerLink = &smaller_[candidate & ring_];
            candidate = *largerLink;
            largerLength = length;
        }
    }
    return longest;
}

std::uint32_t MatchFinder::CommonLength(std::uint32_t pos, std::uint32_t offset, std::uint32_t limit) {
    if (ends_.empty()) {
        std::uint32_t length = 0;
        while (length < limit && data_[pos + length] == data_[pos + length - offset]) ++length;
        return length;
    }
    // The bytes agree at this offset from an earlier position up to `end`: a byte that differs, or the
    // first one not compared yet. In a run or a repeating pattern, where every nearby offset copies far,
    // each byte is so compared once for each offset, not once for each position.
    std::uint32_t& end = ends_[offset];
    end = std::max(end, pos);
    while (end < pos + limit && data_[end] == data_[end - offset]) ++end;
    return std::min(end - pos, limit);
}

void MatchFinder::AddNearest2(std::uint32_t pos, std::vector<Match>* matches) {
    if (std::size_t{pos} + KeyLength > data_.size()) return;
    std::uint32_t& last = nearest2_[(std::uint32_t{data_[pos]} << 8) | data_[pos + 1]];
    std::uint32_t earlier = std::exchange(last, pos);
    if (matches == nullptr || earlier == None || pos - earlier > limits_.window) return;
    // The nearest with the same two bytes comes before every match of the tree, which shares as many.
    std::uint32_t offset = pos - earlier;
    if (!matches->empty() && matches->front().offset == offset) return;
    std::uint32_t limit = static_cast<std::uint32_t>(std::min<std::size_t>(limits_.niceLength, data_.size() - pos));
    matches->insert(matches->begin(), {offset, CommonLength(pos, offset, limit)});
}

void MatchFinder::AddChain(std::uint32_t pos, std::vector<Match>& matches) {
    // The tree part is sorted by offset, so an offset already there is found by walking along with it.
    std::size_t treeCount = matches.size();
    std::size_t next = 0;
    std::size_t limit = std::min<std::size_t>(limits_.niceLength, data_.size() - pos);
    std::uint32_t candidate = chain_[pos];
    for (std::uint32_t depth = 0; depth < limits_.chainDepth && candidate != None; ++depth, candidate = chain_[candidate]) {
        std::uint32_t offset = pos - candidate;
        if (offset > limits_.window) break;
        while (next < treeCount && matches[next].offset < offset) ++next;
        if (next < treeCount && matches[next].offset == offset) continue;
        matches.push_back({offset, CommonLength(pos, offset, static_cast<std::uint32_t>(limit))});
    }
    if (matches.size() == treeCount) return;
    // Merged through a buffer kept from call to call, which spares an allocation at every position.
    merged_.resize(matches.size());
    std::merge(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(treeCount),
               matches.begin() + static_cast<std::ptrdiff_t>(treeCount), matches.end(), merged_.begin(),
               [](const Match& a, const Match& b) { return a.offset < b.offset; });
    matches.swap(merged_);
}

std::uint32_t MatchFinder::GapKey(std::uint32_t pos, std::uint32_t gap) const {
    std::uint32_t bytes = std::uint32_t{data_[pos]} << 24 | std::uint32_t{data_[pos + 1]} << 16 |
                          std::uint32_t{data_[pos + gap]} << 8 | data_[pos + gap + 1];
    return (bytes * 0x9E3779B1u) >> (32 - GapKeyBits);
}

void MatchFinder::AddGaps(std::uint32_t pos, std::vector<Match>* matches) {
    std::size_t known = matches == nullptr ? 0 : matches->size();
    std::size_t limit = std::min<std::size_t>(limits_.niceLength, data_.size() - pos);
    for (std::uint32_t g = 0; g < GapCount; ++g) {
        std::uint32_t gap = FirstGap + g;
        if (std::size_t{pos} + gap + 2 > data_.size()) break;
        std::uint32_t& head = gapHeads_[(std::size_t{g} << GapKeyBits) + GapKey(pos, gap)];
        std::uint32_t* chain = &gapChains_[std::size_t{g} * data_.size()];
        std::uint32_t candidate = head;
        chain[pos] = candidate;
        head = pos;
        if (matches == nullptr) continue;
        for (std::uint32_t depth = 0; depth < limits_.gapDepth && candidate != None; ++depth, candidate = chain[candidate]) {
            std::uint32_t offset = pos - candidate;
            if (offset > limits_.window) break;
            // Keys are hashed: the bytes are compared here.
            if (data_[candidate] != data_[pos] || data_[candidate + 1] != data_[pos + 1] ||
                data_[candidate + gap] != data_[pos + gap] || data_[candidate + gap + 1] != data_[pos + gap + 1]) {
                continue;
            }
            auto same = [&](const Match& match) { return match.offset == offset; };
            if (std::any_of(matches->begin(), matches->end(), same)) continue;
            matches->push_back({offset, CommonLength(pos, offset, static_cast<std::uint32_t>(limit))});
        }
    }
    if (matches != nullptr && matches->size() != known) {
        std::sort(matches->begin(), matches->end(), [](const Match& a, const Match& b) { return a.offset < b.offset; });
    }
}

}  // namespace apack

// The exact search, forward over positions. What a state costs from here on depends only on its
// position, its after-match flag and its last offset, so each such state keeps its cheapest way in.
// Three rules drop states, each because another state kept at the same position and flag is provably
// at least as good:
//
// - Dead offset. A last offset r that no later position can repeat (no two bytes at q, q + 1 equal to
//   those r back) only differs from any other last offset in what it can never be used for: a state
//   with it is no better than the cheapest state of its flag.
// - Bounded gain. Let A have last offset r and B, of the same flag, any other. B can take A's tokens
//   one by one at the same cost, until A's first repeat of r; there B writes the same copy as a short
//   or normal match of offset r, after which both states are the same. That match costs at most
//   Gain(r) bits more than the repeat: 8 for r < 128 (short match against a repeat of 2 or 3, normal
//   match of H = 3 and L - 2 against a repeat of L), 10 for r < 1280 (H up to 7). So A is dropped when
//   it costs at least Gain(r) more than the cheapest state B. For r of 1280 and more a repeat of two
//   bytes has no such match, and no bound holds: those states are kept.
// - Same future. Two last offsets r and r' whose bytes from pos - r and pos - r' on are the same up to
//   the end (as in a run, or in rows that repeat) allow the same repeats everywhere after: one state of
//   the two is enough. For the same reason a match whose offset is the same in this sense as a nearer
//   one is not tried: it copies as much, costs no less (on the same side of offset 1280), and leaves
//   the same kind of state.
//
// With cuts apart (the best level) a fourth rule leaves paths out instead of states. A match ending at
// q that its offset r could carry on (the byte at q equals the one r back) is "cut". Some cheapest
// stream has no literal-type token right after a cut match: the match one byte longer costs at most
// 3 bits more (2 for a longer gamma, 3 where a short match becomes a normal one) against the 7 or more
// of that token, and leaves r and the after-match flag, from which every token costs no more than
// after the literal (a normal match's high part takes the smaller bias), but a repeat of r, which is
// the same match longer still, for less. So a cut match only starts short and normal matches, for
// which its cost is all that counts: each position keeps the cheapest cut way in apart from its
// lists, never weighed against them. In a run or a short period most of the ways are cut, and every
// far offset (where the bounded gain keeps every state) has only its whole matches left. The cut
// lengths of one cost class of offset cost the same, so they are weighed once for the class, and
// those of repeats once for the cheapest state that reaches them.
#include "exact_parser.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

#include "format.h"
#include "parser.h"
#include "repeat_gain.h"

namespace apack {

namespace {

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

// A state and the token that reached it: of length 1 a literal-type token, longer a match whose offset is
// the last offset it leaves.
struct Node {
    std::uint32_t cost;
    std::uint32_t from;    // the node this token left, or None for the start
    std::uint16_t rep;     // last offset, 0 while none
    std::uint16_t length;  // 0 for the start
    bool AfterMatch() const { return length >= MinGamma; }
};

class ExactSearch {
public:
    ExactSearch(std::span<const std::uint8_t> data, std::uint64_t budget, bool cutsApart)
        : data_(data), size_(static_cast<std::uint32_t>(data.size())), budget_(budget), cutsApart_(cutsApart),
          cut_(cutsApart ? size_ + 1 : 0, Node{None, None, 0, 0}), cutNode_(cutsApart ? size_ + 1 : 0, None),
          pending_(2 * (size_ + 1)),
          pendingMin_(2 * (size_ + 1), None), range_(2 * (size_ + 1), {0, 0}), lastUse_(size_ + 1, 0),
          slotOf_(size_ + 1, None), seenAt_(2 * (size_ + 1), None), chainHead_(1u << 16, None), chain_(size_, None) {
        BuildSuffixOrder();
        // lastUse_[r]: the last position a repeat of offset r can start at, plus one; 0 if none.
        for (std::uint32_t r = 1; r < size_; ++r) {
            for (std::uint32_t q = size_ - 1; q-- > r;) {
                if (data_[q] == data_[q - r] && data_[q + 1] == data_[q + 1 - r]) {
                    lastUse_[r] = q + 1;
                    break;
                }
            }
        }
    }

    bool Run(std::vector<Token>& tokens) {
        Chain(0);
        Push(1, false, Node{0, None, 0, 0});
        for (std::uint32_t pos = 1; pos < size_; ++pos) {
            if (!Settle(pos)) return false;
            if (pos + 1 < size_) Chain(pos);
            if (!Expand(pos)) return false;
        }
        if (!Settle(size_)) return false;
        Trace(tokens);
        return true;
    }

private:
    // Suffix array, longest common prefixes of neighbours, and a table of their minima over 2^k neighbours.
    void BuildSuffixOrder() {
        std::vector<std::uint32_t> order(size_), rank(size_), next(size_);
        for (std::uint32_t i = 0; i < size_; ++i) order[i] = i, rank[i] = data_[i];
        for (std::uint32_t width = 1;; width *= 2) {
            auto key = [&](std::uint32_t i) {
                return std::pair<std::uint32_t, std::int64_t>{rank[i], i + width < size_ ? std::int64_t{rank[i + width]} : -1};
            };
            std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
            next[order[0]] = 0;
            for (std::uint32_t i = 1; i < size_; ++i) next[order[i]] = next[order[i - 1]] + (key(order[i - 1]) < key(order[i]));
            rank.swap(next);
            if (rank[order[size_ - 1]] == size_ - 1 || width >= size_) break;
        }
        rank_ = rank;
        std::vector<std::uint32_t> common(size_, 0);  // common[i]: of the suffixes order[i - 1] and order[i]
        for (std::uint32_t i = 0, h = 0; i < size_; ++i) {
            if (rank_[i] == 0) {
                h = 0;
                continue;
            }
            std::uint32_t j = order[rank_[i] - 1];
            while (i + h < size_ && j + h < size_ && data_[i + h] == data_[j + h]) ++h;
            common[rank_[i]] = h;
            if (h > 0) --h;
        }
        minima_.push_back(std::move(common));
        for (std::uint32_t span = 2; span <= size_; span *= 2) {
            const std::vector<std::uint32_t>& half = minima_.back();
            std::vector<std::uint32_t> level(size_ - span + 1);
            for (std::uint32_t i = 0; i < level.size(); ++i) level[i] = std::min(half[i], half[i + span / 2]);
            minima_.push_back(std::move(level));
        }
    }

    // A name for the bytes [start, start + length): equal for two starts exactly when those bytes are
    // the same. It is the first suffix, in suffix order, that begins with them.
    std::uint32_t ClassOf(std::uint32_t start, std::uint32_t length) const {
        std::uint32_t at = rank_[start];
        for (std::size_t k = minima_.size(); k-- > 0;) {
            std::uint32_t span = 1u << k;
            if (at >= span && minima_[k][at - span + 1] >= length) at -= span;
        }
        return at;
    }
    // The class of a last offset at `pos`; every state without one shares the class `size_`.
    std::uint32_t RepClass(std::uint32_t rep, std::uint32_t pos) const {
        return rep == 0 ? size_ : ClassOf(pos - rep, size_ - pos);
    }

    std::uint32_t Gain(std::uint32_t rep, std::uint32_t pos) const { return lastUse_[rep] <= pos ? 0 : RepeatGain(rep); }

    // Whether a state of this cost and last offset is dropped next to the cheapest of its list.
    bool Dominated(std::uint32_t cost, std::uint32_t rep, std::uint32_t pos, std::uint32_t cheapest) const {
        std::uint32_t gain = Gain(rep, pos);
        return gain != NoGainBound && cheapest != None && cost >= cheapest + gain;
    }

    void Push(std::uint32_t pos, bool afterMatch, const Node& node) {
        ++pushes_;
        std::size_t list = std::size_t{pos} * 2 + afterMatch;
        std::uint32_t cheapest = pendingMin_[list];
        if (node.cost >= cheapest && Dominated(node.cost, node.rep, pos, cheapest)) return;
        pending_[list].push_back(node);
        if (node.cost < cheapest) pendingMin_[list] = node.cost;
    }

    // Turns the ways into `pos` into its states: the cheapest per last offset, less the dominated ones.
    bool Settle(std::uint32_t pos) {
        for (bool afterMatch : {false, true}) {
            std::size_t list = std::size_t{pos} * 2 + afterMatch;
            std::vector<Node>& ways = pending_[list];
            auto begin = static_cast<std::uint32_t>(nodes_.size());
            std::uint32_t cheapest = None, cheapestNode = None;
            if (!Spend(ways.size())) return false;
            for (const Node& way : ways) {
                std::uint32_t& slot = slotOf_[RepClass(way.rep, pos)];
                if (slot != None && slot >= begin) {
                    if (way.cost < nodes_[slot].cost) nodes_[slot] = way;
                } else {
                    slot = static_cast<std::uint32_t>(nodes_.size());
                    nodes_.push_back(way);
                }
            }
            for (std::uint32_t i = begin; i < nodes_.size(); ++i) {
                if (nodes_[i].cost < cheapest) cheapest = nodes_[i].cost, cheapestNode = i;
            }
            std::uint32_t kept = begin;
            for (std::uint32_t i = begin; i < nodes_.size(); ++i) {
                slotOf_[RepClass(nodes_[i].rep, pos)] = None;
                if (i != cheapestNode && Dominated(nodes_[i].cost, nodes_[i].rep, pos, cheapest)) continue;
                nodes_[kept++] = nodes_[i];
            }
            nodes_.resize(kept);
            range_[list] = {begin, kept};
            std::vector<Node>().swap(ways);
        }
        if (cutsApart_ && cut_[pos].cost != None) {
            cutNode_[pos] = static_cast<std::uint32_t>(nodes_.size());
            nodes_.push_back(cut_[pos]);
        }
        return true;
    }

    // A match cut shorter than its offset copies here. Some cheapest stream takes no literal-type
    // token right after such a match (the match one byte longer costs at most 3 bits more than the 7 or
    // more of that token, and a repeat after the literal is the same match longer still, for less), so
    // such a state only starts short and normal matches, which need only its cost: one per position,
    // neither expanded nor weighed against the states of its list.
    void PushCut(std::uint32_t pos, const Node& node) {
        ++pushes_;
        if (node.cost < cut_[pos].cost) cut_[pos] = node;
    }

    // The repeats from `pos`, cheapest state first: each pushes its whole length, and as cuts only the
    // lengths no cheaper repeat has reached.
    bool PushRepeats(std::uint32_t pos) {
        std::sort(repeats_.begin(), repeats_.end(),
                  [](const Repeat& a, const Repeat& b) { return a.cost < b.cost || (a.cost == b.cost && a.node < b.node); });
        std::uint32_t reached = 1;
        for (const Repeat& repeat : repeats_) {
            std::uint32_t rep = nodes_[repeat.node].rep;
            std::uint32_t length = repeat.length;
            if (length < MinGamma) continue;
            if (!Spend(1 + (length > reached + 1 ? length - 1 - reached : 0))) return false;
            for (std::uint32_t l = std::max(MinGamma, reached + 1); l < length; ++l) {
                PushCut(pos + l, Node{repeat.cost + RepeatBits(l), repeat.node, static_cast<std::uint16_t>(rep),
                                      static_cast<std::uint16_t>(l)});
            }
            reached = std::max(reached, length - 1);
            Push(pos + length, true, Node{repeat.cost + RepeatBits(length), repeat.node, static_cast<std::uint16_t>(rep),
                                          static_cast<std::uint16_t>(length)});
        }
        repeats_.clear();
        return true;
    }

    // Links `pos` into the chain of earlier positions that start with the same two bytes.
    void Chain(std::uint32_t pos) {
        std::uint32_t key = (std::uint32_t{data_[pos]} << 8) | data_[pos + 1];
        chain_[pos] = chainHead_[key];
        chainHead_[key] = pos;
    }

    // How far the bytes from `pos` on copy from `offset` back: the common prefix of the two suffixes,
    // the least of the neighbours' common prefixes between them in suffix order.
    std::uint32_t CommonLength(std::uint32_t pos, std::uint32_t offset) const {
        std::uint32_t a = rank_[pos], b = rank_[pos - offset];
        if (a > b) std::swap(a, b);
        std::uint32_t k = static_cast<std::uint32_t>(std::bit_width(b - a)) - 1;
        std::uint32_t common = std::min(minima_[k][a + 1], minima_[k][b + 1 - (1u << k)]);
        return std::min(common, MaxMatchLength);
    }

    // Each way weighed, each push kept and each state counts against the budget, which so bounds time and memory.
    bool Spend(std::uint64_t steps) {
        steps += std::exchange(pushes_, 0);
        if (steps > budget_) return false;
        budget_ -= steps;
        return true;
    }

    bool Expand(std::uint32_t pos) {
        std::uint32_t literalBits = LiteralTokenBits(data_, pos);

        std::uint32_t cheapest[2] = {None, None}, cheapestNode[2] = {None, None};
        for (bool afterMatch : {false, true}) {
            auto [begin, end] = range_[std::size_t{pos} * 2 + afterMatch];
            if (!Spend(end - begin)) return false;
            for (std::uint32_t i = begin; i < end; ++i) {
                const Node& node = nodes_[i];
                Push(pos + 1, false, Node{node.cost + literalBits, i, node.rep, 1});
                if (node.cost < cheapest[afterMatch]) cheapest[afterMatch] = node.cost, cheapestNode[afterMatch] = i;
                if (afterMatch || node.rep == 0 || lastUse_[node.rep] <= pos) continue;
                std::uint32_t length = CommonLength(pos, node.rep);
                if (cutsApart_) {
                    repeats_.push_back({node.cost, i, length});
                    continue;
                }
                if (!Spend(length)) return false;
                for (std::uint32_t l = MinGamma; l <= length; ++l) {
                    Push(pos + l, true, Node{node.cost + RepeatBits(l), i, node.rep, static_cast<std::uint16_t>(l)});
                }
            }
        }
        if (cutsApart_ && !PushRepeats(pos)) return false;
        if (cutsApart_ && cutNode_[pos] != None && nodes_[cutNode_[pos]].cost < cheapest[1]) {
            cheapest[1] = nodes_[cutNode_[pos]].cost, cheapestNode[1] = cutNode_[pos];
        }
        // Short and normal matches set the last offset, so only the cheapest state of each flag starts one.
        if (pos + 1 >= size_) return true;
        std::uint32_t costClass = None, classCut = 1;
        for (std::uint32_t earlier = chain_[pos]; earlier != None; earlier = chain_[earlier]) {
            std::uint32_t offset = pos - earlier;
            // Within the offsets below 1280, and within those above, a farther offset never costs less
            // for the same length; across that edge it can (right after a match, a far offset of length
            // 4 takes 2 bits fewer than one of 1024 to 1279), so each side is tried once.
            std::uint32_t& seen = seenAt_[std::size_t{ClassOf(earlier, size_ - pos)} * 2 + (offset >= FarOffsetStart)];
            if (seen == pos) continue;
            seen = pos;
            std::uint32_t length = CommonLength(pos, offset);
            std::uint32_t first = MinGamma;
            if (cutsApart_) {
                // A cut length costs the same from every offset of one cost class, which are neighbours
                // in the chain: it is weighed once for the class, from its nearest offset that copies more.
                std::uint32_t high = offset >> 8;
                std::uint32_t matchClass = (offset <= ShortMaxOffset ? 1u : 0u) | LengthAdjust(offset) << 1 |
                                           GammaBits(high + HighBias(false)) << 3 |
                                           GammaBits(high + HighBias(true)) << 9;
                if (matchClass != costClass) costClass = matchClass, classCut = 1;
                first = std::max(MinGamma, classCut + 1);
                classCut = std::max(classCut, length - 1);
                if (first > length - 1) first = length;
            }
            if (!Spend(cutsApart_ ? length + 1 - std::min(first, length + 1) : length)) return false;
            for (std::uint32_t l = first; l <= length; ++l) {
                Node best{None, None, static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(l)};
                for (bool afterMatch : {false, true}) {
                    if (cheapest[afterMatch] == None) continue;
                    std::uint32_t bits = offset <= ShortMaxOffset && l <= ShortMaxLength
                                             ? ShortMatchBits
                                             : NormalMatchBits(offset, l, afterMatch);
                    if (bits != 0 && cheapest[afterMatch] + bits < best.cost) {
                        best.cost = cheapest[afterMatch] + bits;
                        best.from = cheapestNode[afterMatch];
                    }
                }
                if (best.cost == None) continue;
                if (cutsApart_ && l < length) {
                    PushCut(pos + l, best);
                } else {
                    Push(pos + l, true, best);
                }
            }
        }
        return true;
    }

    void Trace(std::vector<Token>& tokens) {
        std::uint32_t node = None;
        for (bool afterMatch : {false, true}) {
            auto [begin, end] = range_[std::size_t{size_} * 2 + afterMatch];
            for (std::uint32_t i = begin; i < end; ++i) {
                if (node == None || nodes_[i].cost < nodes_[node].cost) node = i;
            }
        }
        std::uint32_t pos = size_;
        for (; nodes_[node].from != None; node = nodes_[node].from) {
            const Node& arrival = nodes_[node];
            const Node& previous = nodes_[arrival.from];
            pos -= arrival.length;
            if (!arrival.AfterMatch()) {
                tokens.push_back(LiteralTokenAt(data_, pos));
            } else if (!previous.AfterMatch() && previous.rep == arrival.rep) {
                tokens.push_back({TokenKind::RepeatMatch, arrival.rep, arrival.length});
            } else if (arrival.rep <= ShortMaxOffset && arrival.length <= ShortMaxLength) {
                tokens.push_back({TokenKind::ShortMatch, arrival.rep, arrival.length});
            } else {
                tokens.push_back({TokenKind::NormalMatch, arrival.rep, arrival.length});
            }
        }
        std::reverse(tokens.begin(), tokens.end());
    }

    std::span<const std::uint8_t> data_;
    std::uint32_t size_;
    std::uint64_t budget_;
    bool cutsApart_;
    std::vector<Node> cut_;                    // with cutsApart_: the cheapest cut match into each position
    std::vector<std::uint32_t> cutNode_;       // and its node once settled
    struct Repeat {
        std::uint32_t cost, node, length;
    };
    std::vector<Repeat> repeats_;              // with cutsApart_: the repeats from the position in hand
    std::uint64_t pushes_ = 0;
    std::vector<Node> nodes_;                  // the settled states, position by position
    std::vector<std::vector<Node>> pending_;   // ways into each (position, flag) not yet settled
    std::vector<std::uint32_t> pendingMin_;    // cheapest of them
    std::vector<std::pair<std::uint32_t, std::uint32_t>> range_;  // settled nodes of each (position, flag)
    std::vector<std::uint32_t> lastUse_;
    std::vector<std::uint32_t> slotOf_;        // while settling: the node of each class of last offset
    std::vector<std::uint32_t> seenAt_;        // the position at which a class of offset was last tried, by side of 1280
    std::vector<std::uint32_t> rank_;          // of each suffix in suffix order
    std::vector<std::vector<std::uint32_t>> minima_;
    std::vector<std::uint32_t> chainHead_;
    std::vector<std::uint32_t> chain_;
};

}  // namespace

std::optional<std::vector<Token>> ParseExact(std::span<const std::uint8_t> data, std::uint64_t budget,
                                             bool cutsApart) {
    std::vector<Token> tokens;
    if (data.size() > ExhaustiveSize) return std::nullopt;
    if (data.size() < 2) return tokens;
    ExactSearch search(data, budget, cutsApart);
    if (!search.Run(tokens)) return std::nullopt;
    return tokens;
}

}  // namespace apack

// Checking an image against the format vlxbuild writes: one finding per problem.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "byte_access.h"
#include "image_reader.h"
#include "layout_inference.h"

namespace vlxformat {

enum class Severity { Problem, Warning };

struct Finding {
    Severity severity = Severity::Problem;
    std::string text;
    std::size_t count = 1;  // more than one for the line that counts the rest of a kind
    bool operator==(const Finding&) const = default;
};

// The kinds of finding that can come once per entry or per stretch: each shows its first
// ShownPerKind, then one line counts the rest, so a directory of millions of entries gives a page,
// not millions, and memory stays the same whatever the count.
inline constexpr std::size_t ShownPerKind = 10;

struct KindRule {
    Severity severity;
    const char* more;  // after "and N more "
};

// Findings of kinds numbered by an enum whose values index the rules.
class CountedFindings {
public:
    explicit CountedFindings(std::span<const KindRule> rules) : rules_(rules), seen_(rules.size(), 0) {}
    void Problem(std::string text) { list_.push_back({Severity::Problem, std::move(text)}); }
    // The text is made only for a finding that is shown.
    template <class Kind, class Text>
    void Add(Kind kind, Text text) {
        auto index = static_cast<std::size_t>(kind);
        if (++seen_[index] <= ShownPerKind) list_.push_back({rules_[index].severity, text()});
    }
    // The findings shown, then one line per kind that had more.
    std::vector<Finding> Take();

private:
    std::span<const KindRule> rules_;
    std::vector<std::size_t> seen_;
    std::vector<Finding> list_;
};

// "entry 3 (TILES.CHR)"
std::string EntryLabel(const DirectoryEntry& entry);

// Magic, count, name order of the directory, offsets, the layout rule, entries whose bytes overlap,
// zero bytes outside the regions, the length, and the marks of a build that was cut off.
// wholeInput: the source is the image alone, so its length is the image's. Reads the data in
// fixed-size chunks.
std::vector<Finding> CheckImage(ByteSource& source, bool wholeInput);

// The first byte that is not zero in [from, to), or -1; -2 when the source cannot be read.
std::int64_t FirstNonZero(ByteSource& source, std::int64_t from, std::int64_t to);

}  // namespace vlxformat

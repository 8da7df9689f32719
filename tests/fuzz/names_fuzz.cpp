// Fuzz target: the case-blind rules for names. The input is a pattern and names, one a line.
// The pattern match equals a plain table match of "*" and "?" over the names folded to upper case;
// the name order is the folded bytes, then the exact bytes, and a strict order; a case-blind
// lookup gives the name itself when it is known, otherwise the first name in byte order that folds
// alike, and nothing when none does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/case_blind.h"
#include "platform/dir_search.h"

namespace {

constexpr std::size_t NameLimit = 255;  // a word of the tools keeps its first 255 characters

std::string Upper(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}

// The table match: matched[i][j] when the first i pattern characters match the first j of the name.
bool TableMatch(std::string_view pattern, std::string_view name) {
    std::string p = Upper(pattern);
    std::string n = Upper(name);
    std::vector<std::vector<bool>> matched(p.size() + 1, std::vector<bool>(n.size() + 1, false));
    matched[0][0] = true;
    for (std::size_t i = 1; i <= p.size(); ++i) {
        for (std::size_t j = 0; j <= n.size(); ++j) {
            if (p[i - 1] == '*') {
                matched[i][j] = matched[i - 1][j] || (j > 0 && matched[i][j - 1]);
            } else if (j > 0 && (p[i - 1] == '?' || p[i - 1] == n[j - 1])) {
                matched[i][j] = matched[i - 1][j - 1];
            }
        }
    }
    return matched[p.size()][n.size()];
}

bool OrderedBefore(std::string_view a, std::string_view b) {
    std::string foldedA = Upper(a);
    std::string foldedB = Upper(b);
    // std::string compares its characters as unsigned bytes.
    return foldedA != foldedB ? foldedA < foldedB : a < b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, std::min(end - start, NameLimit)));
        start = end + 1;
    }
    std::string_view pattern = lines.front();
    std::vector<std::string_view> names(lines.begin() + 1, lines.end());

    platform::CaseBlindNames index;
    for (std::string_view name : names) {
        if (vlxformat::MatchesPattern(pattern, name) != TableMatch(pattern, name)) std::abort();
        index.Add(std::string(name));
    }
    for (std::string_view a : names) {
        if (vlxformat::ComesBefore(a, a)) std::abort();
        for (std::string_view b : names) {
            if (vlxformat::ComesBefore(a, b) != OrderedBefore(a, b)) std::abort();
        }
    }
    // Every line is looked up as it stands, the pattern line included, which may be unknown.
    for (std::string_view wanted : lines) {
        std::optional<std::string> expected;
        for (std::string_view name : names) {
            if (Upper(name) != Upper(wanted)) continue;
            if (name == wanted) {
                expected = std::string(name);
                break;
            }
            if (!expected || name < *expected) expected = std::string(name);
        }
        if (index.Find(wanted) != expected) std::abort();
    }
    return 0;
}

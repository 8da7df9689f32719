// Argument words.
#include "args.h"

#include "line_rule.h"
namespace support {
namespace {

// Held whole: ArgText cuts a word, ArgName does not.
std::vector<std::string> words;

// Runs of separators count as one, and those at either end give no empty word: "  a  b " becomes
// "a" and "b". The cast to unsigned char keeps bytes of 128 and above inside words; as negative
// chars they would pass for separators.
std::vector<std::string> SplitWholeWords(std::string_view tail) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < tail.size()) {
        while (at < tail.size() && static_cast<unsigned char>(tail[at]) <= 32) ++at;
        std::size_t start = at;
        while (at < tail.size() && static_cast<unsigned char>(tail[at]) > 32) ++at;
        // Separators at the end of the tail leave start at its end, with no word to add.
        if (at > start) found.emplace_back(tail.substr(start, at - start));
    }
    return found;
}

}  // namespace

std::vector<std::string> SplitArgWords(std::string_view tail) {
    std::vector<std::string> found = SplitWholeWords(tail);
    // The minimum matters: resize alone would pad shorter words with zero characters.
    for (std::string& word : found) word.resize(std::min(word.size(), vlxformat::ShortTextLimit));
    return found;
}

void SetArgWords(std::string_view tail) { words = SplitWholeWords(tail); }

int ArgCount() { return static_cast<int>(words.size()); }

std::string ArgText(int n) { return ArgName(n).substr(0, vlxformat::ShortTextLimit); }

std::string ArgName(int n) {
    if (n < 1 || n > ArgCount()) return {};
    return words[static_cast<std::size_t>(n - 1)];
}

}  // namespace support

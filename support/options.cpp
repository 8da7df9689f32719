// OptionParser and the option lines of --help.
#include "options.h"
namespace support {
const OptionRule* OptionParser::Short(char letter) const {
    for (const OptionRule& rule : rules_) {
        // A rule without a short name holds 0 there, which must not match a zero character in a
        // word.
        if (rule.shortName != 0 && rule.shortName == letter) return &rule;
    }
    return nullptr;
}

// The option of that name, or with LongNames::Starts the only one it starts; none for a start
// that several share.
const OptionRule* OptionParser::Long(std::string_view name) const {
    const OptionRule* started = nullptr;
    std::size_t count = 0;
    for (const OptionRule& rule : rules_) {
        // An empty name, as from "--=V", would be a start of every long name.
        if (rule.longName.empty() || name.empty()) continue;
        // A whole name wins at once, even when it is also the start of others: with "verb" and
        // "verbose" in the table, "--verb" is the first.
        if (rule.longName == name) return &rule;
        if (longNames_ == LongNames::Starts && rule.longName.starts_with(name)) started = &rule, ++count;
    }
    return count == 1 ? started : nullptr;
}

// Takes one letter per call and keeps its place in letter_. For "-9v" the first call gives "-9"
// and leaves letter_ at 2, the second gives "-v" and moves on to the next word. An unknown letter
// does not drop the letters after it.
bool OptionParser::NextLetter(OptionEvent& event) {
    const std::string& word = words_[word_];
    char letter = word[letter_++];
    bool last = letter_ == word.size();
    event.word = word;
    event.name = std::string("-") + letter;
    event.rule = Short(letter);
    if (event.rule == nullptr) {
        event.kind = OptionEventKind::Unknown;
    } else if (!event.rule->takesValue) {
        event.kind = OptionEventKind::Option;
    } else if (!last) {
        // The rest of the word; "-C=DIR" is taken as "-C DIR", as long options take "=".
        std::string_view rest = std::string_view(word).substr(letter_);
        // Only one "=" is removed: "-C==x" gives the value "=x".
        if (rest.starts_with('=')) rest.remove_prefix(1);
        event.kind = OptionEventKind::Option;
        event.value = rest;
        last = true;
    } else if (word_ + 1 < words_.size()) {
        event.kind = OptionEventKind::Option;
        // The next word is taken as it stands, even when it starts with "-". This step moves onto
        // the value and the one below moves past it; last is already true here.
        event.value = words_[++word_];
    } else {
        event.kind = OptionEventKind::MissingValue;
    }
    if (last) {
        ++word_;
        letter_ = 0;
    }
    return true;
}

bool OptionParser::Next(OptionEvent& event) {
    // The caller's event is cleared first, so no rule or value of the previous call remains in it.
    event = OptionEvent{};
    // A word of joined letters is finished before the tests below, which would read it again from
    // its start.
    if (letter_ > 0) return NextLetter(event);
    while (word_ < words_.size()) {
        const std::string& word = words_[word_];
        // After "--" every word is an operand, a second "--" included. The length test makes
        // operands of "-" and the empty word, and lets word[1] be read below.
        if (ended_ || word.size() < 2 || word[0] != '-') {
            event.kind = OptionEventKind::Operand;
            event.value = word;
            ++word_;
            return true;
        }
        if (word == "--") {
            ended_ = true;
            ++word_;
            continue;
        }
        if (word[1] != '-') {
            letter_ = 1;
            return NextLetter(event);
        }
        // From here word_ is the place of the next word, while word still refers to the current
        // one.
        ++word_;
        event.word = word;
        std::size_t equals = word.find('=');
        // Without "=" the place is npos, and substr gives the whole word.
        event.name = word.substr(0, equals);
        event.rule = Long(std::string_view(event.name).substr(2));
        if (event.rule == nullptr) {
            event.kind = OptionEventKind::Unknown;
        } else if (!event.rule->takesValue) {
            event.kind = equals == std::string::npos ? OptionEventKind::Option : OptionEventKind::UnwantedValue;
        } else if (equals != std::string::npos) {
            event.kind = OptionEventKind::Option;
            // "--name=" gives an empty value, not MissingValue, and the next word stays unread.
            event.value = word.substr(equals + 1);
        } else if (word_ < words_.size()) {
            event.kind = OptionEventKind::Option;
            event.value = words_[word_++];
        } else {
            event.kind = OptionEventKind::MissingValue;
        }
        return true;
    }
    return false;
}

std::string OptionName(const OptionRule& rule) {
    return rule.longName.empty() ? std::string("-") + rule.shortName : "--" + std::string(rule.longName);
}

std::string OptionHelp(std::span<const OptionRule> rules, std::size_t width) {
    std::string text;
    for (const OptionRule& rule : rules) {
        if (rule.help.empty()) continue;
        std::string left(rule.label);
        if (left.empty()) {
            if (rule.shortName != 0) left = std::string("-") + rule.shortName;
            if (rule.shortName != 0 && !rule.longName.empty()) left += ", ";
            if (!rule.longName.empty()) left += "--" + std::string(rule.longName);
            if (rule.takesValue) left += " " + std::string(rule.valueName);
        }
        // A left column longer than width is kept whole and pushes its help text to the right.
        if (left.size() < width) left.resize(width, ' ');
        text += "  " + left + "  " + std::string(rule.help) + "\n";
    }
    return text;
}

}  // namespace support

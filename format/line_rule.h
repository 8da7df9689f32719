// The text line rule, over any source of characters: a line ends at CR, CR LF or LF, keeps at most
// 255 characters, and nothing after a Ctrl-Z is ever read.
#pragma once

#include <string>
#include <string_view>

namespace vlxformat {

inline constexpr std::size_t ShortTextLimit = 255;
inline constexpr int CtrlZ = 26;

// Source: int Peek() gives the next character (0 to 255) or -1 at the end; void Skip() steps over it.
template <class Source>
bool AtTextEnd(Source& source) {
    int next = source.Peek();
    return next < 0 || next == CtrlZ;
}

// Gives true when the line was cut: characters of it past the first 255 were lost.
template <class Source>
bool ReadLineFrom(Source& source, std::string& line) {
    line.clear();
    for (int c = source.Peek(); c >= 0 && c != '\r' && c != '\n' && c != CtrlZ && line.size() < ShortTextLimit;
         c = source.Peek()) {
        line.push_back(static_cast<char>(c));
        source.Skip();
    }
    // The rest of the line is lost, up to and including its line end.
    bool cut = false;
    for (int c = source.Peek(); c >= 0 && c != CtrlZ; c = source.Peek()) {
        source.Skip();
        if (c == '\n') break;
        if (c == '\r') {
            if (source.Peek() == '\n') source.Skip();
            break;
        }
        cut = true;
    }
    return cut;
}

// A character source over a byte buffer, for reading lines from memory.
class SpanSource {
public:
    explicit SpanSource(std::string_view bytes) : bytes_(bytes) {}
    int Peek() const { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_]) : -1; }
    void Skip() { ++at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace vlxformat

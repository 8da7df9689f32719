// A small JSON writer for the --json outputs: objects, arrays, strings, integers and booleans.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vlxinfo {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    // The bytes are taken as Latin-1: every byte outside printable ASCII is written as \u00XX, so the
    // document is valid UTF-8 whatever a stored name holds.
    JsonWriter& String(std::string_view bytes);
    JsonWriter& Number(std::int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    const std::string& Text() const { return text_; }
    // Gives the text written so far and forgets it, so a long document goes out in pieces.
    std::string TakeText() { return std::exchange(text_, {}); }

private:
    void BeforeValue();
    std::string text_;
    // Per open container: whether it holds a value yet.
    std::vector<bool> filled_;
    bool afterKey_ = false;
};

}  // namespace vlxinfo

// JsonWriter.
#include "json_text.h"

namespace vlxinfo {

// Builds JSON text by appending to one string, placing the commas itself. Values, and keys through
// String, first pass BeforeValue, which writes a comma if the open container already holds
// something. Each Begin call pushes a flag for its container and the End call pops it, so the two
// must be paired.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!filled_.empty()) {
        if (filled_.back()) text_ += ',';
        filled_.back() = true;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    text_ += '{';
    filled_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    text_ += '}';
    filled_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    text_ += '[';
    filled_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    text_ += ']';
    filled_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    // Runs before afterKey_ is set, so the comma lands in front of the key and none between the
    // colon and the value.
    String(key);
    text_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view bytes) {
    constexpr const char* Digits = "0123456789abcdef";
    BeforeValue();
    text_ += '"';
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            text_ += '\\';
            text_ += ch;
        } else if (c >= 0x20 && c < 0x7F) {
            text_ += ch;
        } else {
            text_ += "\\u00";
            text_ += Digits[c >> 4];
            text_ += Digits[c & 15];
        }
    }
    text_ += '"';
    return *this;
}

JsonWriter& JsonWriter::Number(std::int64_t value) {
    BeforeValue();
    text_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    text_ += "null";
    return *this;
}

}  // namespace vlxinfo

// The --json outputs parsed back by a small strict parser of the test's own: valid documents, the
// fields scripts rely on, and stored names of any bytes escaped so that they come back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <variant>

#include "encoder.h"
#include "temp_dir.h"
#include "tool_runner.h"
#include "vlxinfo_test_support.h"

namespace {

using namespace vlxinfo_test;

// Object and Array have to name Json before it is complete. The variant holds them through
// shared_ptr, whose size does not depend on the type it points to, and this is what lets a Json
// contain further Json values.
struct Json;
using Object = std::map<std::string, Json>;
using Array = std::vector<Json>;
struct Json {
    // Exactly one alternative is set, and it tells the JSON type. A nullptr picks std::nullptr_t
    // because that is an exact match, although a shared_ptr could be made from it too.
    std::variant<std::nullptr_t, bool, double, std::u32string, std::shared_ptr<Array>, std::shared_ptr<Object>> value;
    // Both lookups throw instead of giving a default: std::get when the value is of another type,
    // at() when the key is missing. A renamed or dropped field so fails the test that reads it.
    // The result refers into this value, which must outlive it.
    const Json& operator[](const std::string& key) const { return std::get<std::shared_ptr<Object>>(value)->at(key); }
    const Json& operator[](std::size_t i) const { return std::get<std::shared_ptr<Array>>(value)->at(i); }
    std::size_t size() const { return std::get<std::shared_ptr<Array>>(value)->size(); }
    // Offsets and sizes are integers far below 2^53, which a double holds exactly, so the tests
    // can compare with EXPECT_EQ.
    double number() const { return std::get<double>(value); }
    std::u32string text() const { return std::get<std::u32string>(value); }
    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    // Counts an object's members, while size() counts an array's elements; each throws on the
    // other type. Tests compare it with a fixed number, so a field added to the output has to be
    // added to the test as well.
    std::size_t keys() const { return std::get<std::shared_ptr<Object>>(value)->size(); }
};

// RFC 8259, strictly: no trailing commas, no bare control characters, no leading zeros; throws on
// anything else.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}
    // Reads one value and then insists on the end of the text. Value() leaves trailing white space
    // unread, so it is skipped here; the newline after the tool's closing brace passes that way.
    Json Document() {
        Json value = Value();
        Space();
        if (at_ != text_.size()) Fail("text after the document");
        return value;
    }

private:
    // Being [[noreturn]], it can end a branch of a function that returns a value. The position in
    // the message is at_ when the check failed, which can be just past the offending byte.
    [[noreturn]] void Fail(const char* why) { throw std::runtime_error(std::string(why) + " at " + std::to_string(at_)); }
    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r')) ++at_;
    }
    // Gives '\0' at the end of the text instead of reading past it. No caller accepts that
    // character, so a text that breaks off fails in Expect, Number or the escape switch without a
    // bounds check of its own.
    char Peek() { return at_ < text_.size() ? text_[at_] : '\0'; }
    void Expect(char c) {
        if (Peek() != c) Fail("unexpected character");
        ++at_;
    }
    // Moves on only when the whole word matches; otherwise at_ stays, so that Value() can try the
    // next word from the same place.
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    // Chooses by the first character after white space. Whatever is no object, array, string or
    // literal word goes to Number(), which refuses it if it does not start like a number.
    Json Value() {
        Space();
        char c = Peek();
        if (c == '{') return Members();
        if (c == '[') return Elements();
        if (c == '"') return {String()};
        if (Word("true")) return {true};
        if (Word("false")) return {false};
        if (Word("null")) return {nullptr};
        return {Number()};
    }
    Json Members() {
        auto object = std::make_shared<Object>();
        Expect('{');
        Space();
        if (Peek() == '}') {
            ++at_;
            return {object};
        }
        // After a comma the loop goes back to String(), so in {"a":1,} the closing brace meets
        // Expect('"') and fails. The empty object had to be handled before the loop for the same
        // reason.
        for (;;) {
            Space();
            std::u32string key = String();
            Space();
            Expect(':');
            // Narrows each code point to a char, which leaves ASCII keys as they are.
            std::string narrow(key.begin(), key.end());
            // emplace does not replace an existing key but reports false, which is how a repeated
            // key is found.
            if (!object->emplace(narrow, Value()).second) Fail("a key twice");
            Space();
            if (Peek() == ',') {
                ++at_;
                continue;
            }
            Expect('}');
            return {object};
        }
    }
    // Follows the pattern of Members(). In [1 2] the character after the first value is neither a
    // comma nor the closing bracket, so Expect(']') fails; in [1,] Value() meets the bracket and
    // Number() refuses it.
    Json Elements() {
        auto array = std::make_shared<Array>();
        Expect('[');
        Space();
        if (Peek() == ']') {
            ++at_;
            return {array};
        }
        for (;;) {
            array->push_back(Value());
            Space();
            if (Peek() == ',') {
                ++at_;
                continue;
            }
            Expect(']');
            return {array};
        }
    }
    std::u32string String() {
        Expect('"');
        std::u32string text;
        for (;;) {
            if (at_ >= text_.size()) Fail("unterminated string");
            // Through unsigned char, bytes from 0x80 up compare as 128 to 255. As a signed char
            // they would be negative and be taken for control characters below.
            auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return text;
            if (c < 0x20) Fail("a bare control character");
            if (c >= 0x80) Fail("a byte outside ASCII (the writer escapes them)");
            if (c != '\\') {
                text += c;
                continue;
            }
            char e = Peek();
            ++at_;
            switch (e) {
                case '"': case '\\': case '/': text += static_cast<char32_t>(e); break;
                case 'n': text += U'\n'; break;
                case 't': text += U'\t'; break;
                case 'r': text += U'\r'; break;
                case 'b': text += U'\b'; break;
                case 'f': text += U'\f'; break;
                case 'u': {
                    // substr would quietly return fewer than four digits at the end of the text,
                    // so the length is checked first.
                    if (at_ + 4 > text_.size()) Fail("short \\u");
                    text += static_cast<char32_t>(std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16));
                    at_ += 4;
                    break;
                }
                default: Fail("a bad escape");
            }
        }
    }
    // Reads an optional minus and digits. A fraction or an exponent is left unread, and the caller
    // then fails on it as an unexpected character or as text after the document.
    double Number() {
        std::size_t start = at_;
        if (Peek() == '-') ++at_;
        // A zero may stand alone but not before another digit, so 0 passes and 01 fails.
        if (Peek() == '0') {
            ++at_;
            if (std::isdigit(static_cast<unsigned char>(Peek()))) Fail("a leading zero");
        } else if (!std::isdigit(static_cast<unsigned char>(Peek()))) {
            Fail("not a value");
        }
        while (std::isdigit(static_cast<unsigned char>(Peek()))) ++at_;
        return std::stod(std::string(text_.substr(start, at_ - start)));
    }

    // A view, not a copy: the text has to live as long as the parser. The Json values that come
    // out own their strings and do not depend on it.
    std::string_view text_;
    std::size_t at_ = 0;
};

Json Parse(const std::string& text) { return Parser(text).Document(); }

// Turns each byte into the code point of the same number, which is what String() gives for an
// escaped byte. The step through unsigned char keeps E9h from being sign-extended into a huge
// value.
std::u32string Wide(std::string_view bytes) {
    std::u32string wide;
    for (char c : bytes) wide += static_cast<char32_t>(static_cast<unsigned char>(c));
    return wide;
}

TEST(VlxInfoJson, TheParserRefusesWhatIsNotJson) {
    // In order: a trailing comma, a missing comma, a leading zero, a bare line feed in a string,
    // text after the document and a key given twice.
    for (const char* bad : {"{\"a\":1,}", "[1 2]", "{\"a\":01}", "\"a\nb\"", "{\"a\":1}x", "{\"a\":1,\"a\":2}"}) {
        EXPECT_THROW(Parse(bad), std::runtime_error) << bad;
    }
    // The counterpart to the refusals: a parser that threw on everything would pass the loop
    // above.
    EXPECT_EQ(Parse("{\"a\":[1,{\"b\":null}],\"c\":\"\\u00ff\"}")["c"].text(), U"\u00ff");
}

TEST(VlxInfoJson, ListGivesEveryEntryWithItsLength) {
    TempDir dir;
    std::string weird = std::string("Q\"\\\x01\xe9") + "   .BIN";
    // The odd name has a quote, a backslash, a control byte and a byte outside ASCII, padded to 8
    // characters before the extension. The files are stored in this order, but the directory is
    // sorted by name, so EMPTY is listed second although its data lies last.
    dir.Write("D.VLX", MakeImage({{"B       .BIN", SeededBytes(10, 1)}, {weird, SeededBytes(70000, 2)}, {"EMPTY       ", ""}}));
    ToolRun run = RunInProcess({"list", dir / "D.VLX", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.out.ends_with("}\n"));
    Json list = Parse(run.out);
    EXPECT_EQ(list.keys(), 7u);
    EXPECT_EQ(list["image"].text(), Wide(dir / "D.VLX"));
    EXPECT_EQ(list["offset"].number(), 0);
    EXPECT_EQ(list["entries"].number(), 3);
    // 8 bytes and three directory entries of 18 bytes each: 8 + 54 = 62. The data starts at 64.
    EXPECT_EQ(list["headerBytes"].number(), 62);
    EXPECT_EQ(list["imageBytes"].number(), 81920);
    EXPECT_EQ(list["banks"].number(), 5);
    const Json& files = list["files"];
    ASSERT_EQ(files.size(), 3u);
    struct Expected {
        std::string name;
        double offset, storedSize, length;
    };
    // The stored size has 16 bits, so 70000 is kept as 70000 - 65536 = 4464, and the true length
    // has to come from the layout. The odd file runs from 80 to 70080, and EMPTY starts at 70096.
    const std::vector<Expected> expected = {
        {"B.BIN", 64, 10, 10}, {"EMPTY", 70096, 0, 0}, {"Q\"\\\x01\xe9.BIN", 80, 4464, 70000}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(files[i].keys(), 8u);
        EXPECT_EQ(files[i]["index"].number(), static_cast<double>(i + 1));
        EXPECT_EQ(files[i]["name"].text(), Wide(expected[i].name));
        EXPECT_EQ(files[i]["offset"].number(), expected[i].offset);
        // The offset split into banks of 16384 bytes: 70096 is bank 4, byte 4560.
        EXPECT_EQ(files[i]["bank"].number(), static_cast<double>(static_cast<int>(expected[i].offset) / 16384));
        EXPECT_EQ(files[i]["bankOffset"].number(), static_cast<double>(static_cast<int>(expected[i].offset) % 16384));
        EXPECT_EQ(files[i]["storedSize"].number(), expected[i].storedSize);
        EXPECT_EQ(files[i]["length"].number(), expected[i].length);
        EXPECT_EQ(std::get<bool>(files[i]["lengthAmbiguous"].value), false);
    }

    // A region that no length fits has a null length.
    std::string broken = dir.Read("D.VLX");
    // An entry is 12 bytes of name, 4 of offset and 2 of size, so this is the offset field of the
    // second entry, EMPTY. Moved from 70096 to 70112, it leaves a gap after the file at 80 that
    // neither 4464 nor 70000 bytes explain.
    broken.replace(8 + 18 + 12, 4, Le32(70112));
    dir.Write("BROKEN.VLX", broken);
    Json fixedUp = Parse(RunInProcess({"list", dir / "BROKEN.VLX", "--json"}).out);
    EXPECT_TRUE(fixedUp["files"][2]["length"].isNull());
    // An offset below 0 lies before the image, in no bank.
    broken.replace(8 + 12, 4, Le32(0xFFFFFFF0));
    dir.Write("BROKEN.VLX", broken);
    Json before = Parse(RunInProcess({"list", dir / "BROKEN.VLX", "--json"}).out);
    // FFFFFFF0h is read as a signed 32-bit number, hence -16.
    EXPECT_EQ(before["files"][0]["offset"].number(), -16);
    EXPECT_TRUE(before["files"][0]["bank"].isNull());
    EXPECT_TRUE(before["files"][0]["bankOffset"].isNull());
}

TEST(VlxInfoJson, LevelsGivesEveryEntryAndTheFilesEnd) {
    TempDir dir;
    // A level packed by the compressor, then a malformed one-byte stream.
    std::string level = "; Small\r\n###\r\n#@\r\n";
    std::vector<std::uint8_t> packed = apack::Compress({reinterpret_cast<const std::uint8_t*>(level.data()), level.size()});
    std::string literal(packed.begin(), packed.end());
    dir.Write("L.TSR", std::string("TSRL") + Le16(static_cast<std::uint16_t>(literal.size())) + literal + Le16(1) +
                           "\xff" + std::string(4, '\0'));
    ToolRun run = RunInProcess({"levels", dir / "L.TSR", "--json"});
    Json levels = Parse(run.out);
    EXPECT_EQ(levels["file"].text(), Wide(dir / "L.TSR"));
    EXPECT_EQ(levels["entries"].number(), 2);
    // "complete" speaks of the chain of entries and its end marker, not of the levels: entry 2
    // cannot be unpacked, yet its length leads correctly to the marker.
    EXPECT_EQ(std::get<bool>(levels["complete"].value), true);
    ASSERT_EQ(levels["levels"].size(), 2u);
    EXPECT_EQ(levels["levels"][0]["index"].number(), 1);
    EXPECT_EQ(levels["levels"][0]["at"].number(), 4);
    // The second entry starts after the 4 bytes of "TSRL", the first entry's 2 length bytes and
    // its packed data.
    EXPECT_EQ(levels["levels"][1]["at"].number(), 4 + 2 + static_cast<double>(literal.size()));
    EXPECT_EQ(levels["levels"][1]["packedSize"].number(), 1);
    EXPECT_NE(levels["levels"][1]["status"].text(), U"ok");
    const Json& first = levels["levels"][0];
    EXPECT_EQ(first["status"].text(), U"ok");
    EXPECT_EQ(first["unpackedSize"].number(), static_cast<double>(level.size()));
    EXPECT_EQ(first["title"].text(), U"Small");
    // The title line is not counted as a row, and the columns are those of the longer row, "###".
    EXPECT_EQ(first["rows"].number(), 2);
    EXPECT_EQ(first["columns"].number(), 3);
    // An entry that does not unpack has just its index, position, packed size and status; there is
    // no title or size to give.
    EXPECT_EQ(levels["levels"][1].keys(), 4u);
    ASSERT_EQ(levels["problems"].size(), 1u);
    EXPECT_TRUE(levels["problems"][0].text().starts_with(U"entry 2 at byte " + Wide(std::to_string(6 + literal.size()))));
    // The malformed entry gives status 1, although the JSON document itself is whole.
    EXPECT_EQ(run.status, 1);
}

TEST(VlxInfoJson, DiffGivesEveryChangeWithBothSides) {
    TempDir dir;
    dir.Write("A.VLX", MakeImage({{"KEEP    .BIN", SeededBytes(100, 1)}, {"GONE    .BIN", SeededBytes(30, 2)}}));
    std::string changed = SeededBytes(100, 1);
    // Two flipped bits in bytes 7 and 9 give exactly two different bytes, the first at 7, and
    // leave the length alone.
    changed[7] ^= 1;
    changed[9] ^= 1;
    dir.Write("B.VLX", MakeImage({{"KEEP    .BIN", changed}, {"NEW     .BIN", SeededBytes(20, 3)}}));
    ToolRun run = RunInProcess({"diff", dir / "A.VLX", dir / "B.VLX", "--json"});
    EXPECT_EQ(run.status, 1) << run.err;
    ASSERT_TRUE(run.out.ends_with("}\n"));
    Json diff = Parse(run.out);
    EXPECT_EQ(diff.keys(), 12u);
    EXPECT_EQ(diff["kind"].text(), U"images");
    EXPECT_EQ(diff["a"].text(), Wide(dir / "A.VLX"));
    EXPECT_EQ(diff["b"].text(), Wide(dir / "B.VLX"));
    EXPECT_EQ(diff["aBytes"].number(), 16384);
    EXPECT_EQ(diff["added"].number(), 1);
    EXPECT_EQ(diff["removed"].number(), 1);
    EXPECT_EQ(diff["changed"].number(), 1);
    EXPECT_EQ(diff["uncompared"].number(), 0);
    EXPECT_TRUE(diff["otherByte"].isNull());
    EXPECT_EQ(std::get<bool>(diff["same"].value), false);
    // In the order of the names: GONE, KEEP, NEW.
    const Json& files = diff["files"];
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0]["name"].text(), U"GONE.BIN");
    EXPECT_EQ(files[0]["change"].text(), U"removed");
    // Two entries end at 8 + 36 = 44, so KEEP.BIN starts at 30h; its 100 bytes end at 94h, and
    // GONE.BIN follows at A0h.
    EXPECT_EQ(files[0]["a"]["offset"].number(), 0xA0);
    EXPECT_EQ(files[0]["a"]["length"].number(), 30);
    EXPECT_TRUE(files[0]["b"].isNull());
    const Json& kept = files[1];
    EXPECT_EQ(kept.keys(), 8u);
    EXPECT_EQ(kept["change"].text(), U"changed");
    // GONE.BIN comes before KEEP.BIN in A's directory and is not in B, so the index goes from 2 to
    // 1. That alone is no move: "moved" is about the offset, which is 30h on both sides.
    EXPECT_EQ(kept["a"]["index"].number(), 2);
    EXPECT_EQ(kept["b"]["index"].number(), 1);
    EXPECT_EQ(kept["b"]["offset"].number(), 0x30);
    EXPECT_EQ(std::get<bool>(kept["moved"].value), false);
    EXPECT_EQ(std::get<bool>(kept["resized"].value), false);
    EXPECT_EQ(kept["differentBytes"].number(), 2);
    EXPECT_EQ(kept["firstDifferent"].number(), 7);
    EXPECT_EQ(files[2]["change"].text(), U"added");
    EXPECT_TRUE(files[2]["a"].isNull());
    EXPECT_EQ(files[2]["b"]["length"].number(), 20);

    Json same = Parse(RunInProcess({"diff", dir / "A.VLX", dir / "A.VLX", "--json"}).out);
    EXPECT_EQ(same["files"].size(), 0u);
    EXPECT_EQ(std::get<bool>(same["same"].value), true);

    // Joined files: a level changed and one added, and the ends.
    std::string level = "; Small\r\n###\r\n#@\r\n";
    std::string other = "; Other\r\n###\r\n#@\r\n";
    auto entry = [](const std::string& text) {
        std::vector<std::uint8_t> packed = apack::Compress({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        return Le16(static_cast<std::uint16_t>(packed.size())) + std::string(packed.begin(), packed.end());
    };
    dir.Write("A.TSR", "TSRL" + entry(level) + std::string(4, '\0'));
    // The first level is replaced and the old one follows it, with no end marker. As levels are
    // matched by position, level 1 counts as changed and level 2 as added, although A holds the
    // same level as its first.
    dir.Write("B.TSR", "TSRL" + entry(other) + entry(level));
    Json joined = Parse(RunInProcess({"diff", dir / "A.TSR", dir / "B.TSR", "--json"}).out);
    EXPECT_EQ(joined.keys(), 13u);
    EXPECT_EQ(joined["kind"].text(), U"joined");
    EXPECT_EQ(joined["aLevels"].number(), 1);
    EXPECT_EQ(joined["bLevels"].number(), 2);
    EXPECT_TRUE(joined["aEnd"].isNull());
    EXPECT_TRUE(joined["bEnd"].text().starts_with(U"no end marker after entry 2"));
    ASSERT_EQ(joined["levels"].size(), 2u);
    const Json& first = joined["levels"][0];
    EXPECT_EQ(first.keys(), 7u);
    EXPECT_EQ(first["index"].number(), 1);
    EXPECT_EQ(first["change"].text(), U"changed");
    EXPECT_EQ(first["a"]["title"].text(), U"Small");
    EXPECT_EQ(first["b"]["title"].text(), U"Other");
    EXPECT_EQ(first["b"]["status"].text(), U"ok");
    EXPECT_EQ(first["b"]["unpackedSize"].number(), static_cast<double>(other.size()));
    EXPECT_EQ(std::get<bool>(first["sameLevel"].value), false);
    // The position counts in the unpacked level: after "; " the titles differ at once, at byte 2.
    EXPECT_EQ(first["firstDifferent"].number(), 2);
    EXPECT_EQ(joined["levels"][1]["change"].text(), U"added");
    EXPECT_EQ(joined["levels"][1]["b"]["at"].number(), 4 + static_cast<double>(entry(other).size()));
}

}  // namespace

// The diff command: what changed between two images or two joined level files, as lines or as one
// JSON document, each change written as it is found.
#include <algorithm>
#include <optional>

#include "command_io.h"
#include "image_diff.h"
#include "joined_diff.h"
#include "json_text.h"
#include "opened_image.h"
#include "stored_names.h"

namespace vlxinfo {

namespace {

// Compares two images, or two joined level files, and writes each change as a text line or JSON
// item when it is found. RunDiff opens both sides, requires them to be of one kind, and passes
// them to DiffImageFiles or DiffJoinedFiles. Each of these writes a head, runs the comparison with
// a callback that formats one change, and ends with the totals. DiffOutput writes the frame of the
// document; JoinedEntries writes the items of an image diff, adding the levels of entries that are
// joined files themselves. The status tells same, different or failed.
std::string Quoted(std::string_view text) {
    JsonWriter json;
    json.String(text);
    return json.Text();
}

// The changes as lines, or as the items of the JSON document's array between its head and its tail.
class DiffOutput {
public:
    DiffOutput(Io& io, bool json) : io_(io), json_(json) {}
    // Leaves the object and its array open for Tail to close, so it must come first and once. The
    // text form has no head. The items name goes in unescaped and has to be a plain word such as
    // "files".
    void Head(std::string_view kind, const std::string& a, const std::string& b, std::string_view items) {
        if (json_) io_.Text("{\"kind\":" + Quoted(kind) + ",\"a\":" + Quoted(a) + ",\"b\":" + Quoted(b) + ",\"" +
                            std::string(items) + "\":[");
    }
    // Takes both forms of a change and writes the one asked for.
    void Item(const std::string& line, const JsonWriter& item) {
        if (!json_) return io_.Line(line);
        // The comma goes before every item but the first, so no item needs to know whether it is
        // the last.
        if (items_++ > 0) io_.Text(",");
        io_.Text(item.Text());
    }
    // tail: the document's last members, each with its leading comma.
    void Tail(const std::vector<std::string>& lines, const std::string& tail) {
        // In JSON the lines are dropped, so a fact meant for both forms has to be in tail too. The
        // leading comma of tail follows the closing bracket: "]" and ",\"same\":true" and "}".
        if (json_) return io_.Line("]" + tail + "}");
        for (const std::string& line : lines) io_.Line(line);
    }

private:
    Io& io_;
    bool json_;
    // Counts the items sent through Item. An image diff sends its items through JoinedEntries,
    // which has its own count, so the two must not write into the same array.
    std::int64_t items_ = 0;
};

// Gives a member with its leading comma, so it can follow another one directly: added with 3
// becomes ,"added":3. The key is not escaped.
std::string Member(std::string_view key, std::int64_t value) { return ",\"" + std::string(key) + "\":" + std::to_string(value); }

std::string Changes(std::int64_t added, std::int64_t removed, std::int64_t changed, std::string_view one,
                    std::string_view many) {
    // The first count alone carries the noun: 1, 2 and 0 files give "1 file added, 2 removed, 0
    // changed".
    return Counted(added, one, many) + " added, " + std::to_string(removed) + " removed, " + std::to_string(changed) +
           " changed";
}

void FilePlaceJson(JsonWriter& json, std::string_view key, const std::optional<FilePlace>& place) {
    json.Key(key);
    // A file missing on one side still gets its key, with null, so every item has both "a" and
    // "b".
    if (!place) {
        json.Null();
        return;
    }
    json.BeginObject().Key("index").Number(place->index).Key("offset").Number(place->offset);
    json.Key("length").Number(place->length).EndObject();
}

// At least one side has to be set: without b the file was removed and a is read, without a it was
// added, and past both tests either may be used.
std::string FileLine(const FileChange& file) {
    std::string name = ShownName(file.name);
    if (!file.b) return "- " + name + ": " + std::to_string(file.a->length) + " bytes at " + OffsetText(file.a->offset);
    if (!file.a) return "+ " + name + ": " + std::to_string(file.b->length) + " bytes at " + OffsetText(file.b->offset);
    // One file can be moved, resized and different at once; the parts are collected here and
    // joined with commas below.
    std::vector<std::string> parts;
    if (file.Moved()) parts.push_back("moved " + OffsetText(file.a->offset) + " -> " + OffsetText(file.b->offset));
    if (file.Resized()) parts.push_back("resized " + std::to_string(file.a->length) + " -> " + std::to_string(file.b->length) + " bytes");
    if (file.bytes.differentBytes > 0) {
        parts.push_back(Counted(file.bytes.differentBytes, "byte differs", "bytes differ") + ", the first at byte " +
                        std::to_string(file.bytes.firstDifferent));
    }
    // The offset stands after the name only when the file stayed in place, as the "moved" part
    // already gives both offsets.
    std::string line = "~ " + name + (file.Moved() ? "" : " at " + OffsetText(file.a->offset)) + ":";
    for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? " " : ", ") + parts[i];
    return line;
}

std::string OtherBytesLine(std::int64_t otherByte, const std::string& a, std::int64_t aSize, const std::string& b,
                           std::int64_t bSize) {
    // A first difference at the very end of the shorter input means that one merely stops there.
    // With sizes 100 and 120 and otherByte 100, the line says which ends at byte 100 and that the
    // other ends at 120. With equal sizes, or an earlier byte, the general line below is used.
    if (otherByte == std::min(aSize, bSize) && aSize != bSize) {
        const std::string& shorter = aSize < bSize ? a : b;
        return "~ other bytes: " + shorter + " ends at byte " + std::to_string(std::min(aSize, bSize)) + ", the other at " +
               std::to_string(std::max(aSize, bSize));
    }
    return "~ other bytes: the first that differs is byte " + std::to_string(otherByte) + " (" + OffsetText(otherByte) + ")";
}

std::string TitleText(const LevelFacts& level) {
    // Tested before the title, which is used only for a level that unpacked without error.
    if (level.status != apack::DecodeStatus::Ok) return "(malformed)";
    return level.hasTitle ? "\"" + ShownName(level.title) + "\"" : "(no title)";
}

// Writes one side of a level change, null when the level is not in that file.
void LevelJson(JsonWriter& json, std::string_view key, const std::optional<LevelFacts>& level) {
    json.Key(key);
    if (!level) {
        json.Null();
        return;
    }
    // Unless the level unpacked, its size and title are written as null and the status text gives
    // the reason. A null title with status "ok" means the level has none.
    bool ok = level->status == apack::DecodeStatus::Ok;
    json.BeginObject().Key("at").Number(level->at).Key("packedSize").Number(static_cast<std::int64_t>(level->packedSize));
    json.Key("status").String(ok ? "ok" : LevelStatusText(level->status));
    json.Key("unpackedSize");
    ok ? json.Number(static_cast<std::int64_t>(level->unpackedSize)) : json.Null();
    json.Key("title");
    ok && level->hasTitle ? json.String(level->title) : json.Null();
    json.EndObject();
}

std::string Sizes(const LevelFacts& level) {
    // The unpacked size is left out for a malformed level: "120 bytes packed" against "120 bytes
    // packed, 400 unpacked".
    return std::to_string(level.packedSize) + " bytes packed" +
           (level.status == apack::DecodeStatus::Ok ? ", " + std::to_string(level.unpackedSize) + " unpacked" : "");
}

bool SameLevel(const LevelChange& level) {
    // The presence of both sides is tested first, since the rest reads through them. Equal sizes
    // are required as well as zero different bytes, because a level that was only lengthened or
    // shortened can also have none.
    return level.a && level.b && level.a->status == apack::DecodeStatus::Ok && level.b->status == apack::DecodeStatus::Ok &&
           level.a->unpackedSize == level.b->unpackedSize && level.unpacked.differentBytes == 0;
}

// The cases are tried in an order the later ones rely on: a side missing, a side malformed, the
// same level packed otherwise, a changed size alone, then different bytes. At least one side has
// to be set. The paths serve to name the file that holds a malformed level.
std::string LevelLine(const LevelChange& level, const std::string& aPath, const std::string& bPath) {
    std::string head = "level " + std::to_string(level.index) + " ";
    if (!level.b) return "- " + head + TitleText(*level.a) + ": " + Sizes(*level.a);
    if (!level.a) return "+ " + head + TitleText(*level.b) + ": " + Sizes(*level.b);
    const LevelFacts& a = *level.a;
    const LevelFacts& b = *level.b;
    // Compared as shown, so "(no title)" and "(malformed)" take part: a title that was removed
    // reads as the old title -> (no title).
    std::string titles = TitleText(a) == TitleText(b) ? TitleText(a) : TitleText(a) + " -> " + TitleText(b);
    std::string line = "~ " + head + titles + ": ";
    if (a.status != apack::DecodeStatus::Ok || b.status != apack::DecodeStatus::Ok) {
        // When both sides are malformed, the line says "both files" but gives the reason found in
        // a.
        const LevelFacts& bad = a.status != apack::DecodeStatus::Ok ? a : b;
        std::string where = a.status != apack::DecodeStatus::Ok && b.status != apack::DecodeStatus::Ok ? "both files"
                            : a.status != apack::DecodeStatus::Ok                                   ? aPath
                                                                                                    : bPath;
        return line + "other packed bytes (" + std::to_string(a.packedSize) + " -> " + std::to_string(b.packedSize) +
               "), malformed in " + where + " (" + LevelStatusText(bad.status) + ")";
    }
    // Both sides unpacked without error from here on, so a level listed as changed can turn out to
    // differ in its packed form alone.
    if (SameLevel(level)) {
        return line + "the same level, packed otherwise (" + std::to_string(a.packedSize) + " -> " +
               std::to_string(b.packedSize) + " bytes)";
    }
    std::string sizes = " (" + std::to_string(a.unpackedSize) + " -> " + std::to_string(b.unpackedSize) + " bytes unpacked)";
    // SameLevel was false although no byte differs, so the sizes must differ: 400 and 420 give
    // "resized (400 -> 420 bytes unpacked)".
    if (level.unpacked.differentBytes == 0) return line + "resized" + sizes;
    return line + Counted(level.unpacked.differentBytes, "byte differs", "bytes differ") + ", the first at byte " +
           std::to_string(level.unpacked.firstDifferent) + sizes;
}

// Builds the item with the same members for every kind of change, so a reader finds each key
// whether the level was added, removed or changed.
JsonWriter LevelItem(const LevelChange& level) {
    JsonWriter json;
    json.BeginObject().Key("index").Number(level.index);
    json.Key("change").String(!level.a ? "added" : !level.b ? "removed" : "changed");
    LevelJson(json, "a", level.a);
    LevelJson(json, "b", level.b);
    json.Key("sameLevel").Bool(SameLevel(level));
    json.Key("differentBytes").Number(level.unpacked.differentBytes).Key("firstDifferent");
    // A negative position stands for no difference and becomes null, as 0 is a real position.
    level.unpacked.firstDifferent >= 0 ? json.Number(level.unpacked.firstDifferent) : json.Null();
    json.EndObject();
    return json;
}

// An entry is a joined level file when its bytes read as one whole: the magic, complete entries and
// the end marker as the entry's last bytes. A quick walk over the size words.
bool WholeJoined(ByteSource& entry) {
    JoinedSummary summary = ReadJoined(entry, [](const LevelEntry&) {}, false);
    // The marker must also be the last thing in the entry: an entry that goes on after its end
    // marker is compared as plain bytes only.
    return summary.end == JoinedEnd::Complete &&
           summary.endAt + static_cast<std::int64_t>(JoinedEndMarker.size()) == entry.Size();
}

// The levels of an entry that is a joined file in both images, compared as diff compares two joined
// files: their lines under the entry's line, their items in its "joined" member.
class JoinedEntries {
public:
    // Keeps references to the paths, which have to outlive the object; DiffImageFiles passes the
    // operands in options.
    JoinedEntries(Io& io, bool json, const std::string& aPath, const std::string& bPath)
        : io_(io), json_(json), aPath_(aPath), bPath_(bPath) {}

    // Writes the entry's line or item, with its levels when either side is a joined file.
    void Write(ByteSource& aImage, ByteSource& bImage, const FileChange& file, JsonWriter& item) {
        // The levels are looked at only for a file on both sides whose bytes overlap no other
        // file's; otherwise the windows stay empty.
        bool compared = file.a && file.b && !file.a->overlaps && !file.b->overlaps;
        std::optional<SourceWindow> aEntry;
        std::optional<SourceWindow> bEntry;
        if (compared) {
            // Inside the window, positions count from the start of the entry, so the joined-file
            // code reads the entry as if it were a file of its own.
            aEntry.emplace(aImage, file.a->offset, file.a->length);
            bEntry.emplace(bImage, file.b->offset, file.b->length);
        }
        // The test of compared comes first and keeps the empty windows from being read.
        bool aJoined = compared && WholeJoined(*aEntry);
        bool bJoined = compared && WholeJoined(*bEntry);
        // The item arrives with its object still open, so that "joined" can be added. Each way out
        // of Write has to close it, and here nothing is added.
        if (!aJoined && !bJoined) return Close(FileLine(file), item.EndObject());
        item.Key("joined").BeginObject().Key("a").Bool(aJoined).Key("b").Bool(bJoined).Key("levels");
        // With a joined file on one side there are no levels to pair: "levels" is null, and the
        // two EndObject calls close "joined" and the item.
        if (aJoined != bJoined) {
            item.Null().EndObject().EndObject();
            Close(FileLine(file), item);
            if (!json_) io_.Line("  a joined level file in " + (aJoined ? aPath_ : bPath_) + " only");
            return;
        }
        item.BeginArray();
        // Sends the item's beginning with the levels array still open. The levels then go out as
        // they are found instead of being gathered in the writer.
        Open(FileLine(file), item.TakeText());
        std::int64_t levels = 0;
        JoinedDiffSummary summary = DiffJoined(*aEntry, *bEntry, [&](const LevelChange& level) {
            if (!json_) return io_.Line("  " + LevelLine(level, aPath_, bPath_));
            // Counts the levels of this entry alone, for the commas; items_ counts the entries.
            io_.Text((levels++ > 0 ? "," : "") + LevelItem(level).Text());
        });
        // Keeps the first failure, so a later entry does not replace it. The comparison of the
        // remaining files goes on, and DiffImageFiles reports the failure at the end.
        if (summary.unread != 0 && failure_.empty()) {
            unread_ = summary.unread;
            failure_ = summary.failure;
        }
        if (json_) {
            // Closes by hand what was sent open above: the bracket ends the levels, the two braces
            // end "joined" and the item.
            return io_.Text("]" + Member("aLevels", summary.aEnd.entries) + Member("bLevels", summary.bEnd.entries) +
                            Member("added", summary.added) + Member("removed", summary.removed) +
                            Member("changed", summary.changed) + "}}");
        }
        // An entry can differ in its bytes and still have no level added, removed or changed; the
        // line then says "the same levels".
        io_.Line("  " + Counted(summary.aEnd.entries, "level", "levels") + " -> " +
                 Counted(summary.bEnd.entries, "level", "levels") + ": " +
                 (summary.added + summary.removed + summary.changed == 0
                      ? std::string("the same levels")
                      : Changes(summary.added, summary.removed, summary.changed, "level", "levels")));
    }

    int unread() const { return unread_; }
    const std::string& failure() const { return failure_; }

private:
    // Writes the line or the JSON, never both. The JSON may be an unfinished item, which Write
    // then completes.
    void Open(const std::string& line, const std::string& json) {
        if (!json_) return io_.Line(line);
        if (items_++ > 0) io_.Text(",");
        io_.Text(json);
    }
    void Close(const std::string& line, const JsonWriter& item) { Open(line, item.Text()); }

    Io& io_;
    bool json_;
    const std::string& aPath_;
    const std::string& bPath_;
    std::int64_t items_ = 0;
    // Which side could not be read: 0 for none, 1 for a, any other value for b.
    int unread_ = 0;
    std::string failure_;
};

int DiffImageFiles(OpenedImage& a, OpenedImage& b, const Options& options, Io& io) {
    const std::string& aPath = options.operands[0];
    const std::string& bPath = options.operands[1];
    // Inside a larger file the image ends where its layout does: the bytes after it are the file's.
    for (auto [image, path] : {std::pair{&a, &aPath}, std::pair{&b, &bPath}}) {
        // A negative status means go on; 0 or more is the status to end with.
        if (int status = ReadOpenedImage(*path, io, *image); status >= 0) return status;
        if (image->whole) continue;
        // The first read is needed to learn imageBytes, the length the window is cut to.
        image->window = std::make_unique<SourceWindow>(image->file, image->offset, image->layout.imageBytes);
        // A plain pointer to the window, which the same OpenedImage holds; the window has to stay
        // in place while source is used.
        image->source = image->window.get();
        // Read again through the window, so that header and layout belong to the source that is
        // compared and whose size is printed.
        if (int status = ReadOpenedImage(*path, io, *image); status >= 0) return status;
    }
    DiffOutput out(io, options.json);
    // Written after both images have been read, so one that cannot be read gives an error and no
    // beginning of a document.
    out.Head("images", aPath, bPath, "files");
    JoinedEntries entries(io, options.json, aPath, bPath);
    ImageDiffSummary summary = DiffImages({*a.source, a.header, a.layout}, {*b.source, b.header, b.layout},
                                          [&](const FileChange& file) {
                                              JsonWriter json;
                                              json.BeginObject().Key("name").String(file.name);
                                              json.Key("change").String(!file.a ? "added" : !file.b ? "removed" : "changed");
                                              FilePlaceJson(json, "a", file.a);
                                              FilePlaceJson(json, "b", file.b);
                                              json.Key("moved").Bool(file.Moved()).Key("resized").Bool(file.Resized());
                                              json.Key("differentBytes").Number(file.bytes.differentBytes);
                                              json.Key("firstDifferent");
                                              file.bytes.firstDifferent >= 0 ? json.Number(file.bytes.firstDifferent) : json.Null();
                                              // The object is passed on unclosed; Write adds
                                              // "joined" where it applies and closes it.
                                              entries.Write(*a.source, *b.source, file, json);
                                          });
    // A failed read ends here with the error, before Tail could give a verdict on bytes that were
    // not all compared. The first test is for the images, the second for the levels inside their
    // entries.
    if (summary.unread != 0) return io.Finish(io.Error(summary.unread == 1 ? aPath : bPath, summary.failure));
    if (entries.unread() != 0) return io.Finish(io.Error(entries.unread() == 1 ? aPath : bPath, entries.failure()));
    std::int64_t aSize = a.source->Size();
    std::int64_t bSize = b.source->Size();
    // otherByte is negative when no such byte was found. Files that agree are therefore not
    // enough: a difference outside them also makes the images different.
    bool same = summary.added + summary.removed + summary.changed == 0 && summary.otherByte < 0;
    std::vector<std::string> lines;
    if (summary.uncompared > 0) {
        lines.push_back("~ " + Counted(summary.uncompared, "file", "files") +
                        " not compared: the bytes overlap those of another file (vlxinfo check names them)");
    }
    if (summary.otherByte >= 0) lines.push_back(OtherBytesLine(summary.otherByte, aPath, aSize, bPath, bSize));
    // The closing line puts the verdict last, as in "A (3 files, 65536 bytes) -> B (3 files, 65536
    // bytes): the same".
    lines.push_back(aPath + " (" + Counted(a.header.count, "file", "files") + ", " + std::to_string(aSize) + " bytes) -> " +
                    bPath + " (" + Counted(b.header.count, "file", "files") + ", " + std::to_string(bSize) + " bytes): " +
                    (same                  ? "the same"
                     : summary.otherByte >= 0 ? "the same files, other bytes outside them"
                                              : Changes(summary.added, summary.removed, summary.changed, "file", "files")));
    // Every piece begins with a comma, as Tail puts this straight after the closing bracket of the
    // files.
    std::string tail = Member("aBytes", aSize) + Member("bBytes", bSize) + Member("added", summary.added) +
                       Member("removed", summary.removed) + Member("changed", summary.changed) +
                       Member("uncompared", summary.uncompared) + ",\"otherByte\":" +
                       (summary.otherByte >= 0 ? std::to_string(summary.otherByte) : "null") +
                       ",\"same\":" + (same ? "true" : "false");
    out.Tail(lines, tail);
    // Differences give 1, so a script can tell them from trouble, which gives 2.
    return io.Finish(same ? StatusOk : StatusProblems);
}

// Both sources have to begin with the joined magic, which RunDiff has checked.
int DiffJoinedFiles(ByteSource& a, ByteSource& b, const Options& options, Io& io) {
    const std::string& aPath = options.operands[0];
    const std::string& bPath = options.operands[1];
    DiffOutput out(io, options.json);
    out.Head("joined", aPath, bPath, "levels");
    // Both forms of each level are built, and Item writes one of them.
    JoinedDiffSummary summary =
        DiffJoined(a, b, [&](const LevelChange& level) { out.Item(LevelLine(level, aPath, bPath), LevelItem(level)); });
    if (summary.unread != 0) return io.Finish(io.Error(summary.unread == 1 ? aPath : bPath, summary.failure));
    bool same = summary.added + summary.removed + summary.changed == 0 && summary.otherByte < 0;
    // Empty when there is nothing to say about the end; that gives no line, and null in the JSON.
    std::string aEnd = JoinedEndText(summary.aEnd, a.Size());
    std::string bEnd = JoinedEndText(summary.bEnd, b.Size());
    std::vector<std::string> lines;
    // A file cut off is said whatever else differs: its last levels may be missing for that reason.
    if (aEnd != bEnd) {
        // Reached when the ends differ, yet one of them may still be empty, so each is tested by
        // itself.
        if (!aEnd.empty()) lines.push_back("~ end: " + aPath + ": " + aEnd);
        if (!bEnd.empty()) lines.push_back("~ end: " + bPath + ": " + bEnd);
    }
    if (summary.otherByte >= 0) lines.push_back(OtherBytesLine(summary.otherByte, aPath, a.Size(), bPath, b.Size()));
    lines.push_back(aPath + " (" + Counted(summary.aEnd.entries, "level", "levels") + ") -> " + bPath + " (" +
                    Counted(summary.bEnd.entries, "level", "levels") +
                    "): " +
                    (same                  ? "the same"
                     : summary.otherByte >= 0 ? "the same levels, the files end otherwise"
                                              : Changes(summary.added, summary.removed, summary.changed, "level", "levels")));
    // The texts of the ends are quoted here because they are strings, while Member writes numbers.
    std::string tail = Member("aLevels", summary.aEnd.entries) + Member("bLevels", summary.bEnd.entries) +
                       Member("added", summary.added) + Member("removed", summary.removed) + Member("changed", summary.changed) +
                       ",\"aEnd\":" + (aEnd.empty() ? "null" : Quoted(aEnd)) + ",\"bEnd\":" + (bEnd.empty() ? "null" : Quoted(bEnd)) +
                       ",\"otherByte\":" + (summary.otherByte >= 0 ? std::to_string(summary.otherByte) : "null") +
                       ",\"same\":" + (same ? "true" : "false");
    out.Tail(lines, tail);
    return io.Finish(same ? StatusOk : StatusProblems);
}

// A file that begins with the magic of a joined level file is one; anything else is read as an image.
bool IsJoined(ByteSource& source) {
    std::array<std::uint8_t, 4> magic{};
    // The size is tested first, so a source shorter than four bytes is not read. A failed read
    // counts as no joined file, and the source is then treated as an image. Nothing past the magic
    // is looked at, so a file cut off later is still compared as a joined file.
    return source.Size() >= static_cast<std::int64_t>(magic.size()) && source.Read(0, magic) && magic == JoinedMagic;
}

}  // namespace

int RunDiff(const Options& options, Io& io) {
    const std::string& aPath = options.operands[0];
    const std::string& bPath = options.operands[1];
    // Refused before anything is opened, because standard input can be read to its end only once.
    if (aPath == StandardInputName && bPath == StandardInputName) {
        return io.Usage("standard input (-) can be one side of diff only");
    }
    OpenedImage a;
    OpenedImage b;
    // Each side is opened by itself, and a failure of a ends the run before b is opened.
    // ImagesElseJoined lets the search for an offset accept either kind, as diff compares both.
    if (int status = OpenImage(aPath, options, io, a, Sought::ImagesElseJoined); status >= 0) return status;
    if (int status = OpenImage(bPath, options, io, b, Sought::ImagesElseJoined); status >= 0) return status;
    // Asked of source, not of the file, so that an offset given for the input is respected.
    bool aJoined = IsJoined(*a.source);
    bool bJoined = IsJoined(*b.source);
    if (aJoined != bJoined) {
        return io.Error(bPath, std::string(bJoined ? "is a joined level file" : "is not a joined level file") + " and " + aPath +
                                   (aJoined ? " is one" : " is not") + ": nothing to compare");
    }
    // The joined comparison needs just the two sources; the image comparison takes the whole
    // OpenedImage, as it may put a window in place and fills in header and layout.
    return aJoined ? DiffJoinedFiles(*a.source, *b.source, options, io) : DiffImageFiles(a, b, options, io);
}

}  // namespace vlxinfo

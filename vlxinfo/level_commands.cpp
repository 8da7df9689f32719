// The levels command: a joined level file's entries, unpacked, checked, shown and written out.
#include <filesystem>
#include <functional>
#include <optional>

#include "byte_source.h"
#include "command_io.h"
#include "extraction.h"
#include "joined_levels.h"
#include "json_text.h"
#include "stored_names.h"
#include "utf8_path.h"

namespace vlxinfo {
using namespace support;
namespace {

// Findings are kept for the lines after the table up to this much text; past it they are worked
// out again in a second pass, so memory stays bounded however many entries are malformed.
constexpr std::size_t KeptFindingBytes = std::size_t{1} << 20;
constexpr std::size_t JsonPieceBytes = std::size_t{1} << 16;

std::string LevelName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "%08d.lev", index);
    return name;
}

bool IsEmpty(const LevelEntry& level) { return level.packedSize == 0; }
bool IsReadable(const LevelEntry& level) { return level.status == apack::DecodeStatus::Ok; }

struct LevelNote {
    bool warning = false;
    std::string text;
};

// The findings of the entries in order: a problem per malformed entry, a warning per run of entries
// of size 0 (a file of zeros would otherwise give millions of the same line).
class LevelFindings {
public:
    explicit LevelFindings(std::function<void(LevelNote)> emit) : emit_(std::move(emit)) {}
    void Take(const LevelEntry& level) {
        if (IsEmpty(level)) {
            if (emptyCount_ == 0) {
                emptyFirst_ = level.index;
                emptyAt_ = level.at;
            }
            ++emptyCount_;
            return;
        }
        Finish();
        if (level.status != apack::DecodeStatus::Ok) {
            emit_({false, "entry " + std::to_string(level.index) + " at byte " + std::to_string(level.at) + ": " +
                  apack::DecodeStatusText(level.status) + " (at byte " + std::to_string(level.streamOffset) + " of its " +
                  std::to_string(level.packedSize) + " bytes)"});
        }
    }
    // Closes a run of empty entries.
    void Finish() {
        if (emptyCount_ == 0) return;
        std::string which = emptyCount_ == 1 ? "entry " + std::to_string(emptyFirst_) + " at byte " + std::to_string(emptyAt_)
                                             : "entries " + std::to_string(emptyFirst_) + " to " +
                                                   std::to_string(emptyFirst_ + emptyCount_ - 1) + " from byte " +
                                                   std::to_string(emptyAt_);
        emit_({true, which + ": size 0, an empty level; a reader that takes a zero size word for the end marker stops there"});
        emptyCount_ = 0;
    }

private:
    std::function<void(LevelNote)> emit_;
    int emptyFirst_ = 0;
    int emptyCount_ = 0;
    std::int64_t emptyAt_ = 0;
};

std::string TableRow(const LevelEntry& level) {
    std::string start = Right(std::to_string(level.index), 5) + "  " + Right(std::to_string(level.packedSize), 6) + "  ";
    if (!IsReadable(level)) {
        return start + Right("-", 8) + "  " + Right("-", 4) + "  " + Right("-", 7) + "  (malformed)";
    }
    return start + Right(std::to_string(level.unpacked.size()), 8) + "  " + Right(std::to_string(level.board.rows), 4) + "  " +
           Right(std::to_string(level.board.columns), 7) + "  " + ShownName(level.board.title);
}

void JsonLevel(const LevelEntry& level, bool withBoard, JsonWriter& json) {
    bool ok = IsReadable(level);
    json.BeginObject().Key("index").Number(level.index).Key("at").Number(level.at);
    json.Key("packedSize").Number(static_cast<std::int64_t>(level.packedSize));
    json.Key("status").String(ok ? "ok" : apack::DecodeStatusText(level.status));
    if (ok) {
        json.Key("unpackedSize").Number(static_cast<std::int64_t>(level.unpacked.size()));
        json.Key("title");
        level.board.hasTitle ? json.String(level.board.title) : json.Null();
        json.Key("rows").Number(static_cast<std::int64_t>(level.board.rows));
        json.Key("columns").Number(static_cast<std::int64_t>(level.board.columns));
        if (withBoard) {
            json.Key("board").BeginArray();
            ForEachRow(AsText(level.unpacked), [&](std::string_view row) { json.String(row); });
            json.EndArray();
        }
    }
    json.EndObject();
}

}  // namespace

// The entries are walked once for their count (and the names of DIR), then unpacked one at a time
// while the table or the JSON goes out, so memory is bounded by the largest entry.
int RunLevels(const Options& options, Io& io) {
    const std::string& path = options.operands[0];
    FileSource file;
    if (!file.Open(path)) return io.Error(path, file.Failure());
    std::optional<std::string> directory;
    if (options.operands.size() == 2) {
        directory = options.operands[1];
        std::error_code code;
        std::filesystem::create_directories(Utf8Path(*directory), code);
        if (!std::filesystem::is_directory(Utf8Path(*directory), code)) return io.Error(*directory, "cannot be made a directory");
    }
    bool free = true;
    std::optional<LevelEntry> shown;
    JoinedSummary summary = ReadJoined(
        file,
        [&](const LevelEntry& level) {
            if (directory && !NamesAreFree({*directory + "/" + LevelName(level.index)}, path, options.force, io)) free = false;
            if (options.show && *options.show == level.index) shown = level;
        },
        false);
    if (summary.end == JoinedEnd::NoMagic || summary.end == JoinedEnd::ReadFailed) {
        return io.Finish(io.Error(path, summary.end == JoinedEnd::ReadFailed ? file.Failure()
                                                                               : JoinedEndText(summary, file.Size())));
    }
    if (!free) return io.Finish(StatusFailed);
    if (shown && !UnpackEntry(file, *shown)) return io.Finish(io.Error(path, file.Failure()));
    if (options.show && (!shown || !IsReadable(*shown))) {
        return io.Finish(io.Error(path, "level " + std::to_string(*options.show) + " is not a readable level of the file (" +
                                            Counted(summary.entries, "entry", "entries") + ")"));
    }

    bool table = !options.json && !shown;
    JsonWriter json;
    if (options.json) json.BeginObject().Key("file").String(path).Key("levels").BeginArray();
    if (table) {
        io.Line(path + ": " + Counted(summary.entries, "level", "levels") + ", " + std::to_string(file.Size()) + " bytes");
        io.Line("index  packed  unpacked  rows  columns  title");
    }
    std::vector<LevelNote> notes;
    std::size_t noteBytes = 0;
    std::size_t noteCount = 0;
    std::size_t problemCount = 0;
    LevelFindings keep([&](LevelNote note) {
        ++noteCount;
        problemCount += !note.warning;
        noteBytes += note.text.size();
        if (noteBytes <= KeptFindingBytes) notes.push_back(std::move(note));
    });
    std::string writeFailure;
    int written = 0;
    summary = ReadJoined(file, [&](const LevelEntry& level) {
        keep.Take(level);
        if (options.json) {
            JsonLevel(level, options.show && *options.show == level.index, json);
            if (json.Text().size() >= JsonPieceBytes) io.Text(json.TakeText());
        }
        if (table) io.Line(TableRow(level));
        if (directory && IsReadable(level) && writeFailure.empty()) {
            std::string target = *directory + "/" + LevelName(level.index);
            NewFile out;
            if (!out.Create(target, options.force) || !out.Write(level.unpacked) || !out.Close()) {
                writeFailure = target + "\n" + out.Failure();
            } else {
                ++written;
            }
        }
    });
    keep.Finish();
    if (!writeFailure.empty()) {
        std::size_t cut = writeFailure.find('\n');
        return io.Finish(io.Error(writeFailure.substr(0, cut), writeFailure.substr(cut + 1)));
    }
    if (summary.end == JoinedEnd::ReadFailed) return io.Finish(io.Error(path, file.Failure()));
    std::string endProblem = JoinedEndText(summary, file.Size());
    if (!endProblem.empty()) ++problemCount;

    // Every finding, from memory or, when there were too many to keep, from a second pass.
    auto eachNote = [&](bool warnings, const std::function<void(const LevelNote&)>& each) {
        auto pick = [&](const LevelNote& note) {
            if (note.warning == warnings) each(note);
        };
        if (notes.size() == noteCount) {
            for (const LevelNote& note : notes) pick(note);
        } else {
            LevelFindings again(pick);
            ReadJoined(file, [&](const LevelEntry& level) { again.Take(level); });
            again.Finish();
        }
        if (!endProblem.empty() && !warnings) each({false, endProblem});
    };
    if (options.json) {
        json.EndArray().Key("entries").Number(summary.entries).Key("complete").Bool(summary.end == JoinedEnd::Complete);
        for (bool warnings : {false, true}) {
            json.Key(warnings ? "warnings" : "problems").BeginArray();
            eachNote(warnings, [&](const LevelNote& note) {
                json.String(note.text);
                if (json.Text().size() >= JsonPieceBytes) io.Text(json.TakeText());
            });
            json.EndArray();
        }
        json.EndObject();
        io.Line(json.Text());
    } else if (shown) {
        const Board& board = shown->board;
        io.Line("level " + std::to_string(*options.show) + (board.hasTitle ? ": " + ShownName(board.title) : "") + " (" +
                std::to_string(board.rows) + " rows, " + std::to_string(board.columns) + " columns)");
        ForEachRow(AsText(shown->unpacked), [&](std::string_view row) { io.Line(ShownName(row)); });
    }
    if (!options.json) {
        for (bool warnings : {false, true}) {
            eachNote(warnings, [&](const LevelNote& note) { io.Line(path + ": " + (warnings ? "warning: " : "") + note.text); });
        }
    }
    if (directory) io.Line(Counted(written, "level file", "level files") + " written to " + *directory);
    return io.Finish(problemCount == 0 ? StatusOk : StatusProblems);
}


}  // namespace vlxinfo

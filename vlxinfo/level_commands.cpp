// The levels command: a joined level file's entries, unpacked, checked, shown and written out.
#include <filesystem>
#include <functional>
#include <optional>

#include "byte_source.h"
#include "command_io.h"
#include "extraction.h"
#include "joined_levels.h"
#include "level_pack.h"
#include "json_text.h"
#include "opened_image.h"
#include "own_files.h"
#include "stored_names.h"
#include "utf8_path.h"

namespace vlxinfo {
using namespace support;
namespace {

// Findings are kept for the lines after the table up to this much text; past it they are worked
// out again in a second pass, so memory stays bounded however many entries are malformed.
constexpr std::size_t KeptFindingBytes = std::size_t{1} << 20;

std::string LevelName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "%08d.lev", index);
    return name;
}

bool IsEmpty(const LevelEntry& level) { return level.packedSize == 0; }
bool IsReadable(const LevelEntry& level) { return level.status == apack::DecodeStatus::Ok; }
bool IsShown(const Options& options, const LevelEntry& level) { return options.show && *options.show == level.index; }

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
                  LevelStatusText(level.status) + " (at byte " + std::to_string(level.streamOffset) + " of its " +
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
    json.Key("status").String(ok ? "ok" : LevelStatusText(level.status));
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

// The findings of a run, counted, and kept for the lines after the table up to KeptFindingBytes.
class KeptFindings {
public:
    KeptFindings() : findings_([this](LevelNote note) { Keep(std::move(note)); }) {}
    KeptFindings(const KeptFindings&) = delete;
    KeptFindings& operator=(const KeptFindings&) = delete;
    void Take(const LevelEntry& level) { findings_.Take(level); }
    // After the last entry: closes a run of empty entries and adds the problem of the file's end, if any.
    void Finish(std::string endProblem) {
        findings_.Finish();
        endProblem_ = std::move(endProblem);
        if (!endProblem_.empty()) ++problems_;
    }
    std::size_t Problems() const { return problems_; }
    // Every finding of one kind, from memory or, when there were too many to keep, from a second pass.
    void ForEach(bool warnings, ByteSource& file, const std::function<void(const LevelNote&)>& each) const {
        auto pick = [&](const LevelNote& note) {
            if (note.warning == warnings) each(note);
        };
        if (notes_.size() == count_) {
            for (const LevelNote& note : notes_) pick(note);
        } else {
            LevelFindings again(pick);
            ReadJoined(file, [&](const LevelEntry& level) { again.Take(level); });
            again.Finish();
        }
        if (!endProblem_.empty() && !warnings) each({false, endProblem_});
    }

private:
    void Keep(LevelNote note) {
        ++count_;
        problems_ += !note.warning;
        bytes_ += note.text.size();
        if (bytes_ <= KeptFindingBytes) notes_.push_back(std::move(note));
    }

    LevelFindings findings_;
    std::vector<LevelNote> notes_;
    std::size_t bytes_ = 0;
    std::size_t count_ = 0;
    std::size_t problems_ = 0;
    std::string endProblem_;
};

// Writes every readable entry into DIR under its level name, up to the first that cannot be written.
class LevelFiles {
public:
    LevelFiles(const std::optional<std::string>& directory, bool force) : directory_(directory), force_(force) {}
    void Write(const LevelEntry& level) {
        if (!directory_ || !IsReadable(level) || failedTarget_) return;
        std::string target = *directory_ + "/" + LevelName(level.index);
        NewFile out;
        if (!out.Create(target, force_) || !out.Write(level.unpacked) || !out.Close()) {
            failedTarget_ = target;
            failure_ = out.Failure();
        } else {
            ++written_;
        }
    }
    // Names the file that could not be written, and gives false, when there was one.
    bool AllWritten(Io& io) const {
        if (!failedTarget_) return true;
        io.Error(*failedTarget_, failure_);
        return false;
    }
    void Summary(Io& io) const {
        if (directory_) io.Line(Counted(written_, "level file", "level files") + " written to " + *directory_);
    }

private:
    const std::optional<std::string>& directory_;
    bool force_;
    std::optional<std::string> failedTarget_;  // the first file that could not be written
    std::string failure_;                      // and why
    int written_ = 0;
};

// The input of a run: the joined file, and DIR when the levels are written out.
struct LevelsInput {
    std::string path;
    OpenedImage opened;  // the file, and the window of --offset
    ByteSource& Source() const { return *opened.source; }
    std::optional<std::string> directory;
    JoinedSummary summary;
    std::optional<LevelEntry> shown;  // the entry of --show, unpacked
};

// The quick walk over the size words, before anything is written: the count, whether every level
// file's name is free, and the entry --show asks for. Gives -1 to go on, or the status to end with.
int WalkSizes(const Options& options, Io& io, LevelsInput& input) {
    bool free = true;
    input.summary = ReadJoined(
        input.Source(),
        [&](const LevelEntry& level) {
            if (input.directory && !NamesAreFree({*input.directory + "/" + LevelName(level.index)}, input.opened.file.Identity(), options.force, io)) {
                free = false;
            }
            if (IsShown(options, level)) input.shown = level;
        },
        false);
    JoinedEnd end = input.summary.end;
    if (end == JoinedEnd::NoMagic || end == JoinedEnd::ReadFailed) {
        if (end == JoinedEnd::ReadFailed) return io.Finish(io.Error(input.path, input.Source().Failure()));
        FoundOffsets found = FindOffsets(input.opened.file, Sought::Joined);
        return io.Finish(io.Error(input.path, JoinedEndText(input.summary, input.Source().Size()) +
                                                  WhereTheyLie(found, "a joined level file", "joined level files")));
    }
    if (!free) return io.Finish(StatusFailed);
    if (input.shown && !UnpackEntry(input.Source(), *input.shown)) return io.Finish(io.Error(input.path, input.Source().Failure()));
    if (options.show && (!input.shown || !IsReadable(*input.shown))) {
        return io.Finish(io.Error(input.path, "level " + std::to_string(*options.show) + " is not a readable level of the file (" +
                                                  Counted(input.summary.entries, "entry", "entries") + ")"));
    }
    return -1;
}

// What levels shows: the table or the JSON document, streamed as the entries are read, or with
// --show the board after them; then the findings.
class LevelsReport {
public:
    LevelsReport(const Options& options, const LevelsInput& input, Io& io)
        : options_(options), input_(input), io_(io), table_(!options.json && !input.shown) {}
    void Begin() {
        if (options_.json) json_.BeginObject().Key("file").String(input_.path).Key("levels").BeginArray();
        if (table_) {
            io_.Line(input_.path + ": " + Counted(input_.summary.entries, "level", "levels") + ", " +
                     std::to_string(input_.Source().Size()) + " bytes");
            io_.Line("index  packed  unpacked  rows  columns  title");
        }
    }
    void Entry(const LevelEntry& level) {
        if (options_.json) {
            JsonLevel(level, IsShown(options_, level), json_);
            SendJsonPiece(json_, io_);
        }
        if (table_) io_.Line(TableRow(level));
    }
    void End(const JoinedSummary& summary, const KeptFindings& findings, ByteSource& file) {
        if (options_.json) {
            EndJson(summary, findings, file);
            return;
        }
        if (input_.shown) ShowBoard(*input_.shown);
        for (bool warnings : {false, true}) {
            findings.ForEach(warnings, file, [&](const LevelNote& note) {
                io_.Line(input_.path + ": " + (warnings ? "warning: " : "") + note.text);
            });
        }
    }

private:
    void EndJson(const JoinedSummary& summary, const KeptFindings& findings, ByteSource& file) {
        json_.EndArray().Key("entries").Number(summary.entries).Key("complete").Bool(summary.end == JoinedEnd::Complete);
        for (bool warnings : {false, true}) {
            json_.Key(warnings ? "warnings" : "problems").BeginArray();
            findings.ForEach(warnings, file, [&](const LevelNote& note) {
                json_.String(note.text);
                SendJsonPiece(json_, io_);
            });
            json_.EndArray();
        }
        json_.EndObject();
        io_.Line(json_.Text());
    }
    void ShowBoard(const LevelEntry& level) {
        const Board& board = level.board;
        io_.Line("level " + std::to_string(level.index) + (board.hasTitle ? ": " + ShownName(board.title) : "") + " (" +
                 std::to_string(board.rows) + " rows, " + std::to_string(board.columns) + " columns)");
        ForEachRow(AsText(level.unpacked), [&](std::string_view row) { io_.Line(ShownName(row)); });
    }

    const Options& options_;
    const LevelsInput& input_;
    Io& io_;
    bool table_;
    JsonWriter json_;
};

// The pack's lines of one level, or the refusal naming it.
bool PackLines(const LevelsInput& input, const LevelEntry& level, std::string& lines, Io& io) {
    std::string reason = IsReadable(level) ? "" : LevelStatusText(level.status);
    lines.clear();
    if (reason.empty() && AppendPackLevel(AsText(level.unpacked), lines, reason)) return true;
    io.Error(input.path, "level " + std::to_string(level.index) + " cannot be written as a level pack: " + reason);
    return false;
}

// --pack: every level is proved first (a level no pack gives back refuses the run before anything
// is written), then the pack is written level by level, so memory stays that of one level.
int WriteLevelPack(const std::string& target, LevelsInput& input, Io& io) {
    std::string lines;
    bool packable = true;
    JoinedSummary summary = ReadJoined(input.Source(), [&](const LevelEntry& level) {
        packable = packable && PackLines(input, level, lines, io);
    });
    if (summary.end == JoinedEnd::ReadFailed) return io.Finish(io.Error(input.path, input.Source().Failure()));
    if (!packable) return io.Finish(StatusFailed);
    if (summary.end != JoinedEnd::Complete) {
        return io.Finish(io.Error(input.path, JoinedEndText(summary, input.Source().Size()) + "; no level pack written"));
    }
    bool toOutput = target == "-";
    if (!toOutput && !NamesAreFree({target}, input.opened.file.Identity(), true, io)) return io.Finish(StatusFailed);
    ReplacedFile file("vlxinfo");
    if (!toOutput && !file.Open(target)) return io.Finish(io.Error(target, file.Failure()));
    bool written = true;
    summary = ReadJoined(input.Source(), [&](const LevelEntry& level) {
        if (!written || !PackLines(input, level, lines, io)) {
            written = false;
            return;
        }
        if (level.index > 1) lines.insert(0, "\r\n");
        if (toOutput) {
            // As bytes: the pack's own CR LF, never the system's line end put in again.
            io.Bytes({reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()});
        } else if (!file.Write(lines)) {
            written = false;
            io.Error(target, file.Failure());
        }
    });
    if (summary.end == JoinedEnd::ReadFailed) return io.Finish(io.Error(input.path, input.Source().Failure()));
    if (!written) return io.Finish(StatusFailed);
    if (toOutput) return io.Finish(StatusOk);
    if (!file.Commit()) return io.Finish(io.Error(target, file.Failure()));
    io.Line(Counted(summary.entries, "level", "levels") + " written to " + target + " as a level pack");
    return io.Finish(StatusOk);
}

}  // namespace

// The entries are walked once for their count (and the names of DIR), then unpacked one at a time
// while the table or the JSON goes out, so memory is bounded by the largest entry.
int RunLevels(const Options& options, Io& io) {
    LevelsInput input;
    input.path = options.operands[0];
    if (int status = OpenImage(input.path, options, io, input.opened, Sought::Joined); status >= 0) return status;
    if (options.operands.size() == 2) {
        input.directory = options.operands[1];
        if (!MakeDirectory(*input.directory, io)) return StatusFailed;
    }
    if (int status = WalkSizes(options, io, input); status >= 0) return status;
    if (options.pack) return WriteLevelPack(*options.pack, input, io);
    LevelsReport report(options, input, io);
    KeptFindings findings;
    LevelFiles files(input.directory, options.force);
    report.Begin();
    JoinedSummary summary = ReadJoined(input.Source(), [&](const LevelEntry& level) {
        findings.Take(level);
        report.Entry(level);
        files.Write(level);
    });
    if (!files.AllWritten(io)) return io.Finish(StatusFailed);
    if (summary.end == JoinedEnd::ReadFailed) return io.Finish(io.Error(input.path, input.Source().Failure()));
    findings.Finish(JoinedEndText(summary, input.Source().Size()));
    report.End(summary, findings, input.Source());
    files.Summary(io);
    return io.Finish(findings.Problems() == 0 ? StatusOk : StatusProblems);
}

}  // namespace vlxinfo

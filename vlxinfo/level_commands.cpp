// The levels command: a joined level file's entries, unpacked, checked, shown and written out.
#include <filesystem>

#include "byte_source.h"
#include "command_io.h"
#include "extraction.h"
#include "joined_levels.h"
#include "json_text.h"
#include "stored_names.h"
#include "utf8_path.h"

namespace vlxinfo {

namespace {

std::string LevelName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "%08d.lev", index);
    return name;
}

}  // namespace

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
        std::vector<std::string> targets;
        ReadJoined(file, [&](const LevelEntry& level) { targets.push_back(*directory + "/" + LevelName(level.index)); });
        if (!NamesAreFree(targets, path, options.force, io)) return io.Finish(StatusFailed);
    }

    JsonWriter json;
    json.BeginObject().Key("file").String(path).Key("levels").BeginArray();
    std::vector<std::string> rows;
    std::vector<std::string> problems;
    std::optional<Board> shown;
    std::string writeFailure;
    JoinedSummary summary = ReadJoined(file, [&](const LevelEntry& level) {
        bool ok = level.status == apack::DecodeStatus::Ok;
        if (!ok) {
            problems.push_back("entry " + std::to_string(level.index) + " at byte " + std::to_string(level.at) + ": " +
                               apack::DecodeStatusText(level.status) + " (at byte " +
                               std::to_string(level.streamOffset) + " of its " + std::to_string(level.packedSize) +
                               " bytes)");
        }
        if (options.show && *options.show == level.index && ok) shown = level.board;
        json.BeginObject().Key("index").Number(level.index).Key("at").Number(level.at);
        json.Key("packedSize").Number(static_cast<std::int64_t>(level.packedSize));
        json.Key("status").String(ok ? "ok" : apack::DecodeStatusText(level.status));
        if (ok) {
            json.Key("unpackedSize").Number(static_cast<std::int64_t>(level.unpacked.size()));
            json.Key("title");
            level.board.hasTitle ? json.String(level.board.title) : json.Null();
            json.Key("rows").Number(static_cast<std::int64_t>(level.board.rows.size()));
            json.Key("columns").Number(static_cast<std::int64_t>(level.board.columns));
            if (options.show && *options.show == level.index) {
                json.Key("board").BeginArray();
                for (const std::string& row : level.board.rows) json.String(row);
                json.EndArray();
            }
        }
        json.EndObject();
        rows.push_back(Right(std::to_string(level.index), 5) + "  " + Right(std::to_string(level.packedSize), 6) + "  " +
                       (ok ? Right(std::to_string(level.unpacked.size()), 8) + "  " +
                                 Right(std::to_string(level.board.rows.size()), 4) + "  " +
                                 Right(std::to_string(level.board.columns), 7) + "  " + ShownName(level.board.title)
                           : Right("-", 8) + "  " + Right("-", 4) + "  " + Right("-", 7) + "  (malformed)"));
        if (directory && ok && writeFailure.empty()) {
            std::string target = *directory + "/" + LevelName(level.index);
            NewFile out;
            if (!out.Create(target, options.force) || !out.Write(level.unpacked) || !out.Close()) {
                writeFailure = target + "\n" + out.Failure();
            }
        }
    });
    if (!writeFailure.empty()) {
        std::size_t cut = writeFailure.find('\n');
        return io.Finish(io.Error(writeFailure.substr(0, cut), writeFailure.substr(cut + 1)));
    }
    if (summary.end == JoinedEnd::NoMagic || summary.end == JoinedEnd::ReadFailed) {
        return io.Finish(io.Error(path, summary.end == JoinedEnd::ReadFailed ? file.Failure()
                                                                               : JoinedEndText(summary, file.Size())));
    }
    std::string endProblem = JoinedEndText(summary, file.Size());
    if (!endProblem.empty()) problems.push_back(endProblem);
    if (options.show && !shown) {
        return io.Finish(io.Error(path, "level " + std::to_string(*options.show) + " is not a readable level of the file (" +
                                            Counted(summary.entries, "entry", "entries") + ")"));
    }

    if (options.json) {
        json.EndArray().Key("entries").Number(summary.entries).Key("complete").Bool(summary.end == JoinedEnd::Complete);
        json.Key("problems").BeginArray();
        for (const std::string& problem : problems) json.String(problem);
        json.EndArray().EndObject();
        io.Line(json.Text());
    } else if (shown) {
        io.Line("level " + std::to_string(*options.show) + (shown->hasTitle ? ": " + ShownName(shown->title) : "") + " (" +
                std::to_string(shown->rows.size()) + " rows, " + std::to_string(shown->columns) + " columns)");
        for (const std::string& row : shown->rows) io.Line(ShownName(row));
    } else {
        io.Line(path + ": " + Counted(summary.entries, "level", "levels") + ", " + std::to_string(file.Size()) + " bytes");
        io.Line("index  packed  unpacked  rows  columns  title");
        for (const std::string& row : rows) io.Line(row);
    }
    if (!options.json) {
        for (const std::string& problem : problems) io.Line(path + ": " + problem);
    }
    if (directory) {
        io.Line(Counted(summary.entries - static_cast<int>(problems.size() - (endProblem.empty() ? 0 : 1)), "level file",
                        "level files") + " written to " + *directory);
    }
    return io.Finish(problems.empty() ? StatusOk : StatusProblems);
}


}  // namespace vlxinfo

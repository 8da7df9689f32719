// The command line: options, the six commands, and their text and JSON outputs.
#include "command_line.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "bank_map.h"
#include "byte_source.h"
#include "extraction.h"
#include "hex_text.h"
#include "image_check.h"
#include "image_reader.h"
#include "integer_text.h"
#include "joined_levels.h"
#include "json_text.h"
#include "layout.h"
#include "layout_inference.h"
#include "list_compare.h"
#include "list_file.h"
#include "stored_names.h"

#ifndef VLXINFO_VERSION
#define VLXINFO_VERSION "unknown"
#endif

namespace vlxinfo {

namespace {

constexpr const char* UsageText =
    "usage: vlxinfo list IMAGE [--offset N] [--json]\n"
    "       vlxinfo map IMAGE [--offset N] [--svg FILE]\n"
    "       vlxinfo extract IMAGE DIR [--offset N] [--force]\n"
    "       vlxinfo check IMAGE [LISTFILE] [--offset N]\n"
    "       vlxinfo deps LISTFILE TARGET\n"
    "       vlxinfo levels JOINED [DIR] [--show N] [--json] [--force]\n"
    "       vlxinfo --help | --version\n";
constexpr const char* HelpText =
    "Shows what a VLX image or a joined level file holds.\n"
    "\n"
    "  list     the directory: offset, bank, stored size and length of every file\n"
    "  map      the bank map: one bar of 256-byte cells per 16 KiB bank (--svg FILE: as SVG)\n"
    "  extract  every file into DIR with BUILD.LST, from which vlxbuild builds the image again\n"
    "  check    the image against the format, and against a build list when one is given\n"
    "  deps     the files a build list names, as a Make rule for TARGET\n"
    "  levels   every level of a joined level file, unpacked and checked (DIR: write them out)\n"
    "\n"
    "  --offset N  the image starts at byte N of the file ($ and hexadecimal digits, or decimal)\n"
    "  --json      the same as one JSON document\n"
    "  --force     replace files that exist in DIR\n"
    "  --show N    print the board of level N\n"
    "\n"
    "Exit status: 0 ok, 1 a check found problems, 2 usage or an input that cannot be read.\n";

struct Options {
    std::string command;
    std::vector<std::string> operands;
    std::optional<std::int64_t> offset;
    bool json = false;
    std::optional<std::string> svg;
    bool force = false;
    std::optional<std::int64_t> show;
};

class Io {
public:
    Io(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}
    void Line(std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), out_);
        std::fputc('\n', out_);
    }
    void Text(std::string_view text) { std::fwrite(text.data(), 1, text.size(), out_); }
    int Error(std::string_view file, std::string_view reason, int status = StatusFailed) {
        std::fprintf(err_, "vlxinfo: %.*s: %.*s\n", static_cast<int>(file.size()), file.data(),
                     static_cast<int>(reason.size()), reason.data());
        return status;
    }
    int Usage(std::string_view reason) {
        std::fprintf(err_, "vlxinfo: %.*s\n%s", static_cast<int>(reason.size()), reason.data(), UsageText);
        return StatusFailed;
    }
    // A result that could not be written is a failure, also when it was the last line.
    int Finish(int status) {
        if (std::fflush(out_) != 0 || std::ferror(out_)) return Error("standard output", "write error");
        return status;
    }

private:
    std::FILE* out_;
    std::FILE* err_;
};

struct CommandRule {
    std::string_view name;
    std::size_t minOperands;
    std::size_t maxOperands;
    std::string_view options;  // the options it takes, each between spaces
};

constexpr CommandRule Commands[] = {
    {"list", 1, 1, " --offset --json "},  {"map", 1, 1, " --offset --svg "},
    {"extract", 2, 2, " --offset --force "}, {"check", 1, 2, " --offset "},
    {"deps", 2, 2, " "},                   {"levels", 1, 2, " --show --json --force "},
};

std::optional<std::int64_t> NumberWord(const std::string& word) {
    std::optional<std::int32_t> value = TextToCount(word);
    if (!value) return std::nullopt;
    return *value;
}

// Gives -1 to go on, or the status to end with.
int ParseWords(const std::vector<std::string>& words, Options& options, Io& io) {
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
        io.Text(UsageText);
        io.Text("\n");
        io.Text(HelpText);
        return io.Finish(StatusOk);
    }
    if (words.size() == 1 && words[0] == "--version") {
        io.Line("vlxinfo " VLXINFO_VERSION);
        return io.Finish(StatusOk);
    }
    if (words.empty()) return io.Usage("no command");
    const CommandRule* rule = nullptr;
    for (const CommandRule& command : Commands) {
        if (command.name == words[0]) rule = &command;
    }
    if (rule == nullptr) return io.Usage("unknown command '" + words[0] + "'");
    options.command = words[0];
    bool optionsEnded = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string word = words[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            options.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> value;
        if (std::size_t equals = word.find('='); equals != std::string::npos) {
            value = word.substr(equals + 1);
            word.resize(equals);
        }
        if (rule->options.find(" " + word + " ") == std::string_view::npos) {
            return io.Usage("unknown option '" + word + "' for " + options.command);
        }
        bool flag = word == "--json" || word == "--force";
        if (flag) {
            if (value) return io.Usage("option '" + word + "' takes no value");
            (word == "--json" ? options.json : options.force) = true;
            continue;
        }
        if (!value) {
            if (i + 1 == words.size()) return io.Usage("option '" + word + "' needs a value");
            value = words[++i];
        }
        if (word == "--svg") {
            options.svg = *value;
            continue;
        }
        std::optional<std::int64_t> number = NumberWord(*value);
        if (!number) return io.Usage("'" + *value + "' is not a valid number for " + word);
        (word == "--offset" ? options.offset : options.show) = number;
    }
    if (options.operands.size() < rule->minOperands || options.operands.size() > rule->maxOperands) {
        return io.Usage(options.operands.size() < rule->minOperands ? "missing operand for " + options.command
                                                                    : "too many operands for " + options.command);
    }
    return -1;
}

std::string Right(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string Left(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string Counted(std::int64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The image of a command: the file, the window from --offset, header and layout.
struct OpenedImage {
    FileSource file;
    std::unique_ptr<SourceWindow> window;
    ByteSource* source = nullptr;
    ImageHeader header;
    ImageLayout layout;
    bool whole = true;
};

int OpenImage(const std::string& path, const Options& options, Io& io, OpenedImage& image) {
    if (!image.file.Open(path)) return io.Error(path, image.file.Failure());
    image.source = &image.file;
    if (options.offset) {
        if (*options.offset > image.file.Size()) {
            return io.Error(path, "offset " + std::to_string(*options.offset) + " lies past the end of the file (" +
                                      std::to_string(image.file.Size()) + " bytes)");
        }
        image.window = std::make_unique<SourceWindow>(image.file, *options.offset);
        image.source = image.window.get();
        image.whole = false;
    }
    return -1;
}

// Reads header and layout for list, map and extract, which need a readable image.
int ReadImage(const std::string& path, const Options& options, Io& io, OpenedImage& image) {
    if (int status = OpenImage(path, options, io, image); status >= 0) return status;
    HeaderStatus status = ReadImageHeader(*image.source, image.header);
    if (status == HeaderStatus::ReadFailed) return io.Error(path, image.source->Failure());
    if (image.header.magicKind == MagicKind::Other && status != HeaderStatus::TooShort) {
        return io.Error(path, "not a VLX image (magic " + MagicText(image.header.magic) + ")");
    }
    if (status != HeaderStatus::Ok) return io.Error(path, HeaderStatusText(status, image.header));
    if (image.header.magicKind == MagicKind::Zero) {
        io.Error(path, "warning: the magic is four zero bytes: cut off by an interrupted build");
    }
    image.layout = InferLayout(image.header, image.whole);
    return -1;
}

int RunList(const Options& options, Io& io) {
    const std::string& path = options.operands[0];
    OpenedImage image;
    if (int status = ReadImage(path, options, io, image); status >= 0) return status;
    const ImageHeader& header = image.header;
    const ImageLayout& layout = image.layout;
    std::int64_t banks = (layout.imageBytes + BankSize - 1) / BankSize;
    if (options.json) {
        JsonWriter json;
        json.BeginObject().Key("image").String(path).Key("offset").Number(options.offset.value_or(0));
        json.Key("entries").Number(header.count).Key("headerBytes").Number(header.headerBytes);
        json.Key("imageBytes").Number(layout.imageBytes).Key("banks").Number(banks).Key("files").BeginArray();
        for (std::size_t i = 0; i < header.entries.size(); ++i) {
            const DirectoryEntry& entry = header.entries[i];
            const EntryLength& length = layout.lengths[i];
            json.BeginObject().Key("index").Number(entry.index).Key("name").String(TrimmedName(entry.name));
            json.Key("offset").Number(entry.offset).Key("bank").Number(entry.offset / BankSize);
            json.Key("bankOffset").Number(entry.offset % BankSize).Key("storedSize").Number(entry.storedSize);
            json.Key("length");
            length.length ? json.Number(*length.length) : json.Null();
            json.Key("lengthAmbiguous").Bool(length.ambiguous).EndObject();
        }
        json.EndArray().EndObject();
        io.Line(json.Text());
        return io.Finish(StatusOk);
    }
    io.Line(path + ": " + Counted(header.count, "entry", "entries") + ", header " +
            std::to_string(header.headerBytes) + " bytes, image " + std::to_string(layout.imageBytes) + " bytes, " +
            Counted(banks, "bank", "banks"));
    io.Line("index  name          offset      bank:offset   size      length");
    bool marked = false;
    bool unfitted = false;
    for (std::size_t i = 0; i < header.entries.size(); ++i) {
        const DirectoryEntry& entry = header.entries[i];
        const EntryLength& length = layout.lengths[i];
        std::string lengthText = length.length ? std::to_string(*length.length) + (length.ambiguous ? "*" : "") : "?";
        marked = marked || length.ambiguous;
        unfitted = unfitted || !length.length;
        io.Line(Right(std::to_string(entry.index), 5) + "  " + Left(ShownName(TrimmedName(entry.name)), 12) + "  " +
                OffsetText(entry.offset) + "  " + Right(std::to_string(entry.offset / BankSize), 5) + ":" +
                HexWord(static_cast<std::uint16_t>(entry.offset % BankSize)) + "h  " + Right(std::to_string(entry.storedSize), 5) + "  " +
                Right(lengthText, 10));
    }
    if (marked) io.Line("* the shortest of the lengths that fit: the image lies inside a larger file");
    if (unfitted) io.Line("? no length fits the layout rule (vlxinfo check tells why)");
    return io.Finish(StatusOk);
}

// Writes the SVG beside its target under a temporary name and renames it over the target when done.
int WriteSvg(const BankMap& map, const std::string& title, const std::string& target, Io& io) {
    std::string temporary = target + ".vlxinfo-tmp";
    NewFile file;
    if (!file.Create(temporary, true)) return io.Error(temporary, file.Failure());
    bool written = true;
    WriteSvgMap(map, title, [&](const std::string& line) {
        std::string text = line + "\n";
        written = written && file.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    });
    std::error_code code;
    if (!written || !file.Close()) {
        std::filesystem::remove(temporary, code);
        return io.Error(target, file.Failure());
    }
    std::filesystem::rename(temporary, target, code);
    if (code) {
        std::filesystem::remove(temporary, code);
        return io.Error(target, code.message());
    }
    return StatusOk;
}

int RunMap(const Options& options, Io& io) {
    const std::string& path = options.operands[0];
    OpenedImage image;
    if (int status = ReadImage(path, options, io, image); status >= 0) return status;
    BankMap map = MakeBankMap(image.header, image.layout);
    if (options.svg) {
        std::string title = std::filesystem::path(path).filename().string();
        return io.Finish(WriteSvg(map, title, *options.svg, io));
    }
    io.Line(path + ":");
    WriteTextMap(map, [&](const std::string& line) { io.Line(line); });
    return io.Finish(StatusOk);
}

int RunExtract(const Options& options, Io& io) {
    const std::string& path = options.operands[0];
    const std::string& directory = options.operands[1];
    OpenedImage image;
    if (int status = ReadImage(path, options, io, image); status >= 0) return status;
    std::vector<ExtractItem> items = PlanExtraction(image.header, image.layout);

    std::error_code code;
    std::filesystem::create_directories(directory, code);
    if (!std::filesystem::is_directory(directory, code)) return io.Error(directory, "cannot be made a directory");
    // Every name is tried before anything is written, so a refusal leaves the directory as it was.
    if (!options.force) {
        bool clash = false;
        std::vector<std::string> names = {std::string(ListName)};
        for (const ExtractItem& item : items) names.push_back(item.fileName);
        for (const std::string& name : names) {
            std::string target = directory + "/" + name;
            if (std::filesystem::exists(std::filesystem::symlink_status(target, code))) {
                io.Error(target, "exists (--force replaces it)");
                clash = true;
            }
        }
        if (clash) return io.Finish(StatusFailed);
    }

    int status = StatusOk;
    for (const ExtractItem& item : items) {
        const DirectoryEntry& entry = image.header.entries[item.position];
        std::string target = directory + "/" + item.fileName;
        NewFile file;
        std::string failure;
        if (!file.Create(target, options.force)) return io.Finish(io.Error(target, file.Failure()));
        if (!CopyOut(*image.source, item.offset, item.length, file, failure)) return io.Finish(io.Error(path, failure));
        if (!file.Close()) return io.Finish(io.Error(target, file.Failure()));
        io.Line(Right(std::to_string(entry.index), 5) + "  " + Left(item.fileName, 14) + " " +
                Right(std::to_string(item.length), 10) + " bytes");
        for (const std::string& note : item.notes) io.Line("       not rebuilt as stored: " + note);
        if (!item.lengthFits) status = StatusProblems;
    }
    std::string list = ExtractList(items);
    std::string listPath = directory + "/" + std::string(ListName);
    NewFile listFile;
    if (!listFile.Create(listPath, options.force) ||
        !listFile.Write({reinterpret_cast<const std::uint8_t*>(list.data()), list.size()}) || !listFile.Close()) {
        return io.Finish(io.Error(listPath, listFile.Failure()));
    }

    // The rebuild gives this image back only when it is exactly what vlxbuild makes.
    std::vector<Finding> findings = CheckImage(*image.source, image.whole);
    std::size_t problems = 0;
    for (const Finding& finding : findings) problems += finding.severity == Severity::Problem;
    std::size_t unrebuilt = 0;
    for (const ExtractItem& item : items) unrebuilt += !item.rebuilds;
    std::string summary = Counted(static_cast<std::int64_t>(items.size()), "file", "files") + " and " +
                          std::string(ListName) + " written to " + directory;
    if (problems == 0 && unrebuilt == 0 && image.whole) {
        io.Line(summary + "; vlxbuild " + std::string(ListName) + " there builds the image byte for byte");
    } else {
        std::string why = unrebuilt > 0 ? Counted(static_cast<std::int64_t>(unrebuilt), "entry", "entries") + " not as stored"
                          : problems > 0 ? "the image does not follow the format (vlxinfo check tells why)"
                                         : "the image lies inside a larger file";
        io.Line(summary + "; a rebuild differs from the image: " + why);
    }
    return io.Finish(status);
}

void PrintFindings(const std::string& path, const std::vector<Finding>& findings, Io& io, std::size_t& problems,
                   std::size_t& warnings) {
    for (const Finding& finding : findings) {
        bool warning = finding.severity == Severity::Warning;
        io.Line(path + ": " + (warning ? "warning: " : "") + finding.text);
        (warning ? warnings : problems) += 1;
    }
}

int RunCheck(const Options& options, Io& io) {
    const std::string& path = options.operands[0];
    OpenedImage image;
    if (int status = OpenImage(path, options, io, image); status >= 0) return status;
    std::vector<ListedFile> listed;
    if (options.operands.size() == 2) {
        std::string reason;
        if (!ReadListedFiles(options.operands[1], listed, reason)) return io.Error(options.operands[1], reason);
    }
    std::size_t problems = 0;
    std::size_t warnings = 0;
    PrintFindings(path, CheckImage(*image.source, image.whole), io, problems, warnings);
    if (options.operands.size() == 2) {
        const std::string& list = options.operands[1];
        HeaderStatus status = ReadImageHeader(*image.source, image.header);
        if (status != HeaderStatus::Ok || image.header.magicKind == MagicKind::Other) {
            io.Line(path + ": not compared with " + list + ": the directory cannot be read");
            ++problems;
        } else {
            image.layout = InferLayout(image.header, image.whole);
            std::size_t before = problems;
            PrintFindings(path, CompareWithList(*image.source, image.header, image.layout, listed), io, problems, warnings);
            if (problems == before) {
                io.Line(path + ": " + (problems == 0 ? "is what vlxbuild builds from " + list
                                                     : "holds what vlxbuild builds from " + list + ", apart from the problems above"));
            }
        }
    }
    if (problems == 0) {
        io.Line(path + ": ok" + (warnings > 0 ? ", " + Counted(static_cast<std::int64_t>(warnings), "warning", "warnings") : ""));
    } else {
        io.Line(path + ": " + Counted(static_cast<std::int64_t>(problems), "problem", "problems") +
                (warnings > 0 ? ", " + Counted(static_cast<std::int64_t>(warnings), "warning", "warnings") : ""));
    }
    return io.Finish(problems == 0 ? StatusOk : StatusProblems);
}

int RunDeps(const Options& options, Io& io) {
    const std::string& list = options.operands[0];
    std::vector<ListedFile> listed;
    std::string reason;
    if (!ReadListedFiles(list, listed, reason)) return io.Error(list, reason);
    for (const ListedFile& file : listed) {
        if (!file.found) io.Error(file.line, "listed in " + list + " but not found; left out of the rule", 0);
    }
    io.Text(MakeRule(options.operands[1], list, listed));
    return io.Finish(StatusOk);
}

std::string LevelName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "%08d.lev", index);
    return name;
}

int RunLevels(const Options& options, Io& io) {
    const std::string& path = options.operands[0];
    FileSource file;
    if (!file.Open(path)) return io.Error(path, file.Failure());
    std::optional<std::string> directory;
    if (options.operands.size() == 2) {
        directory = options.operands[1];
        std::error_code code;
        std::filesystem::create_directories(*directory, code);
        if (!std::filesystem::is_directory(*directory, code)) return io.Error(*directory, "cannot be made a directory");
        // As for extract, every name is tried before anything is written.
        if (!options.force) {
            bool clash = false;
            ReadJoined(file, [&](const LevelEntry& level) {
                std::string target = *directory + "/" + LevelName(level.index);
                if (std::filesystem::exists(std::filesystem::symlink_status(target, code))) {
                    io.Error(target, "exists (--force replaces it)");
                    clash = true;
                }
            });
            if (clash) return io.Finish(StatusFailed);
        }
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

}  // namespace

int RunVlxInfo(const std::vector<std::string>& words, std::FILE* out, std::FILE* err) {
    Io io(out, err);
    Options options;
    if (int status = ParseWords(words, options, io); status >= 0) return status;
    if (options.command == "list") return RunList(options, io);
    if (options.command == "map") return RunMap(options, io);
    if (options.command == "extract") return RunExtract(options, io);
    if (options.command == "check") return RunCheck(options, io);
    if (options.command == "deps") return RunDeps(options, io);
    return RunLevels(options, io);
}

}  // namespace vlxinfo

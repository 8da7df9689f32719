// The image commands list, map and check, and the reading of an image that every image command starts with.
#include <filesystem>
#include <memory>

#include "bank_map.h"
#include "byte_source.h"
#include "command_io.h"
#include "hex_text.h"
#include "image_check.h"
#include "image_reader.h"
#include "image_layout.h"
#include "json_text.h"
#include "layout_inference.h"
#include "list_compare.h"
#include "list_file.h"
#include "opened_image.h"
#include "own_files.h"
#include "stored_names.h"
#include "utf8_path.h"

namespace vlxinfo {
using namespace support;
// Opens an image, reads its header and layout into one OpenedImage, and runs list, map and check
// on it. The opening steps share a convention: -1 means go on, while 0 or more is the exit status
// the command must return at once. OpenImage has to come first, since it chooses the source that
// later steps read: the file or a window into it. list and map then need a whole directory and a
// layout; check stops after the header's first test, so that damage becomes findings instead of an
// error.
int OpenImage(const std::string& path, const Options& options, Io& io, OpenedImage& image) {
    if (!image.file.Open(path)) return io.Error(path, image.file.Failure());
    image.source = &image.file;
    if (options.offset) {
        // An offset equal to the file's size passes this test; no bytes follow it, and the
        // header's reading deals with that.
        if (*options.offset > image.file.Size()) {
            return io.Error(path, "offset " + std::to_string(*options.offset) + " lies past the end of the file (" +
                                      std::to_string(image.file.Size()) + " bytes)");
        }
        // The window reads through image.file, and source points to one or the other, so the
        // OpenedImage must stay in place for as long as source is used.
        image.window = std::make_unique<SourceWindow>(image.file, *options.offset);
        image.source = image.window.get();
        // With --offset, even 0, other data may follow the image, so the end of the source is no
        // longer taken as the image's end by InferLayout and CheckImage.
        image.whole = false;
    }
    return -1;
}

namespace {

// Reads the header; gives the failure status when the input cannot be read or is no image at all
// (a file too short for a magic may still be an image that a build left cut off), else -1.
int ReadHeader(const std::string& path, Io& io, OpenedImage& image, HeaderStatus& status) {
    status = ReadImageHeader(*image.source, image.header);
    if (status == HeaderStatus::ReadFailed) return io.Error(path, image.source->Failure());
    // A short input passes whatever its magic. ReadOpenedImage then refuses it by its status,
    // while RunCheck hands it to CheckImage.
    if (image.header.magicKind == MagicKind::Other && status != HeaderStatus::TooShort) {
        return io.Error(path, "not a VLX image (magic " + MagicText(image.header.magic) + ")");
    }
    return -1;
}

}  // namespace

// Reads header and layout for list, map and extract, which need a readable image.
int ReadImage(const std::string& path, const Options& options, Io& io, OpenedImage& image) {
    if (int status = OpenImage(path, options, io, image); status >= 0) return status;
    return ReadOpenedImage(path, io, image);
}

// Needs image.source and image.whole as OpenImage sets them. A status other than Ok ends here,
// because the layout is worked out from the directory entries.
int ReadOpenedImage(const std::string& path, Io& io, OpenedImage& image) {
    HeaderStatus status = HeaderStatus::Ok;
    if (int failed = ReadHeader(path, io, image, status); failed >= 0) return failed;
    if (status != HeaderStatus::Ok) return io.Error(path, HeaderStatusText(status, image.header));
    // Only a warning: the status that io.Error returns is dropped and reading goes on.
    if (image.header.magicKind == MagicKind::Zero) {
        io.Error(path, "warning: the magic is four zero bytes: cut off by an interrupted build");
    }
    // The lengths stand in the order of header.entries; the listings below pair the two by the
    // same index.
    image.layout = InferLayout(image.header, image.whole);
    return -1;
}

namespace {

// Writes the SVG over its target (see ReplacedFile: a file is replaced only once the map is whole).
int WriteSvg(const BankMap& map, const std::string& title, const std::string& target, Io& io) {
    ReplacedFile file("vlxinfo");
    if (!file.Open(target)) return io.Error(target, file.Failure());
    bool written = true;
    // WriteSvgMap cannot be stopped from the callback, so after a first failed write the remaining
    // lines are passed over without touching the file.
    WriteSvgMap(map, title, [&](const std::string& line) { written = written && file.Write(line + "\n"); });
    // Commit is reached only when the lines were all written; otherwise the target is not
    // replaced.
    if (!written || !file.Commit()) return io.Error(target, file.Failure());
    return StatusOk;
}

// "    0:08C0h"; "-" for an offset below 0, which lies before the image and in no bank.
std::string BankPlace(std::int64_t offset) {
    // Eleven characters, as wide as the five of the bank, the colon, four digits and "h", so the
    // column stays aligned. Offset 2240 in bank 0 gives "    0:08C0h".
    if (offset < 0) return Right("-", 11);
    return Right(std::to_string(offset / vlxformat::BankSize), 5) + ":" +
           vlxformat::HexWord(static_cast<std::uint16_t>(offset % vlxformat::BankSize)) + "h";
}

// Adds to the caller's counters without resetting them, so RunCheck can total two rounds of
// findings. A finding that sums up the rest of its kind adds its whole count, not one.
void PrintFindings(const std::string& path, const std::vector<Finding>& findings, Io& io, std::size_t& problems,
                   std::size_t& warnings) {
    for (const Finding& finding : findings) {
        bool warning = finding.severity == Severity::Warning;
        io.Line(path + ": " + (warning ? "warning: " : "") + finding.text);
        (warning ? warnings : problems) += finding.count;
    }
}

void JsonFile(const DirectoryEntry& entry, const EntryLength& length, JsonWriter& json) {
    json.BeginObject().Key("index").Number(entry.index).Key("name").String(vlxformat::TrimmedName(entry.name));
    json.Key("offset").Number(entry.offset).Key("bank");
    // An offset below 0 lies before the image, in no bank.
    entry.offset < 0 ? json.Null() : json.Number(entry.offset / vlxformat::BankSize);
    json.Key("bankOffset");
    entry.offset < 0 ? json.Null() : json.Number(entry.offset % vlxformat::BankSize);
    json.Key("storedSize").Number(entry.storedSize);
    json.Key("length");
    // Null when no length fits the layout rule, where the table shows "?". A length with
    // lengthAmbiguous true is the shortest of several that fit.
    length.length ? json.Number(*length.length) : json.Null();
    json.Key("lengthAmbiguous").Bool(length.ambiguous).EndObject();
}

void ListJson(const std::string& path, const Options& options, const OpenedImage& image, Io& io) {
    const ImageHeader& header = image.header;
    JsonWriter json;
    json.BeginObject().Key("image").String(path).Key("offset").Number(options.offset.value_or(0));
    json.Key("entries").Number(header.count).Key("headerBytes").Number(header.headerBytes);
    json.Key("imageBytes").Number(image.layout.imageBytes).Key("banks").Number(vlxformat::BanksOf(image.layout.imageBytes));
    json.Key("files").BeginArray();
    for (std::size_t i = 0; i < header.entries.size(); ++i) {
        JsonFile(header.entries[i], image.layout.lengths[i], json);
        SendJsonPiece(json, io);
    }
    json.EndArray().EndObject();
    io.Line(json.Text());
}

void ListTable(const std::string& path, const OpenedImage& image, Io& io) {
    const ImageHeader& header = image.header;
    const ImageLayout& layout = image.layout;
    io.Line(path + ": " + Counted(header.count, "entry", "entries") + ", header " +
            std::to_string(header.headerBytes) + " bytes, image " + std::to_string(layout.imageBytes) + " bytes, " +
            Counted(vlxformat::BanksOf(layout.imageBytes), "bank", "banks"));
    io.Line("index  name          offset      bank:offset   size      length");
    // Both flags are gathered over the rows, so a footnote is printed only when some row carries
    // its mark.
    bool marked = false;
    bool unfitted = false;
    for (std::size_t i = 0; i < header.entries.size(); ++i) {
        const DirectoryEntry entry = header.entries[i];
        const EntryLength length = layout.lengths[i];
        // A length of 2048 is shown as "2048" when it is the only one that fits, as "2048*" when
        // longer ones fit too, and as "?" when none does.
        std::string lengthText = length.length ? std::to_string(*length.length) + (length.ambiguous ? "*" : "") : "?";
        marked = marked || length.ambiguous;
        unfitted = unfitted || !length.length;
        io.Line(Right(std::to_string(entry.index), 5) + "  " + Left(ShownName(vlxformat::TrimmedName(entry.name)), 12) + "  " +
                OffsetText(entry.offset) + "  " + BankPlace(entry.offset) + "  " + Right(std::to_string(entry.storedSize), 5) + "  " +
                Right(lengthText, 10));
    }
    if (marked) io.Line("* the shortest of the lengths that fit: the image lies inside a larger file");
    if (unfitted) io.Line("? no length fits the layout rule (vlxinfo check tells why)");
}

}  // namespace

int RunList(const Options& options, Io& io) {
    const std::string& path = options.operands[0];
    OpenedImage image;
    if (int status = ReadImage(path, options, io, image); status >= 0) return status;
    if (options.json) {
        ListJson(path, options, image, io);
    } else {
        ListTable(path, image, io);
    }
    return io.Finish(StatusOk);
}

int RunMap(const Options& options, Io& io) {
    const std::string& path = options.operands[0];
    OpenedImage image;
    if (int status = ReadImage(path, options, io, image); status >= 0) return status;
    BankMap map = MakeBankMap(image.header, image.layout);
    if (options.svg) {
        // This has to pass before WriteSvg opens the target, since the finished map replaces the
        // file there; the open image's identity is handed in for the comparison.
        if (!NamesAreFree({*options.svg}, image.file.Identity(), true, io)) return io.Finish(StatusFailed);
        // The title is the file name alone, without its directories, so the map does not depend on
        // where the image lies.
        std::string title = Utf8Name(Utf8Path(path).filename());
        return io.Finish(WriteSvg(map, title, *options.svg, io));
    }
    io.Line(path + ":");
    WriteTextMap(map, [&](const std::string& line) { io.Line(line); });
    return io.Finish(StatusOk);
}

namespace {

// Compares the image with the files of the build list, once the check has read the image.
void CompareListed(const std::string& path, const std::string& list, const std::vector<ListedFile>& listed,
                   OpenedImage& image, Io& io, std::size_t& problems, std::size_t& warnings) {
    // RunCheck emptied the header before CheckImage ran, so the directory is read afresh here, and
    // the layout after it.
    HeaderStatus status = ReadImageHeader(*image.source, image.header);
    if (status != HeaderStatus::Ok || image.header.magicKind == MagicKind::Other) {
        io.Line(path + ": not compared with " + list + ": the directory cannot be read");
        // Counted as a problem, so a check that could not compare does not end in "ok".
        ++problems;
        return;
    }
    image.layout = InferLayout(image.header, image.whole);
    // Comparing the count before and after separates the list's problems from those CheckImage
    // found. With 2 before and still 2 after, the image holds what the list builds apart from
    // those 2; with 0 both times it is exactly that. Warnings do not prevent either line.
    std::size_t before = problems;
    PrintFindings(path, CompareWithList(*image.source, image.header, image.layout, listed), io, problems, warnings);
    if (problems == before) {
        io.Line(path + ": " + (problems == 0 ? "is what vlxbuild builds from " + list
                                             : "holds what vlxbuild builds from " + list + ", apart from the problems above"));
    }
}

// "ok", or the count of problems; then the count of warnings, if any.
std::string CheckVerdict(const std::string& path, std::size_t problems, std::size_t warnings) {
    // No problems and two warnings give "ok, 2 warnings"; warnings change neither the "ok" nor the
    // exit status.
    std::string warned = warnings > 0 ? ", " + Counted(static_cast<std::int64_t>(warnings), "warning", "warnings") : "";
    if (problems == 0) return path + ": ok" + warned;
    return path + ": " + Counted(static_cast<std::int64_t>(problems), "problem", "problems") + warned;
}

}  // namespace

int RunCheck(const Options& options, Io& io) {
    const std::string& path = options.operands[0];
    OpenedImage image;
    // ReadImage is not used here, as it would refuse an image with a negative count or a cut
    // directory, which check is meant to report as findings.
    if (int status = OpenImage(path, options, io, image); status >= 0) return status;
    HeaderStatus header = HeaderStatus::Ok;
    if (int failed = ReadHeader(path, io, image, header); failed >= 0) return failed;
    image.header = ImageHeader{};  // the check reads its own; two directories at once would double the memory
    std::vector<ListedFile> listed;
    // The list is read before the check, so an unreadable list ends the command before any finding
    // is printed.
    if (options.operands.size() == 2) {
        std::string reason;
        std::string listPath;
        if (!ReadListedFiles(options.directory.value_or(""), options.operands[1], listPath, listed, reason)) {
            // When listPath was left empty, the message names the operand as given.
            return io.Error(listPath.empty() ? options.operands[1] : listPath, reason);
        }
    }
    std::size_t problems = 0;
    std::size_t warnings = 0;
    PrintFindings(path, CheckImage(*image.source, image.whole), io, problems, warnings);
    if (options.operands.size() == 2) CompareListed(path, options.operands[1], listed, image, io, problems, warnings);
    io.Line(CheckVerdict(path, problems, warnings));
    return io.Finish(problems == 0 ? StatusOk : StatusProblems);
}

}  // namespace vlxinfo

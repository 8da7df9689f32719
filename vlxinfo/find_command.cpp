// The find command, and what the other commands take from its scan: --offset auto, and where the
// images lie in a file that is none.
#include "byte_source.h"
#include "command_io.h"
#include "image_find.h"
#include "image_reader.h"
#include "json_text.h"

namespace vlxinfo {

// One scan by FindFiles feeds two kinds of caller here. FindOffsets sorts the finds by kind into a
// count and the first few offsets; WhereTheyLie turns such a result into a hint at the end of a
// message, and AutoOffset into the one offset to read at, or an error. When neither kind is asked
// for by name, joined files are given only if no image was found. RunFind keeps no offsets: it
// prints each find as the scan reports it and then the totals.
FoundOffsets FindOffsets(ByteSource& source, Sought sought) {
    FoundOffsets images;
    FoundOffsets joined;
    images.failed = !FindFiles(source, [&](const FoundFile& file) {
        FoundOffsets& kind = file.kind == FoundKind::Image ? images : joined;
        // The count goes on after ShownOffsets offsets are kept, so memory stays bounded and
        // OffsetList can still tell how many were left out.
        if (++kind.count <= static_cast<std::int64_t>(ShownOffsets)) kind.first.push_back(file.offset);
    });
    // Both kinds come from the same scan, so a failed read makes either result incomplete.
    joined.failed = images.failed;
    if (sought == Sought::Images) return images;
    if (sought == Sought::Joined) return joined;
    return images.count > 0 ? images : joined;
}

namespace {

// With 12 found and 10 offsets kept, the list ends in " and 2 more".
std::string OffsetList(const FoundOffsets& found) {
    std::string text;
    for (std::int64_t offset : found.first) text += (text.empty() ? "" : ", ") + std::to_string(offset);
    if (found.count > static_cast<std::int64_t>(found.first.size())) {
        text += " and " + std::to_string(found.count - static_cast<std::int64_t>(found.first.size())) + " more";
    }
    return text;
}

}  // namespace

// The text begins with "; " because it continues a message, and it is empty when nothing was
// found, so a caller can append it without a test.
std::string WhereTheyLie(const FoundOffsets& found, std::string_view one, std::string_view many) {
    if (found.count == 0) return {};
    if (found.count == 1) {
        std::string offset = std::to_string(found.first[0]);
        return "; the file holds " + std::string(one) + " at offset " + offset + " (--offset " + offset + " reads it)";
    }
    return "; the file holds " + std::to_string(found.count) + " " + std::string(many) + ", at offsets " + OffsetList(found) +
           " (vlxinfo find lists them)";
}

// Gives an offset only when exactly one find matches. In the other cases the error is reported
// here and its code put into status; on success status is left as it was, so the caller must look
// at the returned value first.
std::optional<std::int64_t> AutoOffset(ByteSource& source, Sought sought, const std::string& path, Io& io, int& status) {
    FoundOffsets found = FindOffsets(source, sought);
    std::string what = sought == Sought::Joined ? "joined level file" : sought == Sought::Images ? "image" : "image or joined level file";
    if (found.failed) {
        status = io.Error(path, source.Failure());
    } else if (found.count == 0) {
        status = io.Error(path, "--offset auto: find sees no " + what + " in it");
    } else if (found.count > 1) {
        status = io.Error(path, "--offset auto: find sees " + std::to_string(found.count) + " of them, at offsets " +
                                    OffsetList(found) + "; --offset N takes one");
    } else {
        return found.first[0];
    }
    return std::nullopt;
}

int RunFind(const Options& options, Io& io) {
    const std::string& path = options.operands[0];
    FileSource file;
    if (!file.Open(path)) return io.Error(path, file.Failure());
    JsonWriter json;
    std::int64_t images = 0;
    std::int64_t joined = 0;
    if (options.json) {
        json.BeginObject().Key("file").String(path).Key("bytes").Number(file.Size()).Key("found").BeginArray();
    } else {
        io.Line("    offset  hex         kind     entries      length");
    }
    // Rows go out during the scan, so those printed before a failed read stay printed; the totals
    // line follows only a scan that ran to its end.
    bool read = FindFiles(file, [&](const FoundFile& found) {
        ++(found.kind == FoundKind::Image ? images : joined);
        if (options.json) {
            json.BeginObject().Key("offset").Number(found.offset).Key("kind").String(FoundKindText(found.kind));
            json.Key("entries").Number(found.entries).Key("length").Number(found.length).EndObject();
            SendJsonPiece(json, io);
            return;
        }
        io.Line(Right(std::to_string(found.offset), 10) + "  " + OffsetText(found.offset) + "   " +
                Left(FoundKindText(found.kind), 6) + "  " + Right(std::to_string(found.entries), 8) + "  " +
                Right(std::to_string(found.length), 10));
    });
    if (!read) return io.Finish(io.Error(path, file.Failure()));
    if (options.json) {
        json.EndArray().Key("images").Number(images).Key("joined").Number(joined).EndObject();
        io.Line(json.Text());
    } else {
        io.Line(path + ": " + Counted(images, "image", "images") + ", " +
                Counted(joined, "joined level file", "joined level files") + " in " + std::to_string(file.Size()) + " bytes");
    }
    // As grep: 1 when nothing was found.
    return io.Finish(images + joined > 0 ? StatusOk : StatusProblems);
}

}  // namespace vlxinfo

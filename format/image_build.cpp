// Building an image in memory, by the plan vlxbuild writes by: the same header, the same offsets,
// zeros everywhere else, padded to a whole bank.
#include <algorithm>
#include <string>

#include "image_layout.h"
#include "image_plan.h"
#include "line_rule.h"
#include "name_order.h"
#include "vlxcore.h"

namespace vlxcore {

namespace {

using vlxformat::PlannedFile;

// A line that vlxbuild reads as the path of a file, one that it passes over or that a list cannot hold.
std::optional<std::string> NotAFileLine(std::string_view line) {
    if (vlxformat::IsSkippedListLine(line)) return "is empty or starts with \"/\": vlxbuild skips it";
    if (line.size() > vlxformat::ShortTextLimit) return "is longer than 255 characters: vlxbuild names no file by it";
    if (line.find_first_of(std::string_view("\r\n\x1A", 3)) != std::string_view::npos) {
        return "holds a line end or Ctrl-Z: a build list cannot hold it";
    }
    return std::nullopt;
}

std::string Quoted(std::string_view line) { return "\"" + std::string(line) + "\""; }

Result<Bytes> Build(std::span<const ListedFile> files) {
    std::vector<PlannedFile> plan(files.size());
    vlxformat::LayoutCursor cursor(static_cast<std::int32_t>(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        plan[i].listedPath = files[i].line;
        plan[i].packedName = vlxformat::MakePackedName(files[i].line);
        if (!vlxformat::PlanFile(cursor, plan[i], static_cast<std::int64_t>(files[i].bytes.size()))) {
            return MakeError(ErrorCode::TooLarge, Quoted(files[i].line) + " does not fit in an image below 2 GiB");
        }
    }
    // The copies go by the list's order; the directory by the names'.
    std::int64_t dataEnd = vlxformat::HeaderSize(static_cast<std::int64_t>(plan.size()));
    for (const PlannedFile& file : plan) dataEnd = std::max(dataEnd, file.dataOffset + file.fullSize);
    Bytes image(static_cast<std::size_t>(vlxformat::PaddedLength(dataEnd)));
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::ranges::copy(files[i].bytes, image.begin() + plan[i].dataOffset);
    }
    vlxformat::SortByName(plan);
    std::ranges::copy(vlxformat::HeaderBytes(plan), image.begin());
    std::ranges::copy(vlxformat::ImageMagic, image.begin());
    return image;
}

}  // namespace

Result<Bytes> BuildImage(std::span<const ListedFile> files) {
    for (const ListedFile& file : files) {
        if (std::optional<std::string> why = NotAFileLine(file.line)) {
            return MakeError(ErrorCode::Argument, "the list line " + Quoted(file.line) + " " + *why);
        }
    }
    return Build(files);
}

Result<BuiltImage> BuildImageFromList(ByteView listText, const ListResolver& resolve) {
    BuiltImage built;
    std::vector<Bytes> contents;
    std::vector<std::string> lines;
    vlxformat::SpanSource source({reinterpret_cast<const char*>(listText.data()), listText.size()});
    std::string line;
    while (!vlxformat::AtTextEnd(source)) {
        bool cut = vlxformat::ReadLineFrom(source, line);
        if (vlxformat::IsSkippedListLine(line)) continue;
        // A line cut at 255 characters would name another file by its start.
        if (cut) {
            built.notFound.push_back(line);
            continue;
        }
        Result<std::optional<Bytes>> found = resolve(line);
        if (!found) return found.error();
        if (!found->has_value()) {
            built.notFound.push_back(line);
            continue;
        }
        lines.push_back(line);
        contents.push_back(std::move(**found));
    }
    std::vector<ListedFile> files;
    files.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) files.push_back({lines[i], contents[i]});
    Result<Bytes> image = Build(files);
    if (!image) return image.error();
    built.bytes = std::move(*image);
    return built;
}

}  // namespace vlxcore

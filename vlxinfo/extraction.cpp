// PlanExtraction, the build list text and writing new files.
#include "extraction.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "image_check.h"
#include "stored_names.h"

namespace vlxinfo {

namespace {

constexpr std::size_t CopyChunk = 65536;

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}

}  // namespace

std::vector<ExtractItem> PlanExtraction(const ImageHeader& header, const ImageLayout& layout) {
    std::vector<ExtractItem> items;
    std::set<std::string> taken = {Folded(ListName)};
    for (std::size_t position : layout.offsetOrder) {
        const DirectoryEntry& entry = header.entries[position];
        if (entry.offset < 0 || entry.offset > header.available) continue;
        ExtractItem& item = items.emplace_back();
        item.position = position;
        item.offset = entry.offset;
        std::string stored = TrimmedName(entry.name);
        SafeName safe = SafeFileName(stored);
        item.fileName = safe.fileName;
        if (safe.replaced) item.notes.push_back("its name " + ShownName(stored) + " is written as " + safe.fileName);
        if (!taken.insert(Folded(item.fileName)).second) {
            std::string base = item.fileName;
            for (int n = 2; !taken.insert(Folded(item.fileName = base + "~" + std::to_string(n))).second; ++n) {
            }
            item.notes.push_back("another entry has the name " + base + ", so it is written as " + item.fileName);
        }
        if (!RebuildsAs(item.fileName, entry.name) && !safe.replaced && item.notes.empty()) {
            item.notes.push_back("a build list line " + ShownName(item.fileName) + " stores another name");
        }
        const EntryLength& length = layout.lengths[position];
        item.length = length.length.value_or(entry.storedSize);
        item.length = std::min(item.length, header.available - entry.offset);
        item.lengthFits = length.length && !length.ambiguous && item.length == *length.length;
        if (!length.length) {
            item.notes.push_back("no length fits the layout rule: " + std::to_string(item.length) + " bytes written");
        } else if (length.ambiguous) {
            item.notes.push_back("more than one length fits: the shortest, " + std::to_string(item.length) +
                                 " bytes, written");
        } else if (item.length != *length.length) {
            item.notes.push_back("the image ends after " + std::to_string(item.length) + " of its bytes");
        }
        item.rebuilds = item.notes.empty();
    }
    return items;
}

std::string ExtractList(const std::vector<ExtractItem>& items) {
    std::string list;
    for (const ExtractItem& item : items) list += item.fileName + "\n";
    return list;
}

NewFile::~NewFile() {
    if (file_ != nullptr) std::fclose(file_);
}

bool NewFile::Create(const std::string& path, bool replace) {
    namespace fs = std::filesystem;
    std::error_code code;
    fs::file_status status = fs::symlink_status(path, code);
    if (replace && fs::exists(status) && !fs::is_directory(status)) fs::remove(path, code);
    errno = 0;
    // "x": the name must be new, so neither an existing file nor a link in its place is opened.
    file_ = std::fopen(path.c_str(), "wbx");
    if (file_ == nullptr) {
        failure_ = errno == EEXIST ? "exists (--force replaces it)" : std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

bool NewFile::Write(std::span<const std::uint8_t> bytes) {
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failure_ = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

bool NewFile::Close() {
    errno = 0;
    bool flushed = std::fflush(file_) == 0;
    int error = errno;
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) failure_ = std::strerror(error != 0 ? error : errno != 0 ? errno : EIO);
    return flushed && closed;
}

bool CopyOut(ByteSource& source, std::int64_t offset, std::int64_t length, NewFile& file, std::string& failure) {
    std::vector<std::uint8_t> chunk(CopyChunk);
    for (std::int64_t at = 0; at < length;) {
        auto count = static_cast<std::size_t>(std::min<std::int64_t>(CopyChunk, length - at));
        std::span<std::uint8_t> bytes(chunk.data(), count);
        if (!source.Read(offset + at, bytes)) {
            failure = source.Failure();
            return false;
        }
        if (!file.Write(bytes)) {
            failure = file.Failure();
            return false;
        }
        at += static_cast<std::int64_t>(count);
    }
    return true;
}

}  // namespace vlxinfo

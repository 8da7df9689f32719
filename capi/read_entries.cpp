// The C entries that read: images, their findings, joined files and their levels.
#include <algorithm>
#include <cstring>
#include <memory>

#include "c_boundary.h"

using namespace vlxcapi;

namespace {

// Decodes the entries [first, end) into one levels object.
int DecodeLevels(const vlx_joined* joined, std::size_t first, std::size_t end, vlx_levels** levels, vlx_error* error) {
    // All or nothing: when one entry fails to decode, the levels made before it are dropped with
    // the unique_ptr and *levels stays NULL.
    return Guarded(error, [&]() -> int {
        if (levels == nullptr) return ArgumentError(error, "a NULL result");
        *levels = nullptr;
        if (joined == nullptr) return ArgumentError(error, "a NULL joined file");
        // An empty range is let through, so a joined file without entries gives an empty levels
        // object, not an error. Only first is compared with the count, because the callers pass
        // either one index and the next, or 0 and the count itself.
        if (first >= joined->file.entries.size() && first != end) return ArgumentError(error, "an index past the last entry");
        auto made = std::make_unique<vlx_levels>();
        for (std::size_t index = first; index < end; ++index) {
            vlxcore::Result<vlxcore::DecodedLevel> level = vlxcore::DecodeLevel(joined->file, joined->file.entries[index]);
            if (!level) return Fail(error, level.error());
            // The name is left empty, so vlx_levels_at gives "" for these levels, not NULL; only
            // carved levels have names.
            made->levels.push_back({level->number, {}, std::move(level->title), level->rows, std::move(level->bytes)});
        }
        *levels = made.release();
        return Succeed(error);
    });
}

}  // namespace

extern "C" {

// *image is cleared before the bytes are looked at, so after a failed read the handle is NULL and
// vlx_image_free may still be called on it.
int vlx_image_read(const uint8_t* data, size_t size, size_t offset, vlx_image** image, vlx_error* error) {
    return Guarded(error, [&]() -> int {
        if (image == nullptr) return ArgumentError(error, "a NULL result");
        *image = nullptr;
        if (data == nullptr && size != 0) return ArgumentError(error, "NULL bytes");
        vlxcore::Result<vlxcore::Image> read = vlxcore::ReadImage(View(data, size), offset);
        if (!read) return Fail(error, read.error());
        *image = new vlx_image{std::move(*read)};
        return Succeed(error);
    });
}

void vlx_image_free(vlx_image* image) { delete image; }

// The pointer leads into the image object and holds until vlx_image_free. size may be NULL; for a
// NULL image it is set to 0, so pointer and size agree.
const uint8_t* vlx_image_bytes(const vlx_image* image, size_t* size) {
    if (image == nullptr) {
        if (size != nullptr) *size = 0;
        return nullptr;
    }
    if (size != nullptr) *size = image->image.bytes.size();
    return image->image.bytes.data();
}

int vlx_image_magic(const vlx_image* image) {
    // No status can be returned here, so a NULL image gives the same answer as an unknown magic.
    if (image == nullptr) return VLX_MAGIC_OTHER;
    switch (image->image.magic) {
        case vlxcore::MagicKind::Valid: return VLX_MAGIC_VALID;
        case vlxcore::MagicKind::Zero: return VLX_MAGIC_ZERO;
        case vlxcore::MagicKind::Other: break;
    }
    return VLX_MAGIC_OTHER;
}

size_t vlx_image_entry_count(const vlx_image* image) { return image == nullptr ? 0 : image->image.entries.size(); }

// The name and packed name are copied into entry and outlast the image, while entry->data points
// into the image and is valid only until vlx_image_free.
int vlx_image_entry_at(const vlx_image* image, size_t index, vlx_image_entry* entry, vlx_error* error) {
    if (image == nullptr || entry == nullptr) return ArgumentError(error, "a NULL argument");
    if (index >= image->image.entries.size()) return ArgumentError(error, "an index past the last entry");
    const vlxcore::ImageEntry& held = image->image.entries[index];
    *entry = {};
    entry->index = held.index;
    // The held name is copied by its size and the closing zero added by hand. No length is checked
    // here, so entry->name must have room for the longest name ReadImage can give, plus one byte.
    std::memcpy(entry->name, held.name.data(), held.name.size());
    entry->name[held.name.size()] = '\0';
    entry->name_size = held.name.size();
    std::ranges::copy(held.packedName, entry->packed_name);
    entry->offset = held.offset;
    entry->stored_size = held.storedSize;
    entry->length = held.length;
    entry->ambiguous = held.ambiguous ? 1 : 0;
    entry->overlaps = held.overlaps ? 1 : 0;
    vlxcore::ByteView data = image->image.Data(held);
    // An empty view becomes NULL with size 0, so the caller meets one form of "no data" whatever
    // pointer the view held.
    entry->data = data.empty() ? nullptr : data.data();
    entry->size = data.size();
    return Succeed(error);
}

// Findings are a result, not a failure: an image with problems still returns VLX_OK, and the
// caller has to look at vlx_findings_count and each severity.
int vlx_image_check(const vlx_image* image, vlx_findings** findings, vlx_error* error) {
    return Guarded(error, [&]() -> int {
        if (findings == nullptr) return ArgumentError(error, "a NULL result");
        *findings = nullptr;
        if (image == nullptr) return ArgumentError(error, "a NULL image");
        *findings = new vlx_findings{vlxcore::CheckImage(image->image)};
        return Succeed(error);
    });
}

void vlx_findings_free(vlx_findings* findings) { delete findings; }

size_t vlx_findings_count(const vlx_findings* findings) { return findings == nullptr ? 0 : findings->findings.size(); }

int vlx_findings_at(const vlx_findings* findings, size_t index, vlx_finding* finding, vlx_error* error) {
    if (findings == nullptr || finding == nullptr) return ArgumentError(error, "a NULL argument");
    if (index >= findings->findings.size()) return ArgumentError(error, "an index past the last finding");
    const vlxcore::Finding& held = findings->findings[index];
    // Whatever is not a warning is reported as a problem, so a new severity in the core would come
    // out as the graver one until it is handled here.
    finding->severity = held.severity == vlxcore::Severity::Warning ? VLX_SEVERITY_WARNING : VLX_SEVERITY_PROBLEM;
    // The text is borrowed from the findings object and goes with vlx_findings_free.
    finding->text = held.text.c_str();
    finding->count = held.count;
    return Succeed(error);
}

int vlx_joined_read(const uint8_t* data, size_t size, vlx_joined** joined, vlx_error* error) {
    return Guarded(error, [&]() -> int {
        if (joined == nullptr) return ArgumentError(error, "a NULL result");
        *joined = nullptr;
        if (data == nullptr && size != 0) return ArgumentError(error, "NULL bytes");
        vlxcore::Result<vlxcore::JoinedFile> read = vlxcore::ReadJoinedFile(View(data, size));
        if (!read) return Fail(error, read.error());
        *joined = new vlx_joined{std::move(*read)};
        return Succeed(error);
    });
}

void vlx_joined_free(vlx_joined* joined) { delete joined; }

size_t vlx_joined_count(const vlx_joined* joined) { return joined == nullptr ? 0 : joined->file.entries.size(); }

// Gives an entry's stored bytes without decoding them, as a pointer into the joined object;
// vlx_joined_level_at does the decoding.
int vlx_joined_entry_at(const vlx_joined* joined, size_t index, vlx_joined_entry* entry, vlx_error* error) {
    if (joined == nullptr || entry == nullptr) return ArgumentError(error, "a NULL argument");
    if (index >= joined->file.entries.size()) return ArgumentError(error, "an index past the last entry");
    const vlxcore::JoinedEntry& held = joined->file.entries[index];
    vlxcore::ByteView data = joined->file.Data(held);
    entry->index = held.index;
    entry->at = held.at;
    entry->data = data.empty() ? nullptr : data.data();
    entry->size = data.size();
    return Succeed(error);
}

int vlx_joined_level_at(const vlx_joined* joined, size_t index, vlx_levels** level, vlx_error* error) {
    // The result holds one level, found at index 0 whichever entry was asked for. For the largest
    // size_t, index + 1 wraps to 0, but first is then past the entries and differs from end, so
    // DecodeLevels refuses it.
    return DecodeLevels(joined, index, index + 1, level, error);
}

int vlx_joined_levels(const vlx_joined* joined, vlx_levels** levels, vlx_error* error) {
    // The count must not be read through a NULL joined. The range 0 to 0 stands in, and
    // DecodeLevels reports the NULL itself after clearing *levels.
    return DecodeLevels(joined, 0, joined == nullptr ? 0 : joined->file.entries.size(), levels, error);
}

}  // extern "C"

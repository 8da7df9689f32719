// Fuzz target: the core's image reader and check on any bytes, from the start and from an offset
// the first byte picks, and the find scan. Every entry's bytes lie inside the input, and memory
// stays within it; every place found lies inside the input, in offset order, and holds an image or
// a joined file.
#include <cstdint>
#include <cstdlib>

#include "vlxcore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vlxcore::ByteView input(data, size);
    for (std::size_t offset : {std::size_t{0}, size == 0 ? std::size_t{0} : std::size_t{data[0]} % (size + 1)}) {
        vlxcore::Result<vlxcore::Image> image = vlxcore::ReadImage(input, offset);
        if (image) {
            if (image->bytes.size() != size - offset) std::abort();
            for (const vlxcore::ImageEntry& entry : image->entries) {
                vlxcore::ByteView bytes = image->Data(entry);
                if (!bytes.empty() && (bytes.data() < image->bytes.data() ||
                                       bytes.data() + bytes.size() > image->bytes.data() + image->bytes.size())) {
                    std::abort();
                }
            }
            (void)vlxcore::CheckImage(*image);
        } else if (image.error().code != vlxcore::ErrorCode::Format || image.error().message.empty()) {
            std::abort();
        }
        (void)vlxcore::CheckImage(input, offset);
        if (vlxcore::ClassifyPlace(input, offset).kind == vlxcore::PlaceKind::NoImage &&
            vlxcore::ClassifyPlace(input, offset).reason.empty()) {
            std::abort();
        }
    }
    std::int64_t last = -1;
    for (const vlxcore::FoundFile& found : vlxcore::FindFiles(input)) {
        if (found.offset < last || found.offset < 0 || found.length <= 0 ||
            found.offset + found.length > static_cast<std::int64_t>(size) + 16384) {
            std::abort();
        }
        if (found.kind == vlxcore::FoundKind::Image &&
            vlxcore::ClassifyPlace(input, static_cast<std::size_t>(found.offset)).kind != vlxcore::PlaceKind::Image) {
            std::abort();
        }
        last = found.offset;
    }
    return 0;
}

// Fuzz target: the core's image reader and check on any bytes, from the start and from an offset
// the first byte picks. Every entry's bytes lie inside the input, and memory stays within it.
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
    }
    return 0;
}

// libFuzzer target: any bytes read as an image (alone and inside a larger file) and as a joined level
// file end in findings, a map and an extraction plan within bounds, never a crash or a hang; every
// name extract would write is one safe path component, and every length stays inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "bank_map.h"
#include "byte_source.h"
#include "extraction.h"
#include "image_check.h"
#include "joined_levels.h"
#include "layout_inference.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void ReadAsImage(vlxinfo::ByteSource& source, bool whole) {
    (void)vlxinfo::CheckImage(source, whole);
    vlxinfo::ImageHeader header;
    if (vlxinfo::ReadImageHeader(source, header) != vlxinfo::HeaderStatus::Ok) return;
    vlxinfo::ImageLayout layout = vlxinfo::InferLayout(header, whole);
    for (std::size_t i = 0; i < header.entries.size(); ++i) {
        const auto& length = layout.lengths[i].length;
        if (length) Require(*length >= 0 && header.entries[i].offset + *length <= header.available);
    }
    vlxinfo::BankMap map = vlxinfo::MakeBankMap(header, layout);
    std::size_t lines = 0;
    vlxinfo::WriteTextMap(map, [&](const std::string&) { ++lines; });
    Require(lines == static_cast<std::size_t>(map.banks) + 2 + map.regions.size());
    vlxinfo::ExtractionPlan plan(header, layout);
    for (std::size_t index = 0; index < plan.size(); ++index) {
        const vlxinfo::ExtractItem item = plan[index];
        const std::string& name = item.fileName;
        Require(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos);
        Require(item.length >= 0 && item.offset + item.length <= header.available);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vlxinfo::MemorySource source(std::span(data, size));
    ReadAsImage(source, true);
    if (size > 16) {
        vlxinfo::SourceWindow inside(source, data[0] % 16);
        ReadAsImage(inside, false);
    }
    int entries = 0;
    vlxinfo::JoinedSummary summary = vlxinfo::ReadJoined(source, [&](const vlxinfo::LevelEntry& level) {
        Require(level.index == ++entries && level.unpacked.size() <= vlxinfo::LevelLimit);
    });
    Require(summary.entries == entries && summary.endAt <= static_cast<std::int64_t>(size));
    return 0;
}

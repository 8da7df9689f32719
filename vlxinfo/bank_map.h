// The bank map: every 16 KiB bank of an image as a row of 64 cells of 256 bytes, showing the header,
// the files and the free space, as text bars or as an SVG picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image_reader.h"
#include "layout_inference.h"

namespace vlxinfo {

inline constexpr int CellsPerBank = 64;
inline constexpr std::int64_t CellBytes = 256;
inline constexpr char HeaderMark = '#';
inline constexpr char FreeMark = '.';

// A stretch of the image that holds something: the header or one file.
struct MapRegion {
    char mark = HeaderMark;  // the header's mark or the file's letter
    std::string name;        // the stored name, trimmed; "header" for the header
    std::int64_t start = 0;
    std::int64_t end = 0;  // one past the last byte
};

struct BankPiece {
    std::size_t region = 0;  // into the map's regions
    std::int64_t start = 0;
    std::int64_t end = 0;
};

struct BankRow {
    std::int64_t bank = 0;
    std::string cells;  // CellsPerBank marks: the region with the most bytes in the cell, or FreeMark
    std::int64_t freeBytes = 0;
    std::vector<BankPiece> pieces;  // the regions' parts in this bank, by start
};

struct BankMap {
    std::vector<MapRegion> regions;  // the header first, then the files in offset order
    std::int64_t imageBytes = 0;
    std::int64_t banks = 0;
};

// The regions of the image; a file whose length does not fit takes its stored size. Files get the
// letters A to Z, a to z, 0 to 9 in offset order, and "+" after those.
BankMap MakeBankMap(const ImageHeader& header, const ImageLayout& layout);

// Calls row for every bank in order, one at a time, so a map of a large image is never held whole.
void ForEachBank(const BankMap& map, const std::function<void(const BankRow&)>& row);

// The text map: one line per bank, the total of free bytes, then the legend.
void WriteTextMap(const BankMap& map, const std::function<void(const std::string&)>& line);
// The same map as an SVG document.
void WriteSvgMap(const BankMap& map, const std::string& title, const std::function<void(const std::string&)>& line);

}  // namespace vlxinfo

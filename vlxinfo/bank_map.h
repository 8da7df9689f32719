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

using namespace vlxformat;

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

struct BankMap;

// The regions' parts in a bank, by start, each made when it is asked for: a bank that millions of
// overlapping files reach into costs a word for each, not a piece.
class PieceList {
public:
    class Iterator {
    public:
        Iterator(const PieceList& list, std::size_t position) : list_(&list), position_(position) {}
        BankPiece operator*() const { return (*list_)[position_]; }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return position_ == other.position_; }

    private:
        const PieceList* list_;
        std::size_t position_;
    };

    PieceList(const BankMap& map, const std::vector<std::uint32_t>& regions, std::int64_t bankStart, std::int64_t bankEnd)
        : map_(&map), regions_(&regions), bankStart_(bankStart), bankEnd_(bankEnd) {}
    std::size_t size() const { return regions_->size(); }
    bool empty() const { return regions_->empty(); }
    BankPiece operator[](std::size_t position) const;
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

private:
    const BankMap* map_;
    const std::vector<std::uint32_t>* regions_;  // the regions with bytes in the bank
    std::int64_t bankStart_;
    std::int64_t bankEnd_;
};

struct BankRow {
    std::int64_t bank = 0;
    std::string cells;  // CellsPerBank marks: the region with the most bytes in the cell, or FreeMark
    std::int64_t freeBytes = 0;
    PieceList pieces;  // the regions' parts in this bank, by start
};

// The header first, then the files in offset order (so also by start), each region made when it
// is asked for: a map of millions of files holds no more than the directory does.
class RegionTable {
public:
    class Iterator {
    public:
        Iterator(const RegionTable& table, std::size_t position) : table_(&table), position_(position) {}
        MapRegion operator*() const { return (*table_)[position_]; }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return position_ == other.position_; }

    private:
        const RegionTable* table_;
        std::size_t position_;
    };

    RegionTable(const ImageHeader& header, const ImageLayout& layout) : header_(&header), layout_(&layout) {}
    std::size_t size() const { return layout_->offsetOrder.size() + 1; }
    MapRegion operator[](std::size_t position) const;
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

private:
    const ImageHeader* header_;
    const ImageLayout* layout_;
};

// Refers to the header and layout it was made from, which must outlive it.
struct BankMap {
    RegionTable regions;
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

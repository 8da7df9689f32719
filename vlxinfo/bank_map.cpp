// MakeBankMap, the bank rows, and the text and SVG maps.
#include "bank_map.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "image_layout.h"
#include "stored_names.h"

namespace vlxinfo {

namespace {

constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr char MoreMark = '+';
constexpr std::size_t HeaderRegion = 0;  // the first of the map's regions

std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// Covered bytes of a bank from pieces sorted by start, overlaps counted once.
std::int64_t CoveredBytes(const PieceList& pieces) {
    std::int64_t covered = 0;
    std::int64_t reached = 0;
    for (const BankPiece& piece : pieces) {
        std::int64_t from = std::max(piece.start, reached);
        if (piece.end > from) covered += piece.end - from;
        reached = std::max(reached, piece.end);
    }
    return covered;
}

std::string EscapedXml(std::string_view text) {
    std::string escaped;
    for (char c : ShownName(text)) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

MapRegion RegionTable::operator[](std::size_t position) const {
    if (position == HeaderRegion) return {HeaderMark, "header", 0, std::min(header_->headerBytes, layout_->imageBytes)};
    std::size_t place = position - 1;
    std::size_t entryPosition = layout_->offsetOrder[place];
    const DirectoryEntry entry = header_->entries[entryPosition];
    MapRegion region;
    region.mark = place < Letters.size() ? Letters[place] : MoreMark;
    region.name = vlxformat::TrimmedName(entry.name);
    region.start = std::clamp<std::int64_t>(entry.offset, 0, layout_->imageBytes);
    std::int64_t length = layout_->lengths[entryPosition].length.value_or(entry.storedSize);
    region.end = std::clamp<std::int64_t>(entry.offset + length, region.start, layout_->imageBytes);
    return region;
}

BankMap MakeBankMap(const ImageHeader& header, const ImageLayout& layout) {
    BankMap map{RegionTable(header, layout)};
    map.imageBytes = layout.imageBytes;
    map.banks = (layout.imageBytes + vlxformat::BankSize - 1) / vlxformat::BankSize;
    return map;
}

BankPiece PieceList::operator[](std::size_t position) const {
    std::size_t region = (*regions_)[position];
    MapRegion bounds = map_->regions[region];
    return {region, std::max(bounds.start, bankStart_), std::min(bounds.end, bankEnd_)};
}

void ForEachBank(const BankMap& map, const std::function<void(const BankRow&)>& row) {
    // The regions come by start; those with bytes in the current bank are the active ones (an
    // empty region has none in any bank).
    std::vector<std::uint32_t> active;
    std::size_t nextRegion = 0;
    std::vector<std::uint32_t> shown;  // by active piece: the cells it shows
    for (std::int64_t bank = 0; bank < map.banks; ++bank) {
        std::int64_t bankStart = bank * vlxformat::BankSize;
        std::int64_t bankEnd = std::min(bankStart + vlxformat::BankSize, map.imageBytes);
        std::erase_if(active, [&](std::uint32_t i) { return map.regions[i].end <= bankStart; });
        for (; nextRegion < map.regions.size(); ++nextRegion) {
            MapRegion region = map.regions[nextRegion];
            if (region.start >= bankEnd) break;
            if (region.end > bankStart && region.end > region.start) active.push_back(static_cast<std::uint32_t>(nextRegion));
        }

        BankRow current{bank, std::string(CellsPerBank, FreeMark), 0, PieceList(map, active, bankStart, bankEnd)};
        const PieceList& pieces = current.pieces;
        current.freeBytes = (bankEnd - bankStart) - CoveredBytes(pieces);
        std::array<std::int64_t, CellsPerBank> most{};
        std::array<std::size_t, CellsPerBank> owner{};  // the piece that shows in the cell
        // The cells a piece covers, first and one past the last (a piece lies inside its bank).
        auto cellsOf = [bankStart](const BankPiece& piece) {
            return std::pair(static_cast<std::size_t>((piece.start - bankStart) / CellBytes),
                             static_cast<std::size_t>((piece.end - 1 - bankStart) / CellBytes + 1));
        };
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            BankPiece piece = pieces[k];
            auto [first, last] = cellsOf(piece);
            for (std::size_t cell = first; cell < last; ++cell) {
                std::int64_t cellStart = bankStart + static_cast<std::int64_t>(cell) * CellBytes;
                std::int64_t bytes = std::min(piece.end, cellStart + CellBytes) - std::max(piece.start, cellStart);
                if (bytes > most[cell]) {
                    most[cell] = bytes;
                    owner[cell] = k;
                    current.cells[cell] = map.regions[piece.region].mark;
                }
            }
        }
        // A small file that no cell shows takes a cell of its own from a region that keeps another,
        // or from the header, which always starts the image and is named in the legend.
        shown.assign(pieces.size(), 0);
        for (std::size_t cell = 0; cell < owner.size(); ++cell) {
            if (current.cells[cell] != FreeMark) ++shown[owner[cell]];
        }
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (shown[k] > 0) continue;
            BankPiece piece = pieces[k];
            auto [first, last] = cellsOf(piece);
            for (std::size_t cell = first; cell < last; ++cell) {
                if (shown[owner[cell]] > 1 || active[owner[cell]] == HeaderRegion) {
                    --shown[owner[cell]];
                    owner[cell] = k;
                    current.cells[cell] = map.regions[piece.region].mark;
                    ++shown[k];
                    break;
                }
            }
        }
        row(current);
    }
}

void WriteTextMap(const BankMap& map, const std::function<void(const std::string&)>& line) {
    line("bank  offset     " + std::string(CellsPerBank / 2 - 14, ' ') + "one cell = 256 bytes" +
         std::string(CellsPerBank / 2 - 4, ' ') + "free");
    std::int64_t totalFree = 0;
    ForEachBank(map, [&](const BankRow& row) {
        totalFree += row.freeBytes;
        line(Padded(std::to_string(row.bank), 4) + "  " + OffsetText(row.bank * vlxformat::BankSize) + " |" + row.cells + "| " +
             Padded(std::to_string(row.freeBytes), 5));
    });
    line("free " + std::to_string(totalFree) + " of " + std::to_string(map.imageBytes) + " bytes in " +
         std::to_string(map.banks) + (map.banks == 1 ? " bank" : " banks"));
    for (const MapRegion& region : map.regions) {
        line(std::string(1, region.mark) + " " + ShownName(region.name) + " (" + std::to_string(region.end - region.start) +
             " bytes at " + OffsetText(region.start) + ")");
    }
}

void WriteSvgMap(const BankMap& map, const std::string& title, const std::function<void(const std::string&)>& line) {
    constexpr int Left = 110;
    constexpr int BarWidth = 768;
    constexpr int RowHeight = 30;
    constexpr int BarHeight = 22;
    constexpr int Top = 40;
    constexpr std::array<const char*, 8> Fills = {"#7fb3d5", "#f5b041", "#82e0aa", "#f1948a",
                                                  "#bb8fce", "#76d7c4", "#f7dc6f", "#aeb6bf"};
    constexpr int LegendHeight = 18;
    std::int64_t height = Top + map.banks * RowHeight + 40 + static_cast<std::int64_t>((map.regions.size() + 1) / 2) * LegendHeight;
    int width = Left + BarWidth + 110;
    line("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
         "\" font-family=\"monospace\" font-size=\"12\">");
    line("<title>" + EscapedXml(title) + "</title>");
    line("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>");
    line("<text x=\"10\" y=\"22\" font-size=\"14\">" + EscapedXml(title) + ": " + std::to_string(map.imageBytes) +
         " bytes, " + std::to_string(map.banks) + (map.banks == 1 ? " bank" : " banks") + " of 16384 bytes</text>");
    std::int64_t totalFree = 0;
    ForEachBank(map, [&](const BankRow& row) {
        totalFree += row.freeBytes;
        std::int64_t y = Top + row.bank * RowHeight;
        std::int64_t bankStart = row.bank * vlxformat::BankSize;
        line("<text x=\"10\" y=\"" + std::to_string(y + 15) + "\">bank " + std::to_string(row.bank) + "</text>");
        // Free space shows as the hatched bar behind the files.
        line("<rect x=\"" + std::to_string(Left) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
             std::to_string(BarWidth) + "\" height=\"" + std::to_string(BarHeight) +
             "\" fill=\"#f4f4f4\" stroke=\"#999999\" stroke-dasharray=\"3 2\"/>");
        for (const BankPiece& piece : row.pieces) {
            const MapRegion& region = map.regions[piece.region];
            double x = Left + static_cast<double>(piece.start - bankStart) * BarWidth / vlxformat::BankSize;
            double w = std::max(1.0, static_cast<double>(piece.end - piece.start) * BarWidth / vlxformat::BankSize);
            const char* fill = piece.region == 0 ? "#555555" : Fills[(piece.region - 1) % Fills.size()];
            char box[256];
            std::snprintf(box, sizeof box, "<rect x=\"%.1f\" y=\"%lld\" width=\"%.1f\" height=\"%d\" fill=\"%s\" stroke=\"#333333\">",
                          x, static_cast<long long>(y), w, BarHeight, fill);
            line(std::string(box) + "<title>" + EscapedXml(region.name) + ": " +
                 std::to_string(region.end - region.start) + " bytes at " + OffsetText(region.start) + "</title></rect>");
            // A label where the box is wide enough for a few characters.
            std::string label = piece.region == 0 ? "hdr" : ShownName(region.name);
            auto fitting = static_cast<std::size_t>(w / 7.3);
            if (fitting >= 3) {
                if (label.size() > fitting) label = label.substr(0, fitting - 1) + "~";
                char at[96];
                std::snprintf(at, sizeof at, "<text x=\"%.1f\" y=\"%lld\" fill=\"%s\">", x + 3,
                              static_cast<long long>(y + 15), piece.region == 0 ? "#ffffff" : "#000000");
                line(std::string(at) + EscapedXml(label) + "</text>");
            }
        }
        line("<text x=\"" + std::to_string(Left + BarWidth + 10) + "\" y=\"" + std::to_string(y + 15) + "\">" +
             std::to_string(row.freeBytes) + " free</text>");
    });
    std::int64_t below = Top + map.banks * RowHeight;
    line("<text x=\"10\" y=\"" + std::to_string(below + 15) + "\">free " + std::to_string(totalFree) + " of " +
         std::to_string(map.imageBytes) + " bytes</text>");
    // The legend: every region with its colour, two to a line.
    for (std::size_t i = 0; i < map.regions.size(); ++i) {
        const MapRegion& region = map.regions[i];
        std::int64_t x = 10 + static_cast<std::int64_t>(i % 2) * (width / 2);
        std::int64_t y = below + 30 + static_cast<std::int64_t>(i / 2) * LegendHeight;
        line("<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"12\" height=\"12\" fill=\"" +
             (i == 0 ? "#555555" : Fills[(i - 1) % Fills.size()]) + "\" stroke=\"#333333\"/>");
        line("<text x=\"" + std::to_string(x + 18) + "\" y=\"" + std::to_string(y + 10) + "\">" + std::string(1, region.mark) +
             " " + EscapedXml(region.name) + ": " + std::to_string(region.end - region.start) + " bytes at " +
             OffsetText(region.start) + "</text>");
    }
    line("</svg>");
}

}  // namespace vlxinfo

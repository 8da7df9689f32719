// MakeBankMap, the bank rows, and the text and SVG maps.
#include "bank_map.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "image_layout.h"
#include "stored_names.h"

namespace vlxinfo {

using namespace vlxformat;

namespace {

// Turns an image's header and layout into a map of its banks, as text or SVG. MakeBankMap copies
// no directory data: regions and pieces are worked out each time they are indexed. ForEachBank
// sweeps the banks once, keeps a list of the regions that reach into the current bank, and hands
// each finished row to a callback, where both writers print it and add up the free bytes. The
// sweep relies on regions coming by rising start. A row's pieces refer to the sweep's own list, so
// they must not be used after the callback returns.
constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr char MoreMark = '+';
constexpr std::size_t HeaderRegion = 0;  // the first of the map's regions

// Aligns to the right with leading spaces. Text as wide as the column or wider comes back whole,
// so a large number shifts the line instead of losing digits.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// Covered bytes of a bank from pieces sorted by start, overlaps counted once.
std::int64_t CoveredBytes(const PieceList& pieces) {
    std::int64_t covered = 0;
    std::int64_t reached = 0;
    for (const BankPiece& piece : pieces) {
        // Only bytes beyond what earlier pieces reached count: 0 to 100 and 50 to 150 give 100 +
        // 50 = 150. Unsorted pieces would come out too low.
        std::int64_t from = std::max(piece.start, reached);
        if (piece.end > from) covered += piece.end - from;
        // The maximum keeps a short piece inside a longer one from moving the mark back, which
        // would count bytes twice.
        reached = std::max(reached, piece.end);
    }
    return covered;
}

// Each source character is replaced once, so the ampersand of an inserted entity is not escaped
// again.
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

// Position 0 is the header, cut at the image's end. Position n leads through offsetOrder[n - 1] to
// a directory entry, so the same position always means the same region.
MapRegion RegionTable::operator[](std::size_t position) const {
    if (position == HeaderRegion) return {HeaderMark, "header", 0, std::min(header_->headerBytes, layout_->imageBytes)};
    std::size_t place = position - 1;
    std::size_t entryPosition = layout_->offsetOrder[place];
    const DirectoryEntry entry = header_->entries[entryPosition];
    MapRegion region;
    // Place 61 gets '9', the last of the 62 letters; place 62 and those after it share the plus
    // sign.
    region.mark = place < Letters.size() ? Letters[place] : MoreMark;
    region.name = vlxformat::TrimmedName(entry.name);
    // An offset past the end becomes an empty region at the end: in an image of 16384 bytes,
    // offset 20000 gives start and end 16384. It keeps its legend line but appears in no bank.
    region.start = std::clamp<std::int64_t>(entry.offset, 0, layout_->imageBytes);
    std::int64_t length = layout_->lengths[entryPosition].length.value_or(entry.storedSize);
    // The start as lower bound keeps the length from going negative.
    region.end = std::clamp<std::int64_t>(entry.offset + length, region.start, layout_->imageBytes);
    return region;
}

BankMap MakeBankMap(const ImageHeader& header, const ImageLayout& layout) {
    BankMap map{RegionTable(header, layout)};
    map.imageBytes = layout.imageBytes;
    map.banks = vlxformat::BanksOf(layout.imageBytes);
    return map;
}

// Cuts the region to the bank: 10000 to 20000 seen from bank 1, which starts at 16384, gives 16384
// to 20000. The result is not empty, because ForEachBank lists only regions with bytes in the
// bank.
BankPiece PieceList::operator[](std::size_t position) const {
    std::size_t region = (*regions_)[position];
    MapRegion bounds = map_->regions[region];
    return {region, std::max(bounds.start, bankStart_), std::min(bounds.end, bankEnd_)};
}

namespace {

// The cells a piece covers, first and one past the last (a piece lies inside its bank).
std::pair<std::size_t, std::size_t> CellsOf(const BankPiece& piece, std::int64_t bankStart) {
    // The last cell comes from the last byte, end - 1, so a piece that stops on a cell border does
    // not claim the next cell: bytes 256 to 512 give first 1 and last 2, one cell.
    return {static_cast<std::size_t>((piece.start - bankStart) / CellBytes),
            static_cast<std::size_t>((piece.end - 1 - bankStart) / CellBytes + 1)};
}

// Each cell shows the piece with the most bytes in it; owner gets the piece shown in each cell.
void MarkCells(const BankMap& map, BankRow& current, std::int64_t bankStart, std::array<std::size_t, CellsPerBank>& owner) {
    std::array<std::int64_t, CellsPerBank> most{};
    const PieceList& pieces = current.pieces;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        BankPiece piece = pieces[k];
        auto [first, last] = CellsOf(piece, bankStart);
        for (std::size_t cell = first; cell < last; ++cell) {
            std::int64_t cellStart = bankStart + static_cast<std::int64_t>(cell) * CellBytes;
            // The overlap of piece and cell: a piece from 100 to 300 has 156 bytes in cell 0 and
            // 44 in cell 1.
            std::int64_t bytes = std::min(piece.end, cellStart + CellBytes) - std::max(piece.start, cellStart);
            // On a tie the earlier piece keeps the cell. Free bytes do not compete, so a single
            // byte is enough to mark a cell that nothing else touches.
            if (bytes > most[cell]) {
                most[cell] = bytes;
                owner[cell] = k;
                current.cells[cell] = map.regions[piece.region].mark;
            }
        }
    }
}

// A small file that no cell shows takes a cell of its own from a region that keeps another, or
// from the header, which always starts the image and is named in the legend. shown is scratch
// space, kept by the caller so that banks reuse it.
void ShowSmallPieces(const BankMap& map, BankRow& current, std::int64_t bankStart, const std::vector<std::uint32_t>& active,
                     std::array<std::size_t, CellsPerBank>& owner, std::vector<std::uint32_t>& shown) {
    const PieceList& pieces = current.pieces;
    shown.assign(pieces.size(), 0);
    for (std::size_t cell = 0; cell < owner.size(); ++cell) {
        // Free cells must be skipped: their owner is still the initial 0 and would be counted for
        // the first piece.
        if (current.cells[cell] != FreeMark) ++shown[owner[cell]];
    }
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (shown[k] > 0) continue;
        BankPiece piece = pieces[k];
        auto [first, last] = CellsOf(piece, bankStart);
        for (std::size_t cell = first; cell < last; ++cell) {
            // Taking the only cell of another file would just hide that one instead. A piece that
            // gets a cell here has a count of 1, so later pieces cannot take it away; if no cell
            // qualifies, the piece stays unseen in this row.
            if (shown[owner[cell]] > 1 || active[owner[cell]] == HeaderRegion) {
                --shown[owner[cell]];
                // The owner, the mark and both counts change together, because the next pieces
                // decide by them.
                owner[cell] = k;
                current.cells[cell] = map.regions[piece.region].mark;
                ++shown[k];
                break;
            }
        }
    }
}

}  // namespace

void ForEachBank(const BankMap& map, const std::function<void(const BankRow&)>& row) {
    // The regions come by start; those with bytes in the current bank are the active ones (an
    // empty region has none in any bank).
    std::vector<std::uint32_t> active;
    std::size_t nextRegion = 0;
    std::vector<std::uint32_t> shown;  // by active piece: the cells it shows
    for (std::int64_t bank = 0; bank < map.banks; ++bank) {
        std::int64_t bankStart = bank * vlxformat::BankSize;
        // The last bank stops at the image's end, so bytes that do not exist are not called free:
        // in 20000 bytes, bank 1 holds 3616.
        std::int64_t bankEnd = std::min(bankStart + vlxformat::BankSize, map.imageBytes);
        // A region that ended before this bank cannot reach a later one. Erasing keeps the others
        // in order, so the pieces stay sorted by start for CoveredBytes.
        std::erase_if(active, [&](std::uint32_t i) { return map.regions[i].end <= bankStart; });
        for (; nextRegion < map.regions.size(); ++nextRegion) {
            MapRegion region = map.regions[nextRegion];
            // Later regions start no earlier, so the search can stop; nextRegion stays here and
            // the next bank tries this region again.
            if (region.start >= bankEnd) break;
            if (region.end > bankStart && region.end > region.start) active.push_back(static_cast<std::uint32_t>(nextRegion));
        }
        BankRow current{bank, std::string(CellsPerBank, FreeMark), 0, PieceList(map, active, bankStart, bankEnd)};
        current.freeBytes = (bankEnd - bankStart) - CoveredBytes(current.pieces);
        std::array<std::size_t, CellsPerBank> owner{};  // the piece that shows in the cell
        // Must run before ShowSmallPieces, which reads the owners and marks set here.
        MarkCells(map, current, bankStart, owner);
        ShowSmallPieces(map, current, bankStart, active, owner, shown);
        row(current);
    }
}

void WriteTextMap(const BankMap& map, const std::function<void(const std::string&)>& line) {
    // The caption is centred over the bar: 18 spaces, 20 characters and 28 spaces make 66, the 64
    // cells and their two bars.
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
    // Indexing yields a region by value, and the reference keeps that temporary alive for the loop
    // body. Sizes are per file, so overlapping files can add up to more than the bytes in use.
    for (const MapRegion& region : map.regions) {
        line(std::string(1, region.mark) + " " + ShownName(region.name) + " (" + std::to_string(region.end - region.start) +
             " bytes at " + OffsetText(region.start) + ")");
    }
}

namespace {

using LineSink = std::function<void(const std::string&)>;

// The picture's measures, in pixels.
constexpr int SvgLeft = 110;
// 768 pixels for 16384 bytes make 12 pixels for each 256-byte cell.
constexpr int SvgBarWidth = 768;
constexpr int SvgRowHeight = 30;
constexpr int SvgBarHeight = 22;
constexpr int SvgTop = 40;
constexpr int SvgLegendHeight = 18;
constexpr int SvgWidth = SvgLeft + SvgBarWidth + 110;

// The header in dark grey, the files in eight colours in turn.
const char* SvgFill(std::size_t region) {
    constexpr std::array<const char*, 8> Fills = {"#7fb3d5", "#f5b041", "#82e0aa", "#f1948a",
                                                  "#bb8fce", "#76d7c4", "#f7dc6f", "#aeb6bf"};
    // File regions begin at 1, so region 1 and region 9 share the first colour.
    return region == HeaderRegion ? "#555555" : Fills[(region - 1) % Fills.size()];
}

// One piece of a file as a box with its name and place as a tooltip, labelled where the box is wide
// enough for a few characters.
void WriteSvgPiece(const BankMap& map, const BankPiece& piece, std::int64_t y, std::int64_t bankStart, const LineSink& line) {
    const MapRegion& region = map.regions[piece.region];
    // A piece 4096 bytes into its bank starts at 110 + 4096 * 768 / 16384 = 302.
    double x = SvgLeft + static_cast<double>(piece.start - bankStart) * SvgBarWidth / vlxformat::BankSize;
    // Ten bytes would be less than half a pixel wide, so a box gets at least one pixel.
    double w = std::max(1.0, static_cast<double>(piece.end - piece.start) * SvgBarWidth / vlxformat::BankSize);
    char box[256];
    std::snprintf(box, sizeof box, "<rect x=\"%.1f\" y=\"%lld\" width=\"%.1f\" height=\"%d\" fill=\"%s\" stroke=\"#333333\">",
                  x, static_cast<long long>(y), w, SvgBarHeight, SvgFill(piece.region));
    // The tooltip gives the whole region's size and start, so a file that spans banks shows the
    // same text on each box.
    line(std::string(box) + "<title>" + EscapedXml(region.name) + ": " + std::to_string(region.end - region.start) +
         " bytes at " + OffsetText(region.start) + "</title></rect>");
    std::string label = piece.region == HeaderRegion ? "hdr" : ShownName(region.name);
    auto fitting = static_cast<std::size_t>(w / 7.3);
    if (fitting < 3) return;
    // Cut before escaping, so no entity is split. A box of 48 pixels fits 6 characters: a longer
    // name keeps 5 and gets a tilde.
    if (label.size() > fitting) label = label.substr(0, fitting - 1) + "~";
    char at[96];
    std::snprintf(at, sizeof at, "<text x=\"%.1f\" y=\"%lld\" fill=\"%s\">", x + 3, static_cast<long long>(y + 15),
                  piece.region == HeaderRegion ? "#ffffff" : "#000000");
    line(std::string(at) + EscapedXml(label) + "</text>");
}

void WriteSvgBank(const BankMap& map, const BankRow& row, const LineSink& line) {
    std::int64_t y = SvgTop + row.bank * SvgRowHeight;
    std::int64_t bankStart = row.bank * vlxformat::BankSize;
    line("<text x=\"10\" y=\"" + std::to_string(y + 15) + "\">bank " + std::to_string(row.bank) + "</text>");
    // Free space shows as the hatched bar behind the files.
    line("<rect x=\"" + std::to_string(SvgLeft) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(SvgBarWidth) + "\" height=\"" + std::to_string(SvgBarHeight) +
         "\" fill=\"#f4f4f4\" stroke=\"#999999\" stroke-dasharray=\"3 2\"/>");
    // SVG paints in document order: the pieces cover the bar, and where files overlap the later
    // one lies on top.
    for (const BankPiece& piece : row.pieces) WriteSvgPiece(map, piece, y, bankStart, line);
    line("<text x=\"" + std::to_string(SvgLeft + SvgBarWidth + 10) + "\" y=\"" + std::to_string(y + 15) + "\">" +
         std::to_string(row.freeBytes) + " free</text>");
}

// Every region with its colour, two to a line, from below.
void WriteSvgLegend(const BankMap& map, std::int64_t below, const LineSink& line) {
    for (std::size_t i = 0; i < map.regions.size(); ++i) {
        const MapRegion& region = map.regions[i];
        // Even positions go left and odd ones right: region 3 lands at x = 10 + 494 = 504 in the
        // second line.
        std::int64_t x = 10 + static_cast<std::int64_t>(i % 2) * (SvgWidth / 2);
        std::int64_t y = below + 30 + static_cast<std::int64_t>(i / 2) * SvgLegendHeight;
        line("<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"12\" height=\"12\" fill=\"" +
             SvgFill(i) + "\" stroke=\"#333333\"/>");
        line("<text x=\"" + std::to_string(x + 18) + "\" y=\"" + std::to_string(y + 10) + "\">" + std::string(1, region.mark) +
             " " + EscapedXml(region.name) + ": " + std::to_string(region.end - region.start) + " bytes at " +
             OffsetText(region.start) + "</text>");
    }
}

}  // namespace

void WriteSvgMap(const BankMap& map, const std::string& title, const std::function<void(const std::string&)>& line) {
    std::int64_t below = SvgTop + map.banks * SvgRowHeight;
    // The opening tag carries the height, so it is worked out before any row. The legend's lines
    // are rounded up: 5 regions take 3.
    std::int64_t height = below + 40 + static_cast<std::int64_t>((map.regions.size() + 1) / 2) * SvgLegendHeight;
    line("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(SvgWidth) + "\" height=\"" +
         std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(SvgWidth) + " " + std::to_string(height) +
         "\" font-family=\"monospace\" font-size=\"12\">");
    line("<title>" + EscapedXml(title) + "</title>");
    line("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>");
    line("<text x=\"10\" y=\"22\" font-size=\"14\">" + EscapedXml(title) + ": " + std::to_string(map.imageBytes) +
         " bytes, " + std::to_string(map.banks) + (map.banks == 1 ? " bank" : " banks") + " of 16384 bytes</text>");
    std::int64_t totalFree = 0;
    ForEachBank(map, [&](const BankRow& row) {
        totalFree += row.freeBytes;
        WriteSvgBank(map, row, line);
    });
    line("<text x=\"10\" y=\"" + std::to_string(below + 15) + "\">free " + std::to_string(totalFree) + " of " +
         std::to_string(map.imageBytes) + " bytes</text>");
    WriteSvgLegend(map, below, line);
    line("</svg>");
}

}  // namespace vlxinfo

// Level packs carved, compressed levels joined, level files merged: in memory, as lvlcarve and
// lvlmerge write them.
#include <algorithm>
#include <map>
#include <string>

#include "joined_format.h"
#include "level_file.h"
#include "level_names.h"
#include "level_pack.h"
#include "level_scanner.h"
#include "line_rule.h"
#include "name_match.h"
#include "vlxcore.h"

namespace vlxcore {

namespace {

// Carves level packs into level files, writes level files back as a pack, and joins or merges
// compressed levels, all in memory. CarveLevelPack feeds trimmed lines to a LevelScanner, whose
// finished levels arrive in CarvedLevels and are stored in the CarvedPack. MergeLevels checks and
// orders the names, compresses each file and passes the streams to JoinLevels, which writes the
// magic, the sized entries and the end marker. The first input that fails ends a call with an
// error instead of a partial result.
class CarvedLevels final : public vlxformat::LevelSink {
public:
    explicit CarvedLevels(CarvedPack& pack) : pack_(pack) {}
    void WriteLevel(const vlxformat::FinishedLevel& level) override {
        LevelFile& file = pack_.levels.emplace_back();
        file.number = level.number;
        file.name = std::string(vlxformat::MakeLevelFileName(level.number).View());
        file.title = std::string(level.title);
        file.rows = level.rows.size();
        vlxformat::MakeLevelText(level, text_);
        file.bytes.assign(text_.begin(), text_.end());
    }
    void ReportTooBig(std::int64_t number) override { pack_.tooBig.push_back(number); }

private:
    // Only referred to, so the pack must outlive this sink.
    CarvedPack& pack_;
    // Kept between levels so that its memory is used again.
    std::string text_;
};

}  // namespace

CarvedPack CarveLevelPack(ByteView pack) {
    CarvedPack carved;
    CarvedLevels levels(carved);
    vlxformat::LevelScanner scanner(levels);
    vlxformat::SpanSource source({reinterpret_cast<const char*>(pack.data()), pack.size()});
    std::string line;
    while (!vlxformat::AtTextEnd(source)) {
        vlxformat::ReadLineFrom(source, line);
        scanner.Feed(vlxformat::TrimTrailingSpaces(line));
    }
    // The scanner is fed single lines and cannot tell which is the last, so it has to be told
    // before carved is returned.
    scanner.EndOfPack();
    return carved;
}

Result<Bytes> MakeLevelPack(std::span<const ByteView> levelFiles) {
    std::string pack;
    std::string reason;
    for (std::size_t i = 0; i < levelFiles.size(); ++i) {
        std::string_view level(reinterpret_cast<const char*>(levelFiles[i].data()), levelFiles[i].size());
        // The first level refused gives up the whole pack; the message counts levels from 1 in the
        // order given.
        if (!vlxformat::AppendPackLevel(level, pack, reason)) {
            return MakeError(ErrorCode::Argument, "level " + std::to_string(i + 1) + " cannot be written as a level pack: " + reason);
        }
    }
    return Bytes(pack.begin(), pack.end());
}

Result<Bytes> JoinLevels(std::span<const ByteView> compressed) {
    // Adds up the exact size, so one allocation is enough: levels of 10 and 20 bytes make 4 + 4 +
    // 12 + 22 = 42.
    std::size_t total = vlxformat::JoinedMagic.size() + vlxformat::JoinedEndMarker.size();
    for (std::size_t i = 0; i < compressed.size(); ++i) {
        // Must come before JoinedSizeWord, which keeps the low 16 bits only: 65536 bytes would be
        // written as size 0 and the entries after it misread.
        if (compressed[i].size() > MaxJoinedEntry) {
            return MakeError(ErrorCode::TooLarge, "compressed level " + std::to_string(i + 1) + " is too big to join (" +
                                                      std::to_string(compressed[i].size()) + " bytes, at most 65535)");
        }
        total += 2 + compressed[i].size();
    }
    Bytes joined;
    joined.reserve(total);
    joined.insert(joined.end(), vlxformat::JoinedMagic.begin(), vlxformat::JoinedMagic.end());
    for (ByteView entry : compressed) {
        std::array<std::uint8_t, 2> size = vlxformat::JoinedSizeWord(static_cast<std::int64_t>(entry.size()));
        joined.insert(joined.end(), size.begin(), size.end());
        joined.insert(joined.end(), entry.begin(), entry.end());
    }
    joined.insert(joined.end(), vlxformat::JoinedEndMarker.begin(), vlxformat::JoinedEndMarker.end());
    return joined;
}

Result<Bytes> MergeLevels(std::span<const NamedFile> levelFiles, int level) {
    // Phase 2 joins the compressed files of the directory in the search's name order; for a directory
    // of these level files those are their compressed names. Names that fold alike are one file on
    // some systems, so two of them would lose a level there.
    std::map<std::string, std::size_t> byFolded;
    std::vector<std::pair<std::string, std::size_t>> packed;
    for (std::size_t i = 0; i < levelFiles.size(); ++i) {
        const std::string& name = levelFiles[i].name;
        auto refuse = [&](std::string_view why) {
            return MakeError(ErrorCode::Argument, "the level file name \"" + name + "\" " + std::string(why));
        };
        // The explicit length 4 keeps the zero byte in the set of refused characters; without it
        // the literal would end after the colon.
        if (name.empty() || name.starts_with('.') || name.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos ||
            !vlxformat::MatchesPattern(vlxformat::LevelPattern, name)) {
            return refuse("is no name lvlmerge finds as a level file (*.LEV)");
        }
        std::string compressedName = vlxformat::CompressedName(name);
        // All names are checked before anything is compressed. Two files named A.LEV would both
        // become A.APK, so the second is refused.
        if (!byFolded.emplace(vlxformat::FoldedName(compressedName), i).second) {
            return refuse("compresses into the file of another level");
        }
        packed.emplace_back(std::move(compressedName), i);
    }
    // Sorts by the compressed names, not by those given. Each carries its index, which leads back
    // to the file's bytes, so the order of levelFiles does not affect the result.
    std::ranges::sort(packed, [](const auto& a, const auto& b) { return vlxformat::ComesBefore(a.first, b.first); });
    std::vector<Bytes> streams;
    streams.reserve(packed.size());
    for (const auto& [compressedName, index] : packed) {
        Result<Bytes> stream = Compress(levelFiles[index].bytes, level);
        if (!stream) return stream.error();
        // JoinLevels makes the same test, but could name only a position in the sorted order; here
        // the message gives the file's name.
        if (stream->size() > MaxJoinedEntry) {
            return MakeError(ErrorCode::TooLarge, compressedName + " is too big to join (" + std::to_string(stream->size()) +
                                                      " bytes, at most 65535)");
        }
        streams.push_back(std::move(*stream));
    }
    // The views point into streams, which must stay unchanged until JoinLevels has copied them.
    std::vector<ByteView> views(streams.begin(), streams.end());
    return JoinLevels(views);
}

}  // namespace vlxcore

// CheckImage.
#include "image_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

#include "image_layout.h"
#include "packed_name.h"
#include "stored_names.h"

namespace vlxformat {

// Checks an image and returns its problems as a list of findings. CheckImage reads the header and
// stops early when that gives nothing to go on; otherwise it runs the directory and offset checks
// on the header, then infers the layout once and shares it with the placement, overlap and gap
// checks. They write into one Findings object, which counts by Kind and makes text for just the
// first few of each. Take adds the lines that count the rest, so it must run last. Of the checks
// after the header, the gap check is the one that reads the source again, through FirstNonZero.
std::vector<Finding> CountedFindings::Take() {
    for (std::size_t kind = 0; kind < seen_.size(); ++kind) {
        // Add goes on counting past the limit, so 13 findings of a kind leave 10 lines and one
        // "and 3 more" line whose count is 3.
        if (seen_[kind] > ShownPerKind) {
            std::size_t more = seen_[kind] - ShownPerKind;
            list_.push_back({rules_[kind].severity, "and " + std::to_string(more) + " more " + rules_[kind].more, more});
        }
    }
    // The list is moved out and the counters are not reset, so Take is to be called once: a second
    // call would give the counting lines again without the findings.
    return std::move(list_);
}

namespace {

constexpr std::size_t ScanChunk = 65536;
// Follows a finding's text directly, hence the leading colon; used where the damage is what a
// build stopped partway leaves.
constexpr std::string_view CutOff = ": cut off by an interrupted build";

// The values index KindRules, so a new kind goes in at the same place in both, and before Count,
// which is the number of kinds.
enum class Kind {
    NameOrder, ListOrder, SameName, Unaligned, InsideHeader, PastEnd, Lookup, Unstorable, Placement, Overlap, Gap, Count
};

constexpr KindRule KindRules[] = {
    {Severity::Problem, "entries out of name order"},
    {Severity::Problem, "entries of equal names out of list order"},
    // A game finds only the first entry of a name, and never one stored with a path in it: the
    // image cannot serve it, so these are problems as much as a broken layout.
    {Severity::Problem, "entries with the name of the one before"},
    {Severity::Problem, "offsets that are no multiple of 16"},
    {Severity::Problem, "entries whose offset lies inside the header"},
    {Severity::Problem, "entries whose offset lies past the end"},
    {Severity::Problem, "names a game cannot look up"},
    {Severity::Problem, "names vlxbuild never stores"},
    {Severity::Problem, "entries off the layout rule"},
    {Severity::Problem, "entries whose bytes overlap another's"},
    {Severity::Problem, "stretches with non-zero bytes between the files"},
};
// Catches a missing or surplus row, but not two rows in the wrong order.
static_assert(std::size(KindRules) == static_cast<std::size_t>(Kind::Count));

// The base keeps a span of the rules, not a copy; KindRules is static, so it outlives any
// Findings.
struct Findings : CountedFindings {
    Findings() : CountedFindings(KindRules) {}
};

// Why vlxbuild can never have stored the name, or empty when some list line gives it: its own
// packing of the name read back must give the same bytes.
std::string StorageProblem(const vlxformat::PackedName& name) {
    std::string trimmed = vlxformat::TrimmedName(name);
    // The round trip decides; the tests below only pick the wording, and the first that matches
    // wins.
    if (RebuildsAs(trimmed, name)) return {};
    std::string_view base(reinterpret_cast<const char*>(name.data()), 8);
    std::string_view extension(reinterpret_cast<const char*>(name.data()) + 8, 4);
    if (std::ranges::any_of(name, [](unsigned char c) { return c >= 'a' && c <= 'z'; })) {
        return "holds lower-case letters, which vlxbuild stores upper case";
    }
    if (base.find('.') != std::string_view::npos) return "has a dot in its base name, where vlxbuild ends the base name";
    if (trimmed.find_first_of(":\\") != std::string::npos) return "holds \":\" or \"\\\", after which vlxbuild starts the name";
    // "TILES   " followed by "CHR " lands here: the last four bytes are not blank and begin with
    // "C". Four blanks are a name without extension and pass.
    if (extension.find_first_not_of(' ') != std::string_view::npos && extension[0] != '.') {
        return "is not split into a base name of 8 bytes and an extension of 4 beginning with its dot";
    }
    return "is not what vlxbuild makes of any list line";
}

// Compares neighbours only, which is enough to tell whether the directory is sorted: if no pair is
// out of order, the whole is in order.
void CheckDirectoryOrder(const ImageHeader& header, Findings& findings) {
    const auto& entries = header.entries;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        int order = vlxformat::ComparePackedNames(entries[i - 1].name, entries[i].name);
        if (order > 0) {
            findings.Add(Kind::NameOrder, [&] {
                return "directory not in name order: " + EntryLabel(entries[i - 1]) + " comes before " + EntryLabel(entries[i]);
            });
        } else if (order == 0 && entries[i - 1].offset > entries[i].offset) {
            // Files lie in the image in list order, so of two entries with equal names the one
            // listed first must have the lower offset.
            findings.Add(Kind::ListOrder, [&] {
                return "directory not in list order for equal names: " + EntryLabel(entries[i - 1]) + " lies after " +
                       EntryLabel(entries[i]);
            });
        }
    }
    // A second pass, so that these findings come after the ones about order. Three entries of one
    // name give two findings, each naming the entry just before.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i - 1].name == entries[i].name) {
            findings.Add(Kind::SameName, [&] {
                return EntryLabel(entries[i]) + " has the name of " + EntryLabel(entries[i - 1]) + ": a game finds only the first";
            });
        }
    }
}

void CheckOffsets(const ImageHeader& header, bool wholeInput, Findings& findings) {
    for (const DirectoryEntry& entry : header.entries) {
        // Tested apart from the range below, so one entry can be both unaligned and outside the
        // data.
        if (entry.offset % vlxformat::AlignStep != 0) {
            findings.Add(Kind::Unaligned,
                         [&] { return EntryLabel(entry) + ": offset " + OffsetText(entry.offset) + " is not a multiple of 16"; });
        }
        if (entry.offset < header.headerBytes) {
            findings.Add(Kind::InsideHeader, [&] {
                return EntryLabel(entry) + ": offset " + OffsetText(entry.offset) + " lies inside the header (" +
                       std::to_string(header.headerBytes) + " bytes)";
            });
        } else if (entry.offset > header.available) {
            // An offset equal to the length passes, since an empty file can lie at the very end:
            // with 32768 bytes, 32768 is accepted and 32784 is reported. Only when the input is
            // the image alone does a short length show that the build was cut off.
            findings.Add(Kind::PastEnd, [&] {
                return EntryLabel(entry) + ": offset " + OffsetText(entry.offset) + " lies past the end of the " +
                       (wholeInput ? "file" : "input") + " (" + std::to_string(header.available) + " bytes)" +
                       (wholeInput ? std::string(CutOff) : "");
            });
        }
        std::string trouble = LookupProblem(vlxformat::TrimmedName(entry.name));
        if (!trouble.empty()) findings.Add(Kind::Lookup, [&] { return EntryLabel(entry) + ": the name " + trouble; });
        std::string unstorable = StorageProblem(entry.name);
        if (!unstorable.empty()) {
            findings.Add(Kind::Unstorable, [&] { return EntryLabel(entry) + ": the name " + unstorable + "; a rebuild stores another"; });
        }
    }
}

// Walks the entries by offset, not by directory position, since the layout rule ties each file to
// the one that lies after it. The lengths fitted by InferLayout settle most of it: an entry that
// has one agrees with the rule, and the rest of the loop finds out why another has none.
void CheckPlacement(const ImageHeader& header, const ImageLayout& layout, Findings& findings) {
    const auto& order = layout.offsetOrder;
    const auto& entries = header.entries;
    for (std::size_t place = 0; place < order.size(); ++place) {
        const DirectoryEntry& entry = entries[order[place]];
        // CheckOffsets has reported these offsets already; measuring from them would only add
        // follow-on findings.
        if (entry.offset < header.headerBytes || entry.offset % vlxformat::AlignStep != 0 || entry.offset > header.available) continue;
        if (place == 0) {
            // The expected offset needs just the header size and the stored size, so it is checked
            // even when no length was fitted. It can be wrong once per image, so it goes in by
            // Problem, uncounted.
            std::int64_t expected = vlxformat::PlacedOffset(header.headerBytes, entry.storedSize);
            if (entry.offset != expected) {
                findings.Problem(EntryLabel(entry) + ": the first file lies at " + OffsetText(entry.offset) +
                                 ", where vlxbuild places it at " + OffsetText(expected));
            }
        }
        if (layout.lengths[order[place]].length) continue;
        if (place + 1 < order.size()) {
            const DirectoryEntry& next = entries[order[place + 1]];
            // A next file past the end of the input has its own finding: the image was cut off.
            if (next.offset > header.available) continue;
            // The stored size is the least the file can take; longer lengths add multiples of
            // 65536. At offset 64 with stored size 100 the file reaches at least 164, so a next
            // file at 128 is an overlap whatever the true length.
            if (entry.offset + entry.storedSize > next.offset) {
                findings.Add(Kind::Placement, [&] {
                    return "regions overlap: " + EntryLabel(entry) + " at " + OffsetText(entry.offset) + " (" +
                           std::to_string(entry.storedSize) + " bytes or more) runs into " + EntryLabel(next) + " at " +
                           OffsetText(next.offset);
                });
            } else {
                findings.Add(Kind::Placement, [&] {
                    return EntryLabel(entry) + " at " + OffsetText(entry.offset) + ": no length of " +
                           std::to_string(entry.storedSize) + " plus a multiple of 65536 puts " + EntryLabel(next) + " at " +
                           OffsetText(next.offset) + " by the layout rule";
                });
            }
        } else if (layout.wholeInput) {
            // The last file has no next one to be measured against, so the end of the image takes
            // that part, and only when the input is the image alone.
            if (entry.offset + entry.storedSize > header.available) {
                findings.Problem(EntryLabel(entry) + " at " + OffsetText(entry.offset) + " (" + std::to_string(entry.storedSize) +
                                 " bytes or more) runs past the end of the file (" + std::to_string(header.available) +
                                 " bytes)" + std::string(CutOff));
            } else if (header.available % vlxformat::BankSize == 0) {
                // Reached when the length is a whole number of banks but too many of them, as
                // 32768 bytes for a file that ends within the first 16384. A length that is no
                // multiple was reported by CheckImage.
                findings.Problem("the image goes on past the bank in which the last file, " + EntryLabel(entry) +
                                 ", ends: vlxbuild pads only to the next multiple of 16384");
            }
        }
    }
    // The loop above does not run without entries, so surplus banks are looked for here.
    if (order.empty() && layout.wholeInput && header.available > vlxformat::BankSize && header.available % vlxformat::BankSize == 0) {
        findings.Problem("an image without files is one bank long, not " + std::to_string(header.available) + " bytes");
    }
}

// ForEachOverlap gives directory positions: the entry that overlaps and the earlier one that holds
// the bytes. The length shown is the owner's as far as the input holds it.
void CheckOverlaps(const ImageHeader& header, const ImageLayout& layout, Findings& findings) {
    ForEachOverlap(header, layout, [&](std::size_t position, std::size_t earlier) {
        findings.Add(Kind::Overlap, [&] {
            const DirectoryEntry entry = header.entries[position];
            const DirectoryEntry owner = header.entries[earlier];
            return EntryLabel(entry) + " at " + OffsetText(entry.offset) + ": its bytes overlap those of " + EntryLabel(owner) +
                   " at " + OffsetText(owner.offset) + " (" +
                   std::to_string(TakenLength(owner, layout.lengths[earlier], header.available)) +
                   " bytes); extract skips it, diff does not compare it";
        });
    });
}

// The stretches between the header and the regions (by the fitted lengths, else the stored sizes).
void CheckGaps(ByteSource& source, const ImageHeader& header, const ImageLayout& layout, Findings& findings) {
    // Everything below this offset is accounted for. It only grows, and it is held to the image's
    // end so that no scan runs beyond it.
    std::int64_t reached = std::min(header.headerBytes, layout.imageBytes);
    std::string before = "the header";
    // Reads reached and before by reference, so each call starts where the last region ended. With
    // a header of 48 bytes, a file from 64 to 164 and the next at 176, it scans 48 to 64, then 164
    // to 176.
    auto scan = [&](std::int64_t to, const std::string& after) {
        if (to > reached) {
            std::int64_t at = FirstNonZero(source, reached, to);
            if (at == -2) {
                findings.Add(Kind::Gap, [&] {
                    return "cannot read bytes " + OffsetText(reached) + " to " + OffsetText(to) + ": " + source.Failure();
                });
            } else if (at >= 0) {
                findings.Add(Kind::Gap, [&] { return "non-zero byte at " + OffsetText(at) + " between " + before + " and " + after; });
            }
        }
    };
    for (std::size_t position : layout.offsetOrder) {
        const DirectoryEntry& entry = header.entries[position];
        if (entry.offset < 0) continue;
        std::int64_t start = std::min(entry.offset, layout.imageBytes);
        scan(start, EntryLabel(entry));
        std::int64_t end = std::min(start + layout.lengths[position].length.value_or(entry.storedSize), layout.imageBytes);
        // A region that ends inside an earlier one must not pull the mark back, or bytes of the
        // longer file would be scanned as a gap.
        if (end >= reached) {
            reached = end;
            before = EntryLabel(entry);
        }
    }
    scan(layout.imageBytes, "the image end");
}

}  // namespace

std::string EntryLabel(const DirectoryEntry& entry) {
    return "entry " + std::to_string(entry.index) + " (" + ShownName(vlxformat::TrimmedName(entry.name)) + ")";
}

// Reads chunk by chunk and stops at the first hit: a stretch of 100000 zero bytes takes reads of
// 65536 and 34464. An empty or reversed range reads nothing and gives -1.
std::int64_t FirstNonZero(ByteSource& source, std::int64_t from, std::int64_t to) {
    // Sized to the stretch: a directory of millions of small gaps must not clear 64 KiB for each.
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::clamp<std::int64_t>(to - from, 0, ScanChunk)));
    for (std::int64_t at = from; at < to;) {
        std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(ScanChunk, to - at));
        std::span<std::uint8_t> bytes(chunk.data(), count);
        if (!source.Read(at, bytes)) return -2;
        auto found = std::ranges::find_if(bytes, [](std::uint8_t b) { return b != 0; });
        if (found != bytes.end()) return at + (found - bytes.begin());
        at += static_cast<std::int64_t>(count);
    }
    return -1;
}

// The order matters: each early return guards the steps after it, which rely on a header that was
// read, a magic that fits and a complete directory.
std::vector<Finding> CheckImage(ByteSource& source, bool wholeInput) {
    Findings findings;
    ImageHeader header;
    HeaderStatus status = ReadImageHeader(source, header);
    if (status == HeaderStatus::TooShort || status == HeaderStatus::ReadFailed) {
        findings.Problem(HeaderStatusText(status, header));
        return findings.Take();
    }
    if (header.magicKind == MagicKind::Other) {
        findings.Problem("bad magic " + MagicText(header.magic) + ": not a VLX image");
        return findings.Take();
    }
    // Zeros where no build leaves them: no cut image but no image at all.
    if (PlaceHolding place = ClassifyPlace(source, wholeInput); place.kind == PlaceKind::NoImage) {
        findings.Problem(place.reason);
        return findings.Take();
    }
    // A zero magic does not end the check, so the other marks of a cut build are listed as well.
    if (header.magicKind == MagicKind::Zero) findings.Problem("the magic is four zero bytes" + std::string(CutOff));
    if (wholeInput && header.available % vlxformat::BankSize != 0) {
        findings.Problem("length " + std::to_string(header.available) + " is not a multiple of 16384" + std::string(CutOff));
    }
    // Comes after the length test, so an image whose directory is incomplete still gets its
    // finding about the length.
    if (status != HeaderStatus::Ok) {
        findings.Problem(HeaderStatusText(status, header));
        return findings.Take();
    }
    CheckDirectoryOrder(header, findings);
    CheckOffsets(header, wholeInput, findings);
    // Needs the entries, so it waits for a status of Ok; the three checks after it share this one
    // result.
    ImageLayout layout = InferLayout(header, wholeInput);
    CheckPlacement(header, layout, findings);
    CheckOverlaps(header, layout, findings);
    CheckGaps(source, header, layout, findings);
    return findings.Take();
}

}  // namespace vlxformat

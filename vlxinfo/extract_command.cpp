// The extract command: the files of an image, and the build list that gives it back.
#include <string>
#include <vector>

#include "command_io.h"
#include "extraction.h"
#include "image_check.h"
#include "image_reader.h"
#include "opened_image.h"
#include "stored_names.h"

namespace vlxinfo {

namespace {

// What extract works on: the image, the plan over every entry, and the entries the names chose.
struct ExtractPlan {
    std::string path;
    std::string directory;
    OpenedImage image;
    ExtractionPlan items;
    std::vector<bool> chosen;  // by directory position
    bool whole = true;         // no names: only the whole image is given back by a build list
};

// What the writing came to: the files written, the chosen entries that had no bytes, the status.
struct ExtractTally {
    std::int64_t written = 0;
    std::size_t unwritten = 0;
    int status = StatusOk;
};

// Reads the image and chooses the entries the names select. Gives -1 to go on, or the status to end with.
int PlanExtract(const Options& options, Io& io, ExtractPlan& plan) {
    plan.path = options.operands[0];
    plan.directory = options.operands[1];
    std::vector<std::string> names(options.operands.begin() + 2, options.operands.end());
    if (int status = ReadImage(plan.path, options, io, plan.image); status >= 0) return status;
    // Planned over every entry, so an entry has the same file name whatever else is extracted.
    plan.items = ExtractionPlan(plan.image.header, plan.image.layout);
    std::vector<std::string> unmatched;
    plan.chosen = SelectEntries(plan.image.header, plan.items, names, unmatched);
    for (const std::string& name : unmatched) io.Error(plan.path, "holds no entry named " + ShownName(name) + "; nothing written");
    if (!unmatched.empty()) return io.Finish(StatusFailed);
    plan.whole = names.empty();
    return -1;
}

// The plan's indexes of the files to write: the chosen entries whose bytes overlap no other's.
std::vector<std::uint32_t> ToWrite(const ExtractPlan& plan) {
    std::vector<std::uint32_t> indexes;
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        if (plan.chosen[plan.items.Position(index)] && !plan.items.Overlaps(index)) {
            indexes.push_back(static_cast<std::uint32_t>(index));
        }
    }
    return indexes;
}

// Every file the run will write, the build list first.
std::vector<std::string> ExtractTargets(const ExtractPlan& plan) {
    std::vector<std::string> targets;
    if (plan.whole) targets.push_back(plan.directory + "/" + std::string(ListName));
    for (std::uint32_t index : ToWrite(plan)) targets.push_back(plan.directory + "/" + plan.items.FileName(index));
    return targets;
}

// Writes one file and its line. Gives -1 to go on, or the status to end with.
int WriteEntry(const ExtractPlan& plan, const ExtractItem& item, bool force, Io& io) {
    std::string target = plan.directory + "/" + item.fileName;
    support::NewFile file;
    std::string failure;
    if (!file.Create(target, force)) return io.Error(target, file.Failure());
    if (!CopyOut(*plan.image.source, item.offset, item.length, file, failure)) return io.Error(plan.path, failure);
    if (!file.Close()) return io.Error(target, file.Failure());
    const DirectoryEntry& entry = plan.image.header.entries[item.position];
    io.Line(Right(std::to_string(entry.index), 5) + "  " + Left(item.fileName, 14) + " " +
            Right(std::to_string(item.length), 10) + " bytes");
    for (const std::string& note : item.notes) io.Line("       not rebuilt as stored: " + note);
    return -1;
}

// Writes the chosen files in their write order, up to the first that cannot be written. Gives -1 to
// go on, or the status to end with.
int WriteEntries(const ExtractPlan& plan, bool force, Io& io, ExtractTally& tally) {
    std::vector<std::uint32_t> indexes = ToWrite(plan);
    for (std::uint32_t order : WriteOrder(indexes.size(), [&](std::size_t i) { return plan.items.FileName(indexes[i]); })) {
        const ExtractItem item = plan.items[indexes[order]];
        if (int failed = WriteEntry(plan, item, force, io); failed >= 0) return failed;
        ++tally.written;
        if (!item.lengthFits) tally.status = StatusProblems;
    }
    return -1;
}

// An entry whose offset lies outside the image has no bytes to write, and one whose bytes overlap an
// earlier entry's is not written: said, never skipped silently.
void ReportUnplaced(const ExtractPlan& plan, Io& io, ExtractTally& tally) {
    const ImageHeader& header = plan.image.header;
    const DirectoryTable& entries = header.entries;
    ForEachOverlap(header, plan.image.layout, [&](std::size_t position, std::size_t earlier) {
        if (!plan.chosen[position]) return;
        const DirectoryEntry entry = entries[position];
        io.Line(Right(std::to_string(entry.index), 5) + "  " + Left(ShownName(vlxformat::TrimmedName(entry.name)), 14) +
                " not written: its bytes at " + OffsetText(entry.offset) + " overlap those of " + EntryLabel(entries[earlier]));
        ++tally.unwritten;
        tally.status = StatusProblems;
    });
    std::vector<bool> planned(entries.size(), false);
    for (std::size_t index = 0; index < plan.items.size(); ++index) planned[plan.items.Position(index)] = true;
    for (std::size_t position = 0; position < planned.size(); ++position) {
        if (planned[position] || !plan.chosen[position]) continue;
        const DirectoryEntry& entry = entries[position];
        io.Line(Right(std::to_string(entry.index), 5) + "  " + Left(ShownName(vlxformat::TrimmedName(entry.name)), 14) +
                " not written: its offset " + OffsetText(entry.offset) + " lies outside the image");
        ++tally.unwritten;
        tally.status = StatusProblems;
    }
}

// Gives -1 to go on, or the status to end with.
int WriteBuildList(const ExtractPlan& plan, bool force, Io& io) {
    std::string list = ExtractList(plan.items);
    std::string listPath = plan.directory + "/" + std::string(ListName);
    support::NewFile listFile;
    if (!listFile.Create(listPath, force) ||
        !listFile.Write({reinterpret_cast<const std::uint8_t*>(list.data()), list.size()}) || !listFile.Close()) {
        return io.Error(listPath, listFile.Failure());
    }
    return -1;
}

// The last line of a whole extraction: whether the rebuild gives this image back, which it does only
// when the image is exactly what vlxbuild makes.
void ReportRebuild(const ExtractPlan& plan, const ExtractTally& tally, Io& io) {
    std::vector<Finding> findings = CheckImage(*plan.image.source, plan.image.whole);
    std::size_t problems = 0;
    for (const Finding& finding : findings) problems += finding.severity == Severity::Problem;
    std::size_t unrebuilt = tally.unwritten;
    // An entry not written is counted once, by the lines of ReportUnplaced.
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        unrebuilt += !plan.items.Overlaps(index) && !plan.items[index].rebuilds;
    }
    std::string summary = Counted(tally.written, "file", "files") + " and " + std::string(ListName) + " written to " + plan.directory;
    // Inside a larger file too, since a length that is not unique counts as an entry not as stored.
    if (problems == 0 && unrebuilt == 0) {
        io.Line(summary + "; vlxbuild " + std::string(ListName) + " there builds the image byte for byte");
    } else {
        std::string why = unrebuilt > 0 ? Counted(static_cast<std::int64_t>(unrebuilt), "entry", "entries") + " not as stored"
                                        : "the image does not follow the format (vlxinfo check tells why)";
        io.Line(summary + "; a rebuild differs from the image: " + why);
    }
}

}  // namespace

int RunExtract(const Options& options, Io& io) {
    ExtractPlan plan;
    if (int status = PlanExtract(options, io, plan); status >= 0) return status;
    if (!MakeDirectory(plan.directory, io)) return StatusFailed;
    if (!NamesAreFree(ExtractTargets(plan), plan.image.file.Identity(), options.force, io)) return io.Finish(StatusFailed);
    ExtractTally tally;
    if (int failed = WriteEntries(plan, options.force, io, tally); failed >= 0) return io.Finish(failed);
    ReportUnplaced(plan, io, tally);
    if (!plan.whole) {
        io.Line(Counted(tally.written, "file", "files") + " written to " + plan.directory);
        return io.Finish(tally.status);
    }
    if (int failed = WriteBuildList(plan, options.force, io); failed >= 0) return io.Finish(failed);
    ReportRebuild(plan, tally, io);
    return io.Finish(tally.status);
}

}  // namespace vlxinfo

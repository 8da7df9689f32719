// The deps command: the rule of an image built from a build list, or of a joined level file, on
// standard output or written whole to a file.
#include <filesystem>

#include "command_io.h"
#include "list_file.h"
#include "make_rules.h"
#include "merge_inputs.h"
#include "own_files.h"
#include "rule_paths.h"
#include "same_file.h"
#include "stored_names.h"
#include "utf8_path.h"

namespace vlxinfo {

using namespace vlxformat;

namespace {

// Writes the rule whole, through ReplacedFile (a new file of a fresh name beside the target, renamed
// over it once complete, so a failed run leaves the old rule as it was).
int WriteWhole(const std::string& target, const std::string& text, Io& io) {
    support::ReplacedFile file("vlxinfo");
    if (!file.Open(target) || !file.Write(text) || !file.Commit()) return io.Error(target, file.Failure());
    return StatusOk;
}

// The target, the build list and then every file it lists, missing ones included; searched gets the
// directories where a case-blind lookup chose.
int ListInputs(const Options& options, Io& io, std::vector<std::string>& prerequisites, std::vector<std::string>& searched) {
    const std::string& list = options.operands[0];
    std::vector<ListedFile> listed;
    std::string listPath;
    std::string reason;
    if (!ReadListedFiles(options.directory.value_or(""), list, listPath, listed, reason)) {
        return io.Error(listPath.empty() ? list : listPath, reason);
    }
    prerequisites.push_back(listPath);
    searched = SearchedDirectories(DirectoryPrefix(options.directory.value_or("")), list, listPath);
    // An image named in its own list (vlxbuild copies it as far as it has written it) is no
    // prerequisite of itself: make drops such a rule with a warning, ninja fails every run on it.
    const std::optional<FileIdentity> image = IdentityOf(options.operands[1]);
    for (const ListedFile& file : listed) {
        // Also for a line left out below: an entry made there later may be another file.
        searched.insert(searched.end(), file.searched.begin(), file.searched.end());
        if (!file.resolved.empty() && SameFile(IdentityOf(file.resolved), image)) {
            io.Error(ShownName(file.line), "listed in " + list + ", but it is the image itself; left out of its prerequisites", 0);
        } else if (!file.resolved.empty()) {
            prerequisites.push_back(file.resolved);
        } else {
            std::string shown = ShownName(file.line) + (file.cut ? "..." : "");
            io.Error(shown, "listed in " + list + (file.cut ? " on a line longer than 255 characters, so it" : ", but it") +
                                " names no file vlxbuild can open; left out of the rule", 0);
        }
    }
    return -1;
}

// The name in its shortest form from here (rule_paths.h); a ".." kept after a symbolic link is said.
std::string ShortestName(const std::string& name, Io& io) {
    std::vector<std::string> linked;
    std::string shortest = RulePath(name, linked);
    for (const std::string& link : linked) {
        io.Error(ShownName(name), "\"..\" kept after " + ShownName(link) + ", a symbolic link: the directory above where it "
                                  "leads, which make ties to no other name of it", 0);
    }
    return shortest;
}

std::optional<RuleReader> ReaderOf(const std::optional<std::string>& word) {
    if (!word) return RuleReader::Both;
    if (*word == "make") return RuleReader::Make;
    if (*word == "ninja") return RuleReader::Ninja;
    return std::nullopt;
}

}  // namespace

int RunDeps(const Options& options, Io& io) {
    const std::optional<RuleReader> reader = ReaderOf(options.ruleFor);
    if (!reader) return io.Usage("'" + *options.ruleFor + "' is not a reader for --for (make or ninja)");
    std::vector<std::string> prerequisites;
    std::vector<std::string> searched;
    std::size_t emptyFrom = 1;
    if (options.levels) {
        std::string failed;
        std::string reason;
        if (!MergeInputs(options.operands[0], prerequisites, searched, failed, reason)) {
            return io.Error(ShownName(failed), reason);
        }
        // lvlmerge never joins its destination, also when its name matches *.APK.
        const std::optional<FileIdentity> joined = IdentityOf(options.operands[1]);
        std::erase_if(prerequisites, [&](const std::string& name) { return SameFile(IdentityOf(name), joined); });
        emptyFrom = 0;
    } else if (int status = ListInputs(options, io, prerequisites, searched); status >= 0) {
        return status;
    }
    // The directories after the files: what make and ninja look at is their time, changed by any
    // entry made or removed there.
    prerequisites.insert(prerequisites.end(), searched.begin(), searched.end());
    for (std::string& name : prerequisites) name = ShortestName(name, io);
    std::string rule;
    std::vector<RuleRefusal> refused;
    if (!DependencyRule(options.operands[1], prerequisites, emptyFrom, *reader, rule, refused)) {
        const std::string reads = reader == RuleReader::Both ? " read" : " reads";
        for (const RuleRefusal& name : refused) {
            io.Error(ShownName(name.name), "cannot be written in a rule that " + std::string(ReaderWords(*reader)) + reads +
                                               " as written: it " + name.reason);
        }
        return io.Error(ShownName(options.operands[1]), "no rule written");
    }
    if (options.output) {
        // The rule never takes the place of a file it names: its target (the image) or an input (the
        // build list given as the output).
        if (support::SameRegularFile(options.operands[1], *options.output)) {
            return io.Error(*options.output, "is " + ShownName(options.operands[1]) + ", the target of the rule; nothing written");
        }
        for (const std::string& input : prerequisites) {
            if (support::SameRegularFile(input, *options.output)) {
                return io.Error(*options.output, "is " + ShownName(input) + ", an input of the rule; nothing written");
            }
        }
        return io.Finish(WriteWhole(*options.output, rule, io));
    }
    io.Text(rule);
    return io.Finish(StatusOk);
}

}  // namespace vlxinfo

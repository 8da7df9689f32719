// The deps command: the rule of an image built from a build list, or of a joined level file, on
// standard output or written whole to a file.
#include <filesystem>

#include "command_io.h"
#include "list_file.h"
#include "make_rules.h"
#include "merge_inputs.h"
#include "own_files.h"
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

// The target, the build list and then every file it lists, missing ones included.
int ListInputs(const Options& options, Io& io, std::vector<std::string>& prerequisites) {
    const std::string& list = options.operands[0];
    std::vector<ListedFile> listed;
    std::string listPath;
    std::string reason;
    if (!ReadListedFiles(options.directory.value_or(""), list, listPath, listed, reason)) {
        return io.Error(listPath.empty() ? list : listPath, reason);
    }
    prerequisites.push_back(listPath);
    // An image named in its own list (vlxbuild copies it as far as it has written it) is no
    // prerequisite of itself: make drops such a rule with a warning, ninja fails every run on it.
    const std::optional<FileIdentity> image = IdentityOf(options.operands[1]);
    for (const ListedFile& file : listed) {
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

}  // namespace

int RunDeps(const Options& options, Io& io) {
    std::vector<std::string> prerequisites;
    std::size_t emptyFrom = 1;
    if (options.levels) {
        std::string failed;
        std::string reason;
        if (!MergeInputs(options.operands[0], prerequisites, failed, reason)) return io.Error(ShownName(failed), reason);
        // lvlmerge never joins its destination, also when its name matches *.APK.
        const std::optional<FileIdentity> joined = IdentityOf(options.operands[1]);
        std::erase_if(prerequisites, [&](const std::string& name) { return SameFile(IdentityOf(name), joined); });
        emptyFrom = 0;
    } else if (int status = ListInputs(options, io, prerequisites); status >= 0) {
        return status;
    }
    std::string rule;
    std::vector<RuleRefusal> refused;
    if (!DependencyRule(options.operands[1], prerequisites, emptyFrom, rule, refused)) {
        for (const RuleRefusal& name : refused) {
            io.Error(ShownName(name.name), "cannot be written in a rule that make and ninja read as written: it " + name.reason);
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

// A standard output that fails ends every tool with a failure status, never 0 and never by SIGPIPE:
// 101 on a full device, EPIPE on a pipe whose reader has gone. These rows are the usage text, the
// same for each tool; the rows of each tool's real runs (what they leave behind when the console
// fails halfway) are with that tool's other rows.
#include <cerrno>

#include "matrix.h"

std::vector<FailureRow> ConsoleRows() {
    std::vector<FailureRow> rows;
    for (const std::string tool : {"vlxbuild", "vlxpatch", "headcopy", "lvlcarve", "lvlmerge"}) {
        rows.push_back({.name = tool + "_101_usage_on_full_device", .tool = tool,
                        .options = Options([](RunOptions& o) { o.stdoutPath = "/dev/full"; }), .status = 101});
        rows.push_back({.name = tool + "_32_usage_on_closed_pipe", .tool = tool,
                        .options = Options([](RunOptions& o) { o.stdoutClosedPipe = true; }), .status = EPIPE});
    }
    return rows;
}

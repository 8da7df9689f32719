// The failure matrix: one row per tool and failure class, made for real, with what must hold after.
#pragma once

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "test_bytes.h"
#include "tool_runner.h"

// The uid that the access-denied rows drop to: the files belong to root and may not be written.
inline constexpr uid_t NobodyUid = 65534;

struct FailureRow {
    std::string name;   // <tool>_<class>_<case>: names what broke
    std::string tool;
    std::vector<std::string> words = {};
    std::function<void(const TempDir&)> setup = {};                 // inputs, before the run
    std::function<void(const TempDir&, RunOptions&)> options = {};  // how the failure is made
    // strace's words that inject a failed system call (FailingCall): the tool runs under strace, and
    // the row skips with a reason where strace cannot trace.
    std::vector<std::string> injected = {};
    int status = 0;
    // Console: these lines, then the fatal report when fatal is set; with outputPrefix the lines
    // need only begin the output (an interrupted run, or one that stops at a point not known ahead).
    std::vector<std::string> lines = {};
    bool fatal = false;
    bool outputPrefix = false;
    // The output is a non-empty prefix of the lines, which are the complete run's text: an interrupt
    // cut it, and nothing was written twice.
    bool outputCut = false;
    std::set<std::string> outputs = {};               // files the run may change; every other file must not
    std::function<void(const TempDir&)> check = {};   // what must hold for the outputs afterwards
};

// Test names show the row's name rather than its bytes.
inline void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }

// Makes dir and everything below it usable by the unprivileged uid, except that files stay root's
// with mode 0644 so they may not be written.
void OpenToNobody(const TempDir& dir);

// Pieces the rows are made of.
using Setup = std::function<void(const TempDir&)>;
using Making = std::function<void(const TempDir&, RunOptions&)>;
Making Options(std::function<void(RunOptions&)> set);
Setup Then(Setup first, Setup second);
Setup Fifo(const std::string& name);
// A socket of that name (bound, with nobody listening).
Setup Socket(const std::string& name);
// A symbolic link of that name to a device, e.g. /dev/zero (a build list line that begins with "/"
// is a comment, so a device is listed through a link).
Setup LinkTo(const std::string& name, const std::string& target);
// A link of that name to a pseudo-terminal whose other side stays open to the end of the test.
Setup Terminal(const std::string& name);
// The directory below the scratch directory (or the scratch directory itself) mounted read-only.
Making ReadOnlyMount(const std::string& subdirectory = "");
// The run as the unprivileged user, for whom the files may not be written (when the suite does not
// run as root: the files are made read-only for the user who runs it).
Making AsNobody();
// The signal once the tool sleeps (to its process group: as a terminal sends it).
Making Signal(int signal, bool group = false);
// The signal once the tool waits to open this file of the scratch directory, on which the runner
// holds a write lease (the row skips where no lease can be taken).
Making SignalWhileOpening(const std::string& name, int signal);
// The file is cut to size bytes just before the tool first reads it (a preloaded shim).
Making ShrinksWhenRead(const std::string& name, long size);
// The signal once the tool is blocked in a write.
Making SignalWhileWriting(int signal);
// The run without these standard handles (0, 1, 2), as a shell starts it after `>&-`.
Making WithoutHandles(std::vector<int> handles);
// The signal once the tool waits to write console text into a pipe that nobody reads; the tool must
// end without the reader.
Making SignalWithStalledReader(int signal);
// The signal right after the count-th console write holding the text has reached standard output
// (any write when the text is empty), with standard output on this file.
Making SignalJustAfterConsoleWrite(int signal, const std::string& log, const std::string& text = "", int count = 1);
// The file holds a non-empty prefix of the complete text.
Setup PrefixOf(const std::string& name, const std::string& complete);
// An image cut off by a fatal stop or an interrupt: it lacks the magic that a complete image begins
// with (its first four bytes are zeros), whatever its length; size -1 takes any length.
Setup CutImage(const std::string& name, long size = -1);
// The file does not exist after the run (the tool stopped before it made it).
Setup Absent(const std::string& name);
// A file cut off by a fatal stop: shorter than the complete one, and what it holds is its start.
Setup Shorter(const std::string& name, std::size_t complete, const std::string& head);

std::vector<FailureRow> ImageToolRows();   // vlxbuild, vlxpatch, headcopy
std::vector<FailureRow> LevelToolRows();   // lvlcarve, lvlmerge, apack
std::vector<FailureRow> ConsoleRows();     // the usage text of the five tools on a failing console

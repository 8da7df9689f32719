// What the commands share: their options, their output streams, and a few forms of text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "byte_access.h"
#include "command_line.h"
#include "own_files.h"
#include "own_tool.h"

namespace vlxinfo {

using namespace support;

class JsonWriter;

extern const char* const UsageText;

struct Options {
    std::string command;
    std::vector<std::string> operands;
    std::optional<std::int64_t> offset;
    bool offsetAuto = false;               // --offset auto: the only image (or joined file) find sees
    bool json = false;
    std::optional<std::string> svg;
    std::optional<std::string> pack;       // levels --pack: the level pack to write ("-": standard output)
    bool force = false;
    std::optional<std::int64_t> show;
    std::optional<std::string> directory;  // -C: where vlxbuild will run
    std::optional<std::string> output;     // -o: the file deps writes its rule to
    bool levels = false;                   // deps --levels
    std::optional<std::string> ruleFor;    // deps --for: make or ninja
};


class Io {
public:
    // outClosed: standard output was closed when the tool started (and is the null device now), so
    // text written to out is lost.
    Io(std::FILE* out, std::FILE* err, bool outClosed = false) : out_(out), err_(err), outClosed_(outClosed) {}
    void Line(std::string_view text) {
        Text(text);
        Text("\n");
    }
    // Each LF goes out as the system's line end.
    void Text(std::string_view text) {
        wrote_ = true;
        WriteText(out_, text);
    }
    // Bytes of a file as they are (cat): never a line end changed, on any system.
    void Bytes(std::span<const std::uint8_t> bytes) {
        wrote_ = true;
        std::fwrite(bytes.data(), 1, bytes.size(), out_);
    }
    // A write to standard output has failed (a long output stops there).
    bool WriteFailed() const { return std::ferror(out_) != 0; }
    int Error(std::string_view file, std::string_view reason, int status = StatusFailed) {
        WriteText(err_, "vlxinfo: " + std::string(file) + ": " + std::string(reason) + "\n");
        return status;
    }
    // The reason and the usage lines, on standard error.
    int Usage(std::string_view reason);
    // A result that could not be written is a failure, also when it was the last line.
    int Finish(int status) {
        if (std::fflush(out_) != 0 || std::ferror(out_)) return Error("standard output", "write error");
        if (outClosed_ && wrote_) return Error("standard output", "it was closed");
        return status;
    }

private:
    std::FILE* out_;
    std::FILE* err_;
    bool outClosed_;
    bool wrote_ = false;
};


std::string Right(std::string text, std::size_t width);
std::string Left(std::string text, std::size_t width);
// "1 entry", "2 entries"
std::string Counted(std::int64_t count, std::string_view one, std::string_view many);

// Tries every output name before anything is written, so a refusal leaves the directory as it was:
// a name that is the input itself (under any name or link; standard input's file too) or a directory
// is always refused, one that exists unless replace is set. Names each refused one and gives false
// when there is any.
bool NamesAreFree(const std::vector<std::string>& targets, const std::optional<support::FileIdentity>& input, bool replace,
                  Io& io);

// Makes the directory and its parents where missing; names it and gives false when it is no directory then.
bool MakeDirectory(const std::string& directory, Io& io);

// Sends what the document holds so far once it has grown to a piece, so a long document goes out in
// pieces and memory stays bounded.
void SendJsonPiece(JsonWriter& json, Io& io);

// The commands, each with its operands checked by the command line.
int RunList(const Options& options, Io& io);
int RunMap(const Options& options, Io& io);
int RunExtract(const Options& options, Io& io);
int RunCheck(const Options& options, Io& io);
int RunDeps(const Options& options, Io& io);
int RunLevels(const Options& options, Io& io);
int RunCat(const Options& options, Io& io);
int RunDiff(const Options& options, Io& io);
int RunFind(const Options& options, Io& io);

// What find sees in a file: how many of a kind, and the first offsets.
struct FoundOffsets {
    std::int64_t count = 0;
    std::vector<std::int64_t> first;  // up to ShownOffsets
    bool failed = false;              // the file could not be read
};
inline constexpr std::size_t ShownOffsets = 10;
// The images, or the joined files, in the source. For diff both kinds: the images when there are
// any, else the joined files.
enum class Sought { Images, Joined, ImagesElseJoined };
FoundOffsets FindOffsets(vlxformat::ByteSource& source, Sought sought);
// "; the file holds an image at offset 8192 (--offset 8192 reads it)", or where several lie; empty
// when none.
std::string WhereTheyLie(const FoundOffsets& found, std::string_view one, std::string_view many);
// --offset auto: the offset of the only one found, or the status to end with (the list named).
std::optional<std::int64_t> AutoOffset(vlxformat::ByteSource& source, Sought sought, const std::string& path, Io& io,
                                       int& status);

}  // namespace vlxinfo

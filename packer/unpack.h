// apack -d and -t: the stream read from its file as it is decoded, the output written as it grows.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "own_files.h"

namespace apack {

struct Unpacked {
    enum class Failure { None, Input, Stream, Output };
    Failure failure = Failure::None;
    std::string reason;  // the failure in words
    std::size_t streamSize = 0;
    std::size_t outputSize = 0;
};

// Decodes the input (a file or "-") into the output: a file, made through support's ReplacedFile with
// the mode given and replacing an existing file as `existing` says, "-" for standard output, or none at all for a check. A stream of more than
// streamLimit bytes or an output of more than outputLimit is refused. The output is opened once the
// first piece of it is ready, so a stream found bad within its first piece leaves no output at all.
Unpacked Unpack(const std::string& inputPath, const std::optional<std::string>& outputPath, support::Existing existing,
                std::optional<std::filesystem::perms> mode, std::size_t outputLimit, std::size_t streamLimit);

}  // namespace apack

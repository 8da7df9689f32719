// The files a build list names, read whole as vlxbuild reads them but without the tools' pending
// failure or any other state of the process: for the library, which many threads may call at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace support {

struct ListedFileBytes {
    enum class Result { Read, NoFile, Failed };
    Result result = Result::Failed;
    std::vector<std::uint8_t> bytes;
    int code = 0;  // with Failed: the tools' failure code
};

// The file a path of the tools' kind names, taken from base (a directory ending in "/", empty for
// the current one) unless absolute, matched ignoring letter case: its bytes as far as its size at
// the open (one that ends sooner fails as vlxbuild's copy does, with 100), or NoFile where vlxbuild's
// probe finds none (a missing file, a directory, anything that is no regular file, a path that
// cannot exist or may not be read).
ListedFileBytes ReadListedFile(std::string_view path, const std::string& base);

}  // namespace support

// The image a command reads: the input (a file or standard input), the window from --offset, and
// the header and layout once read.
#pragma once

#include <memory>
#include <string>

#include "byte_source.h"
#include "command_io.h"
#include "image_reader.h"
#include "layout_inference.h"

namespace vlxinfo {

struct OpenedImage {
    FileSource file;
    std::unique_ptr<SourceWindow> window;
    ByteSource* source = nullptr;
    ImageHeader header;
    ImageLayout layout;
    bool whole = true;
    std::int64_t offset = 0;  // of the window, in the file
};

// Opens the input and the window of --offset (auto: of the only one of the kind sought that find
// sees); a joined file inside a larger one ends at its first end marker. Gives -1 to go on, or the status to end with (the
// error named on standard error).
int OpenImage(const std::string& path, const Options& options, Io& io, OpenedImage& image,
              Sought sought = Sought::Images);

// Opens and reads header and layout, for the commands that need a readable image. Gives -1 to go on,
// or the status to end with.
int ReadImage(const std::string& path, const Options& options, Io& io, OpenedImage& image);
// The reading of ReadImage, on an image OpenImage has opened.
int ReadOpenedImage(const std::string& path, Io& io, OpenedImage& image);

}  // namespace vlxinfo

// Where images and joined level files lie inside a larger file, such as a game binary that vlxpatch
// wrote an image into: every magic is a candidate, and only a header that is plausible and
// consistent with its layout is taken, so a magic that stands there by chance is passed over.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "byte_access.h"
#include "vlxcore.h"

namespace vlxformat {

// What is found is the face's record of it, one type for the scan and its callers.
using vlxcore::FoundFile;
using vlxcore::FoundKind;

// Calls found for every image and joined file, in offset order. An image: "MFS" and a zero byte, an
// entry count above 0 and a directory inside the file whose names hold no zero byte, in name order,
// with offsets after the header, multiples of 16 and inside the file, on which the layout rule
// gives every file a length, the first file where vlxbuild places it and no bytes read twice. A
// joined file: "TSRL", then entries of size 0 or of 3 bytes and more ending in 00 or 01 (as every
// stream ends with its end marker) up to the first four zero bytes where an entry would begin, at
// least one entry not empty, none of them an entry of a joined file found before. Time is linear
// in the file (each directory entry and each joined entry is looked at a bounded number of times),
// memory a few blocks and, once a joined file's magic is seen, one bit per byte of the file.
// False when the source cannot be read (its Failure says why).
bool FindFiles(ByteSource& source, const std::function<void(const FoundFile&)>& found);

// "image", "joined"
std::string FoundKindText(FoundKind kind);

}  // namespace vlxformat

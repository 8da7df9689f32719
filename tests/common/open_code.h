// The code that opening a path gives, for the tests of the file calls of both systems.
#pragma once

#include <string>

#include "binary_file.h"

// Opens the path read-only or for reading and writing, closes it again, and gives the code (0 when
// it opened); nothing stays pending.
inline int OpenCode(const std::string& path, bool readOnly) {
    BinaryFile file;
    if (readOnly) {
        OpenReadOnly(file, path, Unchecked);
    } else {
        OpenExisting(file, path, Unchecked);
    }
    int code = TakeIoError();
    if (file.isOpen) Close(file, Unchecked);
    (void)TakeIoError();
    return code;
}

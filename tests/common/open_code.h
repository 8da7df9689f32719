// The code that opening a path gives, for the tests of the file calls of both systems.
#pragma once

#include <string>

#include "binary_file.h"

// Opens the path read-only or for reading and writing, closes it again, and gives the code (0 when
// it opened); nothing stays pending.
inline int OpenCode(const std::string& path, bool readOnly) {
    support::BinaryFile file;
    if (readOnly) {
        support::OpenReadOnly(file, path, support::Unchecked);
    } else {
        support::OpenExisting(file, path, support::Unchecked);
    }
    int code = support::TakeIoError();
    if (file.isOpen) support::Close(file, support::Unchecked);
    (void)support::TakeIoError();
    return code;
}

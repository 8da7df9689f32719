// ProbeFile.
#include "probe.h"

#include "binary_file.h"

bool ProbeFile(std::string_view path) {
    BinaryFile file;
    OpenReadOnly(file, path, Unchecked);
    if (TakeIoError() != 0) return false;
    Close(file, Unchecked);
    (void)TakeIoError();
    return true;
}

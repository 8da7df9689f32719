// One file, one role: the compressor, the level files, the compressed files and the destination
// must be distinct files, or phase 1 or phase 2 would write over a level or lose one from the joined
// file. Names are compared as the system resolves them, and each check is repeated just before a
// file is written, against the files that exist by then: some names reach a file only once phase 1
// has made it (a Windows short name such as LEVE~TPI.APK, a link that dangled until then).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "same_file.h"

namespace lvlmerge {

using namespace support;

class FileRoles {
public:
    FileRoles(std::string_view destination, const std::vector<std::string>& levels);

    // Each check prints the refusal and gives true when a file would take a second role.
    // Before anything runs: the destination is no level file, no compressed file and not the
    // compressor; no compressed file is a level file; no two levels compress into one file.
    bool RefuseBeforeStart();
    // Before a level is compressed: its compressed file is no level file and none that phase 1 has
    // made already.
    bool RefuseBeforeCompressing(std::size_t level);
    // Once a level was compressed: notes the file that was made.
    void NoteCompressed(std::size_t level);
    // Before phase 2 creates the destination: it is no compressed file of this run, no level file
    // and not the compressor.
    bool RefuseBeforeJoining();

private:
    std::string destination_;
    std::vector<std::string> levels_;
    std::vector<std::string> packedNames_;
    // Each file and the level it belongs to.
    std::map<FileIdentity, std::size_t> levelFiles_;
    std::map<FileIdentity, std::size_t> made_;
};

}  // namespace lvlmerge

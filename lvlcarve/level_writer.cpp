// Writing one level file.
#include "level_writer.h"

namespace lvlcarve {

bool LevelWriter::Write(std::string_view name, const FinishedLevel& level, const std::optional<FileIdentity>& pack) {
    MakeLevelText(level, text_);
    if (!CreateForWritingUnless(file_, name, pack)) return false;
    WriteWhole(file_, text_);
    Close(file_);
    return true;
}

}  // namespace lvlcarve

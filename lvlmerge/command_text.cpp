// The compressor's two names and the command text.
#include "command_text.h"

#include "line_rule.h"

namespace lvlmerge {
CompressCommand MakeCompressCommand(std::string_view foundName) {
    CompressCommand command;
    command.levelName = foundName;
    command.packedName = vlxformat::CompressedName(foundName);
    command.text = command.levelName + " " + command.packedName;
    if (command.text.size() > vlxformat::ShortTextLimit) command.text.resize(vlxformat::ShortTextLimit);
    return command;
}

}  // namespace lvlmerge

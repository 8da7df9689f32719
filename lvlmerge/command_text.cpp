// The compressor's two names and the command text.
#include "command_text.h"

#include "line_rule.h"

namespace lvlmerge {

namespace {
constexpr std::string_view PackedExtension = ".APK";
}

CompressCommand MakeCompressCommand(std::string_view foundName) {
    CompressCommand command;
    command.levelName = foundName;
    // For an 8.3 name the last dot is its only one, so this is the base name plus ".APK".
    std::size_t dot = foundName.rfind('.');
    command.packedName = foundName.substr(0, dot);
    command.packedName += PackedExtension;
    command.text = command.levelName + " " + command.packedName;
    if (command.text.size() > ShortTextLimit) command.text.resize(ShortTextLimit);
    return command;
}

}  // namespace lvlmerge

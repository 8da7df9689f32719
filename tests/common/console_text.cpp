// CrLf, for the runners of both systems.
#include "tool_runner.h"

std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Argument words: the command tail split at every character of code 32 or below, with no quoting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace support {

// The words of a command tail, each cut to 255 characters.
std::vector<std::string> SplitArgWords(std::string_view tail);

// Takes the words of the tail as the tool's argument words.
void SetArgWords(std::string_view tail);
int ArgCount();
// Word n, counted from 1, cut to 255 characters; the empty text above ArgCount.
std::string ArgText(int n);
// Word n as a file name: whole, so that a name of more than 255 characters names no file (file
// operations refuse it as a path that cannot exist) rather than the file of its first 255.
std::string ArgName(int n);

}  // namespace support

// UTF-8 inside the tools, UTF-16 at the Win32 calls.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

}  // namespace platform

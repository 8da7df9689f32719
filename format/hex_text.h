// Upper-case hexadecimal text of numbers.
#pragma once

#include <cstdint>
#include <string>

namespace vlxformat {

char HexDigit(std::uint8_t v);
std::string HexByte(std::uint8_t b);
std::string HexWord(std::uint16_t w);
// Eight digits of the 32-bit pattern: -1 gives FFFFFFFF.
std::string HexLong(std::int32_t l);

}  // namespace vlxformat

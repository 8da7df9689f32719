// The name rules of the toolset for the tools of our own: ASCII letters compared without case, the
// wildcard match and the name order of the directory search, the Windows device names, and the
// case-blind resolution of a path (see the core's name_match.h and platform/case_blind.h).
#pragma once

#include "name_match.h"
#include "platform/case_blind.h"
#include "platform/error_codes.h"

namespace support {

using vlxformat::ComesBefore;
using vlxformat::DeviceNameLength;
using vlxformat::FoldedName;
using vlxformat::FoldUpper;
using vlxformat::MatchesPattern;
using platform::ResolvePath;
// What ResolvePath gives for a path that cannot exist.
using platform::CodePathNotFound;

}  // namespace support

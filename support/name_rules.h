// The name rules of the toolset for the tools of our own: ASCII letters compared without case, the
// wildcard match and the name order of the directory search, the Windows device names, and the
// case-blind resolution of a path (see platform/names.h and platform/case_blind.h).
#pragma once

#include "platform/case_blind.h"
#include "platform/error_codes.h"
#include "platform/names.h"

namespace support {

using platform::ComesBefore;
using platform::DeviceNameLength;
using platform::FoldedName;
using platform::FoldUpper;
using platform::MatchesPattern;
using platform::ResolvePath;
// What ResolvePath gives for a path that cannot exist.
using platform::CodePathNotFound;

}  // namespace support

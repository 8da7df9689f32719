// How each system turns a name that does not exist yet into the file that creating it makes (for
// the identity of such names; each system layer defines these).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The name that creating a file by this name (one component, no directory) gives the file: Windows
// drops trailing dots and spaces ("A.APK." is "A.APK"), POSIX takes it as it is.
std::string NameAsCreated(std::string_view name);

// True when the (resolved) path is a symbolic link whose target does not exist, with that target as
// the link holds it: creating the path creates the target. False on a system without such links.
bool DanglingLinkTarget(const std::string& path, std::string& target);

}  // namespace platform

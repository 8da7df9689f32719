// The names of a rule as make and ninja match them: each path in its shortest form from make's
// directory, and the directories whose entries decided a case-blind lookup.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vlxinfo {

// The path without "." components and repeated slashes, and with "D/.." folded away wherever D is no
// symbolic link (isLink asked of the path up to D): through a link, D/.. is the parent of where it
// leads, so there ".." is kept and D goes to linked. "." for a path that folds to nothing; a
// relative path stays relative, an absolute one absolute; with drives, "C:" and "C:/" start a path
// as "/" does (pure).
std::string FoldedPath(std::string_view path, bool drives, const std::function<bool(const std::string&)>& isLink,
                       std::vector<std::string>& linked);
// FoldedPath with the links of the file system.
std::string RulePath(std::string_view path, std::vector<std::string>& linked);

// The directories in which a case-blind lookup took another name than the one written, from the
// path as written (both slashes) and as resolved from base (a directory ending in "/", or empty):
// an entry of the written case made there later, or of a case that sorts first, is what vlxbuild
// takes then. A path found as written, or not found, gives none (pure).
std::vector<std::string> SearchedDirectories(std::string_view base, std::string_view written, std::string_view resolved);

}  // namespace vlxinfo

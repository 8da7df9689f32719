// Folding a rule's paths, and the directories of case-blind lookups.
#include "rule_paths.h"

#include <filesystem>

#include "utf8_path.h"

namespace vlxinfo {

namespace {

// Empty components are kept, so n separators give n + 1 parts: "a//b" gives "a", "" and "b", and
// an empty path gives one empty part. The views point into path, which must outlive them.
std::vector<std::string_view> Components(std::string_view path, std::string_view separators) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find_first_of(separators, start);
        components.push_back(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return components;
        start = end + 1;
    }
}

// Where a path starts that no ".." climbs above: "/", "//" (a network name on Windows), a drive
// letter with or without its slash, or nothing.
std::string_view RootOf(std::string_view path, bool drives) {
    if (path.starts_with("//") && !path.starts_with("///")) return path.substr(0, 2);
    if (path.starts_with('/')) return path.substr(0, 1);
    bool drive = drives && path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    // "C:/a" has the root "C:/", but "C:a" only "C:", which FoldedPath does not treat as absolute.
    if (drive) return path.substr(0, path.size() > 2 && path[2] == '/' ? 3 : 2);
    return {};
}

// No separator is put after the root, which brings its own slash if it has one: "C:" and "a" give
// "C:a".
std::string Joined(std::string_view root, const std::vector<std::string>& components) {
    std::string text(root);
    for (std::size_t i = 0; i < components.size(); ++i) text += (i == 0 ? "" : "/") + components[i];
    return text.empty() ? "." : text;
}

}  // namespace

// "a/b/../c" becomes "a/c" when a/b is no link. When it is one, the path stays as it is and "a/b"
// is added to linked, which is not cleared here.
std::string FoldedPath(std::string_view path, bool drives, const std::function<bool(const std::string&)>& isLink,
                       std::vector<std::string>& linked) {
    const std::string_view root = RootOf(path, drives);
    const bool absolute = root.ends_with('/');
    std::vector<std::string> kept;
    for (std::string_view component : Components(path.substr(root.size()), "/")) {
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (kept.empty() && absolute) continue;  // "/.." is "/"
            // A ".." with nothing to cancel stays, as in "../../a", and so does one that follows a
            // kept "..".
            if (!kept.empty() && kept.back() != "..") {
                std::string upTo = Joined(root, kept);
                // The ".." after a link leads to the parent of the link's target, so dropping the
                // pair could name another file.
                if (!isLink(upTo)) {
                    kept.pop_back();
                    continue;
                }
                linked.push_back(upTo);
            }
        }
        kept.emplace_back(component);
    }
    return Joined(root, kept);
}

std::string RulePath(std::string_view path, std::vector<std::string>& linked) {
    // The standard library knows whether the system's paths start with a drive ("C:").
    const bool drives = std::filesystem::path("C:/").has_root_name();
    return FoldedPath(path, drives, [](const std::string& upTo) {
        std::error_code code;
        // symlink_status looks at the link itself, where status would follow it. A failed look
        // counts as no link, so the ".." is folded.
        return std::filesystem::is_symlink(std::filesystem::symlink_status(support::Utf8Path(upTo), code));
    }, linked);
}

// Pairs the written components with the resolved ones; where the spelling differs, the directory
// holding that component is listed. With base "d/", "Sub/A.BIN" resolved to "d/sub/a.bin" gives
// "d" and "d/sub".
std::vector<std::string> SearchedDirectories(std::string_view base, std::string_view written, std::string_view resolved) {
    std::vector<std::string> directories;
    bool absolute = written.starts_with('/') || written.starts_with('\\');
    // A relative path is compared without the base, which written does not hold; if resolved does
    // not begin with it, nothing is listed.
    if (!absolute && base.size() <= resolved.size() && resolved.starts_with(base)) resolved.remove_prefix(base.size());
    else if (!absolute) return directories;
    std::vector<std::string_view> asWritten = Components(written, "/\\");
    std::vector<std::string_view> found = Components(resolved, "/");
    // With unequal counts the components cannot be paired.
    if (asWritten.size() != found.size()) return directories;
    std::string before = absolute ? "" : std::string(base);
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (asWritten[i] != found[i]) {
            std::string directory = before;
            // The size test keeps the root directory "/" from becoming empty and then being listed
            // as ".".
            if (directory.size() > 1 && directory.ends_with('/')) directory.pop_back();
            directories.push_back(directory.empty() ? "." : directory);
        }
        // Grows by the resolved spelling, so a later directory is named as it was found, not as it
        // was written.
        before += std::string(found[i]) + "/";
    }
    return directories;
}

}  // namespace vlxinfo

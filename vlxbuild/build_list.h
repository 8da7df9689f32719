// The build list: one entry per usable path line of the list file, in list order and, after the
// name sort, in name order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image_plan.h"
#include "same_file.h"

namespace vlxbuild {

struct BuildEntry : vlxformat::PlannedFile {
    std::optional<support::FileIdentity> identity;  // the file opened when planning
};

// The entries in the current order: list order until the name sort, name order from then on.
struct BuildList {
    std::vector<BuildEntry> entries;
    std::optional<support::FileIdentity> identity;  // of the list file, taken while it was read

    std::int32_t EntryCount() const;
};

// A new entry with every field zero, at the end; valid until the next one is appended.
BuildEntry& AppendEntry(BuildList& list);
// Prints the "- Adding" line; a path that ProbeFile refuses gets the "not found" line and no entry,
// and so does a path line that was cut: its first 255 characters would name another file.
void AddListedFile(BuildList& list, std::string_view path, bool cut = false);
// Reads the build list file line by line; empty lines and lines starting with "/" are skipped.
void ReadBuildList(std::string_view listPath, BuildList& list);

}  // namespace vlxbuild

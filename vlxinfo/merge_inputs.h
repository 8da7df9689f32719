// What lvlmerge run in a directory reads, for the rule of the joined level file it writes there.
#pragma once

#include <string>
#include <vector>

namespace vlxinfo {

// The paths, from the current directory, of the compressor APACK.EXE (listed whether or not it is
// there yet), every level file (*.LEV) and every compressed file (*.APK) that is no level's, which
// lvlmerge joins too; matched, left out (hidden names) and ordered as lvlmerge's directory search
// does; searched gets the directories whose entries decide that (DIR, and where the compressor's
// case-blind lookup chose). False, with the path that failed (the directory, or a name of the search that cannot be
// looked at) and the reason set, when the directory cannot be listed as lvlmerge lists it.
bool MergeInputs(const std::string& directory, std::vector<std::string>& paths, std::vector<std::string>& searched,
                 std::string& failed, std::string& reason);

}  // namespace vlxinfo

// The numbers of the source files in the fatal report. The table only grows: a new file takes the
// next free number at the end, and a number is never reused, so a report keeps naming the same file
// across releases. A test checks that every source file of the programs has a row.
#include "tool_frame.h"

namespace {

// Maps the path of a source file to the fixed 16-bit number that the fatal report prints in its
// place. SourceFileNumber walks the whole table, lets EndsWithRow compare each row with the end of
// the given path, and keeps the number of the longest row that fits. Rows are matched from the end
// because the path in a source_location may carry folders in front of the top of the source tree.
// Nothing here allocates or keeps state between calls, which suits a lookup made while the tool is
// already ending on a failure.
struct SourceRow {
    // FatalReportText prints it as four hex digits, so 0x0043 shows as 0043.
    std::uint16_t number;
    // Compared byte for byte, so upper and lower case count.
    std::string_view path;  // from the top of the source tree
};

// The lookup reads every row, so order means nothing to it and rows from 0x0052 on can leave the
// alphabetical run before them. Paths must differ: of two equal rows the first would win and the
// second number would never be reported.
constexpr SourceRow SourceRows[] = {
    {0x0001, "headcopy/headcopy.cpp"},
    {0x0002, "headcopy/headcopy.h"},
    {0x0003, "headcopy/main.cpp"},
    {0x0004, "lvlcarve/level_scanner.cpp"},
    {0x0005, "lvlcarve/level_scanner.h"},
    {0x0006, "lvlcarve/level_writer.cpp"},
    {0x0007, "lvlcarve/level_writer.h"},
    {0x0008, "lvlcarve/lvlcarve.cpp"},
    {0x0009, "lvlcarve/lvlcarve.h"},
    {0x000A, "lvlcarve/main.cpp"},
    {0x000B, "lvlmerge/command_text.cpp"},
    {0x000C, "lvlmerge/command_text.h"},
    {0x000D, "lvlmerge/joined_file.cpp"},
    {0x000E, "lvlmerge/joined_file.h"},
    {0x000F, "lvlmerge/lvlmerge.cpp"},
    {0x0010, "lvlmerge/lvlmerge.h"},
    {0x0011, "lvlmerge/main.cpp"},
    {0x0012, "packer/cli.cpp"},
    {0x0013, "packer/cli.h"},
    {0x0014, "packer/decoder.cpp"},
    {0x0015, "packer/decoder.h"},
    {0x0016, "packer/encoder.cpp"},
    {0x0017, "packer/encoder.h"},
    {0x0018, "packer/file_io.cpp"},
    {0x0019, "packer/file_io.h"},
    {0x001A, "packer/format.h"},
    {0x001B, "packer/main.cpp"},
    {0x001C, "packer/match_finder.cpp"},
    {0x001D, "packer/match_finder.h"},
    {0x001E, "packer/parser.cpp"},
    {0x001F, "packer/parser.h"},
    {0x0020, "packer/token.h"},
    {0x0021, "support/args.cpp"},
    {0x0022, "support/args.h"},
    {0x0023, "support/binary_file.cpp"},
    {0x0024, "support/binary_file.h"},
    {0x0025, "support/block_copy.cpp"},
    {0x0026, "support/block_copy.h"},
    {0x0027, "support/console.cpp"},
    {0x0028, "support/console.h"},
    {0x0029, "support/hex_text.cpp"},
    {0x002A, "support/hex_text.h"},
    {0x002B, "support/integer_text.cpp"},
    {0x002C, "support/integer_text.h"},
    {0x002D, "support/io_error.cpp"},
    {0x002E, "support/io_error.h"},
    {0x002F, "support/line_rule.h"},
    {0x0030, "support/path_split.cpp"},
    {0x0031, "support/path_split.h"},
    {0x0032, "support/platform/case_blind.cpp"},
    {0x0033, "support/platform/case_blind.h"},
    {0x0034, "support/platform/dir_search.cpp"},
    {0x0035, "support/platform/dir_search.h"},
    {0x0036, "support/platform/error_codes.cpp"},
    {0x0037, "support/platform/error_codes.h"},
    {0x0038, "support/platform/posix_io.cpp"},
    {0x0039, "support/platform/posix_io.h"},
    {0x003A, "support/platform/process.cpp"},
    {0x003B, "support/platform/process.h"},
    {0x003C, "support/platform/signals.cpp"},
    {0x003D, "support/platform/signals.h"},
    {0x003E, "support/probe.cpp"},
    {0x003F, "support/probe.h"},
    {0x0040, "support/text_file.cpp"},
    {0x0041, "support/text_file.h"},
    {0x0042, "support/tool_frame.cpp"},
    {0x0043, "support/tool_frame.h"},
    {0x0044, "vlxbuild/build_list.cpp"},
    {0x0045, "vlxbuild/build_list.h"},
    {0x0046, "vlxbuild/image_writer.cpp"},
    {0x0047, "vlxbuild/image_writer.h"},
    {0x0048, "vlxbuild/layout.cpp"},
    {0x0049, "vlxbuild/layout.h"},
    {0x004A, "vlxbuild/main.cpp"},
    {0x004B, "vlxbuild/name_order.cpp"},
    {0x004C, "vlxbuild/name_order.h"},
    {0x004D, "vlxbuild/vlxbuild.cpp"},
    {0x004E, "vlxbuild/vlxbuild.h"},
    {0x004F, "vlxpatch/main.cpp"},
    {0x0050, "vlxpatch/vlxpatch.cpp"},
    {0x0051, "vlxpatch/vlxpatch.h"},
    {0x0052, "support/source_numbers.cpp"},
    {0x0053, "support/platform/file_identity.cpp"},
    {0x0054, "support/platform/file_identity.h"},
    {0x0055, "support/same_file.cpp"},
    {0x0056, "support/same_file.h"},
    {0x0057, "support/platform/console_io.cpp"},
    {0x0058, "support/platform/console_io.h"},
    {0x0059, "support/platform/ending_signals.h"},
    {0x005A, "support/platform/standard_handles.cpp"},
    {0x005B, "support/platform/standard_handles.h"},
    {0x005C, "vlxbuild/console_texts.h"},
    {0x005D, "vlxinfo/bank_map.cpp"},
    {0x005E, "vlxinfo/bank_map.h"},
    {0x005F, "vlxinfo/byte_source.cpp"},
    {0x0060, "vlxinfo/byte_source.h"},
    {0x0061, "vlxinfo/command_io.cpp"},
    {0x0062, "vlxinfo/command_io.h"},
    {0x0063, "vlxinfo/command_line.cpp"},
    {0x0064, "vlxinfo/command_line.h"},
    {0x0065, "vlxinfo/extraction.cpp"},
    {0x0066, "vlxinfo/extraction.h"},
    {0x0067, "vlxinfo/image_check.cpp"},
    {0x0068, "vlxinfo/image_check.h"},
    {0x0069, "vlxinfo/image_commands.cpp"},
    {0x006A, "vlxinfo/image_reader.cpp"},
    {0x006B, "vlxinfo/image_reader.h"},
    {0x006C, "vlxinfo/joined_levels.cpp"},
    {0x006D, "vlxinfo/joined_levels.h"},
    {0x006E, "vlxinfo/json_text.cpp"},
    {0x006F, "vlxinfo/json_text.h"},
    {0x0070, "vlxinfo/layout_inference.cpp"},
    {0x0071, "vlxinfo/layout_inference.h"},
    {0x0072, "vlxinfo/level_commands.cpp"},
    {0x0073, "vlxinfo/list_compare.cpp"},
    {0x0074, "vlxinfo/list_compare.h"},
    {0x0075, "vlxinfo/list_file.cpp"},
    {0x0076, "vlxinfo/list_file.h"},
    {0x0077, "vlxinfo/main.cpp"},
    {0x0078, "vlxinfo/stored_names.cpp"},
    {0x0079, "vlxinfo/stored_names.h"},
    {0x007A, "packer/exact_parser.cpp"},
    {0x007B, "packer/exact_parser.h"},
    {0x007C, "packer/progress.cpp"},
    {0x007D, "packer/progress.h"},
    {0x007E, "support/platform/packer_system.cpp"},
    {0x007F, "support/platform/packer_system.h"},
};

// True when path ends with the row's path at a folder boundary.
bool EndsWithRow(std::string_view path, std::string_view row) {
    // The size test must come first: the subtraction is unsigned, so a path shorter than the row
    // would wrap to a huge offset and substr would throw.
    if (path.size() < row.size() || path.substr(path.size() - row.size()) != row) return false;
    // Either the path is the row itself or a slash stands just before the match. With the row
    // "packer/main.cpp" (15 characters), "x/packer/main.cpp" (17) is checked at index 1, a slash,
    // and fits; "xpacker/main.cpp" (16) is checked at index 0, an x, and does not. Testing equal
    // sizes first keeps the index from wrapping below zero.
    return path.size() == row.size() || path[path.size() - row.size() - 1] == '/';
}

}  // namespace

// For "/src/support/probe.h" only the row "support/probe.h" fits, which gives 0x003F. A bare
// "probe.h" is shorter than every row, so it fits none.
std::uint16_t SourceFileNumber(std::string_view file) {
    // The longest row that ends the path, so a file of the same name in a deeper folder is told apart.
    std::uint16_t number = UnnumberedSource;
    // Length of the best row so far; 0 lets the first fitting row in, since no row is empty.
    std::size_t matched = 0;
    for (const SourceRow& row : SourceRows) {
        // The length test runs first and spares the text comparison for rows that could not win.
        // Strictly greater is enough, since two rows of equal length that both end the path are
        // the same text.
        if (row.path.size() > matched && EndsWithRow(file, row.path)) {
            // Number and length change together, or a later, shorter row could replace a better
            // match.
            number = row.number;
            matched = row.path.size();
        }
    }
    // Still UnnumberedSource when no row fitted, so a lookup that finds nothing is no failure of
    // its own.
    return number;
}

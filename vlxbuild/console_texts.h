// Every text the image builder prints, in the order a run prints them.
#pragma once

#include <string_view>

namespace vlxbuild::texts {

// Fixed pieces of the builder's console output, kept as compile-time string views. Names ending in
// Start, Middle or End are fragments that the caller joins around a path or a number, so their
// spaces, quotes and tab are part of the printed line.
inline constexpr std::string_view BannerLine = "VLXBUILD v1.0 by Norvane";
inline constexpr std::string_view UsageLine = "USAGE: VLXBUILD <listfile> <file.VLX>";
inline constexpr std::string_view ProcessingStart = "Processing ";
inline constexpr std::string_view ProcessingEnd = ":";
inline constexpr std::string_view AddingStart = "- Adding ";
inline constexpr std::string_view AddingEnd = " to list";
inline constexpr std::string_view NotFoundLine = "\tError: File not found";
inline constexpr std::string_view PreProcessingLine = "Pre-processing header:";
// OffsetLine joins these four pieces: offset 4000 hex, path a.bin and 10 bytes give "- Offset
// 00004000h: a.bin (10 bytes)".
inline constexpr std::string_view OffsetStart = "- Offset ";
inline constexpr std::string_view OffsetMiddle = "h: ";
inline constexpr std::string_view SizeStart = " (";
inline constexpr std::string_view SizeEnd = " bytes)";
inline constexpr std::string_view TooLargeStart = "Error: \"";
inline constexpr std::string_view TooLargeEnd = "\" does not fit in an image below 2 GiB.";
inline constexpr std::string_view SortingLine = "Sorting files...";
inline constexpr std::string_view CreatingStart = "Creating ";
inline constexpr std::string_view CreatingEnd = "...";
// Opens both refusals: the image's name follows, then either IsListEnd or IsListedMiddle, the
// listed path and IsListedEnd.
inline constexpr std::string_view IsInputStart = "Error: \"";
inline constexpr std::string_view IsListEnd = "\" is the build list itself.";
inline constexpr std::string_view IsListedMiddle = "\" is the listed file \"";
inline constexpr std::string_view IsListedEnd = "\".";
inline constexpr std::string_view WritingStart = "Writing raw data: ";
inline constexpr std::string_view DoneLine = "Done.";

}  // namespace vlxbuild::texts

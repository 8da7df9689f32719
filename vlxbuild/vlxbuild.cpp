// The image builder's driver: usage, banner, and the four phases in their fixed order.
#include "vlxbuild.h"

#include "args.h"
#include "build_list.h"
#include "console.h"
#include "image_writer.h"
#include "layout.h"
#include "name_order.h"

namespace {

constexpr std::string_view BannerLine = "VLXBUILD v1.0 by Norvane";
constexpr std::string_view UsageLine = "USAGE: VLXBUILD <listfile> <file.VLX>";
constexpr std::string_view PreProcessingLine = "Pre-processing header:";
constexpr std::string_view SortingLine = "Sorting files...";
constexpr std::string_view DoneLine = "Done.";

}  // namespace

int RunVlxBuild() {
    ConsoleLine({BannerLine});
    if (ArgCount() < 2) {
        ConsoleLine({UsageLine});
        return 1;
    }
    ConsoleLine({"Processing ", ArgText(1), ":"});
    BuildList list;
    ReadBuildList(ArgName(1), list);
    ConsoleLine({PreProcessingLine});
    if (!PlanLayout(list)) return ImageTooLargeStatus;
    ConsoleLine({SortingLine});
    SortByName(list);
    ConsoleLine({"Creating ", ArgText(2), "..."});
    WriteImage(list, ArgName(2));
    ConsoleLine({DoneLine});
    return 0;
}

// The image builder's driver: usage, banner, and the four phases in their fixed order.
#include "vlxbuild.h"

#include "args.h"
#include "build_list.h"
#include "console.h"
#include "console_texts.h"
#include "image_writer.h"
#include "layout.h"
#include "name_order.h"
#include "tool_frame.h"

namespace vlxbuild {
using namespace support;
// Runs one build from arguments to exit status, printing a line before each phase. Planning comes
// before sorting, so offsets follow the list's order although the directory is in name order. The
// image is created only in the last phase, so a layout that does not fit returns before an
// existing image is touched.
int RunVlxBuild() {
    ConsoleLine({texts::BannerLine});
    if (ArgCount() < 2) {
        ConsoleLine({texts::UsageLine});
        return UsageStatus;
    }
    ConsoleLine({texts::ProcessingStart, ArgText(1), texts::ProcessingEnd});
    BuildList list;
    ReadBuildList(ArgName(1), list);
    ConsoleLine({texts::PreProcessingLine});
    if (!PlanLayout(list)) return ImageTooLargeStatus;
    ConsoleLine({texts::SortingLine});
    vlxformat::SortByName(list.entries);
    ConsoleLine({texts::CreatingStart, ArgText(2), texts::CreatingEnd});
    if (!WriteImage(list, ArgName(2), ArgText(2))) return ImageIsAnInputStatus;
    ConsoleLine({texts::DoneLine});
    return 0;
}

}  // namespace vlxbuild

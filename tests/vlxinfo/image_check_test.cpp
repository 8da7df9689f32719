// The image reader, the length inference and the check, in-process on images made in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "image_check.h"
#include "layout_inference.h"
#include "vlxinfo_test_support.h"

namespace {

using namespace vlxinfo;
using namespace vlxinfo_test;

// The span only points into the string, so the string must outlive each source built on it. Check
// and Layout meet this because their image argument lives until they return.
std::span<const std::uint8_t> Span(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Runs the check on a string as if it were a file. With whole set, the string's end counts as the
// image's end; false stands for an image with other bytes behind it.
std::vector<Finding> Check(const std::string& image, bool whole = true) {
    MemorySource source(Span(image));
    return CheckImage(source, whole);
}

ImageLayout Layout(const std::string& image, bool whole = true) {
    MemorySource source(Span(image));
    ImageHeader header;
    // An ASSERT returns without a value, so gtest allows it only in void functions. A header that
    // fails to read is therefore recorded as a failure and the inference still runs, which means
    // the layout tests need images whose header reads as Ok.
    EXPECT_EQ(ReadImageHeader(source, header), HeaderStatus::Ok);
    return InferLayout(header, whole);
}

// B.BIN at 64, A.BIN at 80, C.BIN at 112: the directory holds A, B, C.
std::vector<ImageFile> ThreeFiles() {
    // The places follow from the sizes. The header takes 8 + 3 * 18 = 62 bytes, so the first file
    // starts at the next multiple of 16, 64. B's 10 bytes end at 74 and A starts at 80; A's 20 end
    // at 100 and C starts at 112; C ends at 5112 and zeros fill up to 16384. The malformed images
    // below change fixed bytes such as 63, 75 and 112, so a new size or order here moves those
    // targets.
    return {{"B       .BIN", SeededBytes(10, 1)}, {"A       .BIN", SeededBytes(20, 2)}, {"C       .BIN", SeededBytes(5000, 3)}};
}

// Overwrites bytes in one 18-byte directory entry without changing the image's length. Field 0 is
// the 12-byte name, 12 the 4-byte offset, 16 the 2-byte stored size. The entry counts from 0 in
// directory order, while the findings count from 1. For example entry 1, field 16, Le16(30) writes
// bytes 42 and 43, and B at 64 then claims bytes up to 94, past A's start at 80.
void PutEntryField(std::string& image, int entry, int field, const std::string& bytes) {
    image.replace(static_cast<std::size_t>(8 + 18 * entry + field), bytes.size(), bytes);
}

TEST(VlxInfoLayout, FindsEveryLengthFromTheNextRegionAndTheImageEnd) {
    // Sizes around the 16-byte steps, the bank edges, 0 bytes, and 65536 bytes and more, whose
    // stored size alone says nothing of their length.
    const std::vector<std::size_t> sizes = {0, 1, 15, 16, 17, 16336, 16337, 16384, 16385, 65535, 65536, 65537, 131072 + 5, 0, 3};
    // Each rotation keeps the cyclic order of the sizes but shifts where every file starts, and
    // each size comes last once, where only the image end bounds it. Rotation 11 puts 65536 last:
    // its stored 16 bits are 0, the same as for an empty file, so the length has to come from how
    // far the image reaches.
    for (std::size_t rotate = 0; rotate < sizes.size(); ++rotate) {
        std::vector<ImageFile> files;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // Counting from 100 keeps the numbers at three digits, so text order is number order;
            // F2 would sort after F10 and break the match of directory position and list entry
            // used below.
            std::string name = "F" + std::to_string(100 + i);
            files.push_back({name + std::string(8 - name.size(), ' ') + ".BIN",
                             SeededBytes(sizes[(i + rotate) % sizes.size()], static_cast<unsigned>(i))});
        }
        SCOPED_TRACE("rotation " + std::to_string(rotate));
        std::string image = MakeImage(files);
        ImageLayout layout = Layout(image);
        // Fatal, because the loop below indexes lengths by file number.
        ASSERT_EQ(layout.lengths.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Names sort in list order here, so directory position i is list entry i.
            ASSERT_TRUE(layout.lengths[i].length.has_value()) << i;
            EXPECT_EQ(*layout.lengths[i].length, static_cast<std::int64_t>(files[i].bytes.size())) << i;
            EXPECT_FALSE(layout.lengths[i].ambiguous) << i;
        }
        // The same images must also pass the check, so an inferred length that disagreed with the
        // real layout would show up here as a finding.
        EXPECT_EQ(Check(image), std::vector<Finding>{});
    }
}

TEST(VlxInfoLayout, InsideALargerFileTheShortestLengthIsTakenAndMarked) {
    std::string image = MakeImage({{"A       .BIN", SeededBytes(100, 1)}});
    // The tail has to be long enough for a second length to fit. The file starts at 32 and its
    // stored size 100 could also mean 100 + 65536 = 65636 bytes, ending at 65668; that lies within
    // the 86384 bytes here, but not within the 16384 of the image alone.
    std::string binary = image + std::string(70000, '\0');
    ImageLayout inside = Layout(binary, false);
    ASSERT_TRUE(inside.lengths[0].length.has_value());
    EXPECT_EQ(*inside.lengths[0].length, 100);
    EXPECT_TRUE(inside.lengths[0].ambiguous);
    // Follows from the shorter length: 32 + 100 = 132 lies in the first bank, so the image is
    // taken to end at 16384 and the zeros after it are not counted.
    EXPECT_EQ(inside.imageBytes, 16384);
    // The whole image alone has one length only.
    EXPECT_FALSE(Layout(image).lengths[0].ambiguous);
}

TEST(VlxInfoLayout, NoLengthRunsPastTheEndOfACutImage) {
    std::string image = MakeImage({{"A       .BIN", SeededBytes(100, 1)}, {"B       .BIN", SeededBytes(20000, 2)}, {"C       .BIN", "c"}});
    // Cuts inside B, which starts at 16384 and would need 36384 bytes. A keeps its length because
    // it ends at 164 and B's offset still bounds it; C would start behind the cut, so neither B
    // nor C has a length that fits.
    image.resize(20000);
    ImageLayout layout = Layout(image);
    EXPECT_EQ(layout.lengths[0].length, std::optional<std::int64_t>(100));
    EXPECT_EQ(layout.lengths[1].length, std::nullopt);
    EXPECT_EQ(layout.lengths[2].length, std::nullopt);
}

TEST(VlxInfoCheck, GivesTheProblemLineOfEveryMalformedImage) {
    struct Case {
        const char* what;
        // A function instead of a finished string, so each image is made while its row runs and a
        // failure in making it carries the row's trace.
        std::function<std::string()> image;
        Finding expected;
    };
    auto base = [] { return MakeImage(ThreeFiles()); };
    // Turns one change into a maker of a damaged image. The inner lambda must copy its captures:
    // change is a parameter and is gone by the time the row calls the maker. Every call starts
    // from a new base image, so no row sees another's damage.
    auto with = [&](std::function<void(std::string&)> change) {
        return [=] {
            std::string image = base();
            change(image);
            return image;
        };
    };
    auto problem = [](std::string text) { return Finding{Severity::Problem, std::move(text)}; };
    const std::vector<Case> cases = {
        {"bad magic", with([](std::string& i) { i.replace(0, 4, "XYZ!"); }),
         problem("bad magic 58 59 5A 21: not a VLX image")},
        {"count past the file", with([](std::string& i) { i.replace(4, 4, Le32(1000)); }),
         problem("entry count 1000 needs a header of 18008 bytes, past the end of the file (16384 bytes)")},
        {"negative count", with([](std::string& i) { i.replace(4, 4, Le32(0xFFFFFFFF)); }),
         problem("entry count -1 is negative")},
        {"overlapping regions", with([](std::string& i) { PutEntryField(i, 1, 16, Le16(30)); }),
         problem("regions overlap: entry 2 (B.BIN) at 00000040h (30 bytes or more) runs into entry 1 (A.BIN) at 00000050h")},
        {"entries that share their bytes", with([](std::string& i) { PutEntryField(i, 0, 12, Le32(0x40)); }),
         problem("entry 2 (B.BIN) at 00000040h: its bytes overlap those of entry 1 (A.BIN) at 00000040h (20 bytes); extract "
                 "skips it, diff does not compare it")},
        {"non-zero gap between files", with([](std::string& i) { i[75] = 1; }),
         problem("non-zero byte at 0000004Bh between entry 2 (B.BIN) and entry 1 (A.BIN)")},
        {"non-zero gap after the header", with([](std::string& i) { i[63] = 7; }),
         problem("non-zero byte at 0000003Fh between the header and entry 2 (B.BIN)")},
        {"non-zero padding", with([](std::string& i) { i[16383] = 1; }),
         problem("non-zero byte at 00003FFFh between entry 3 (C.BIN) and the image end")},
        {"unsorted directory", with([](std::string& i) {
             // Swaps the first two entries whole, offset and size included, so each name still
             // leads to its own bytes and only the name order is wrong. The first entry is saved
             // beforehand because the next replace overwrites it.
             std::string first = i.substr(8, 18);
             i.replace(8, 18, i.substr(26, 18));
             i.replace(26, 18, first);
         }),
         problem("directory not in name order: entry 1 (B.BIN) comes before entry 2 (A.BIN)")},
        {"offset off the step", with([](std::string& i) { PutEntryField(i, 2, 12, Le32(120)); }),
         problem("entry 3 (C.BIN): offset 00000078h is not a multiple of 16")},
        {"offset inside the header", with([](std::string& i) { PutEntryField(i, 0, 12, Le32(32)); }),
         problem("entry 1 (A.BIN): offset 00000020h lies inside the header (62 bytes)")},
        {"a file moved off the layout rule", with([](std::string& i) {
             // Moves C up by one 16-byte step. The old and new places overlap, so the data is
             // copied out, the old place zeroed, and only then the new one written; zeroing last
             // would wipe most of the moved file. The zeros left at 112 to 127 keep the gap clean,
             // and 128 is a multiple of 16, so what remains wrong is that A, ending at 100, should
             // be followed at 112.
             std::string data = i.substr(112, 5000);
             i.replace(112, 5000, std::string(5000, '\0'));
             i.replace(128, 5000, data);
             PutEntryField(i, 2, 12, Le32(128));
         }),
         problem("entry 1 (A.BIN) at 00000050h: no length of 20 plus a multiple of 65536 puts entry 3 (C.BIN) at "
                 "00000080h by the layout rule")},
        {"an extra bank", with([](std::string& i) { i += std::string(16384, '\0'); }),
         problem("the image goes on past the bank in which the last file, entry 3 (C.BIN), ends: vlxbuild pads only "
                 "to the next multiple of 16384")},
        {"cut: empty", [] { return std::string(); }, problem("empty file: cut off by an interrupted build")},
        {"cut: inside magic and count", with([](std::string& i) { i.resize(5); }),
         problem("5 bytes, shorter than magic and entry count: cut off by an interrupted build")},
        {"cut: inside the directory", with([](std::string& i) { i.resize(40); }),
         problem("length 40 is not a multiple of 16384: cut off by an interrupted build")},
        {"cut: inside a file", with([](std::string& i) { i.resize(3000); }),
         problem("entry 3 (C.BIN) at 00000070h (5000 bytes or more) runs past the end of the file (3000 bytes): cut "
                 "off by an interrupted build")},
        {"cut: before the padding", with([](std::string& i) { i.resize(5112); }),
         problem("length 5112 is not a multiple of 16384: cut off by an interrupted build")},
        {"cut: magic not yet written", with([](std::string& i) { i.replace(0, 4, std::string(4, '\0')); }),
         problem("the magic is four zero bytes: cut off by an interrupted build")},
        {"cut: on a bank edge",
         [] {
             std::string image = MakeImage({{"A       .BIN", SeededBytes(100, 1)}, {"B       .BIN", SeededBytes(20000, 2)}});
             // Leaves a length that is a multiple of 16384, so the length alone does not give the
             // cut away. B's entry does, as its offset is exactly the new end.
             image.resize(16384);
             return image;
         },
         problem("entry 2 (B.BIN) at 00004000h (20000 bytes or more) runs past the end of the file (16384 bytes): cut "
                 "off by an interrupted build")},
        {"a name with a forward slash", [] { return MakeImage({{"ART/PAL .BIN", "x"}}); },
         Finding{Severity::Warning,
                 "entry 1 (ART/PAL.BIN): the name holds \"/\", which a game takes as part of the name (a build list "
                 "written with forward slashes?)"}},
        {"a name with control bytes", [] { return MakeImage({{"A\x01      .BIN", "x"}}); },
         Finding{Severity::Warning, "entry 1 (A\\x01.BIN): the name holds control bytes"}},
        // Names that no list line makes vlxbuild store: a rebuild from the extracted files differs.
        {"a lower-case name", [] { return MakeImage({{"tiles   .Chr", "x"}}); },
         problem("entry 1 (tiles.Chr): the name holds lower-case letters, which vlxbuild stores upper case; a rebuild "
                 "stores another")},
        {"twelve bytes not split", [] { return MakeImage({{"ABCDEFGHIJKL", "x"}}); },
         problem("entry 1 (ABCDEFGHIJKL): the name is not split into a base name of 8 bytes and an extension of 4 "
                 "beginning with its dot; a rebuild stores another")},
        {"an extension without its dot", [] { return MakeImage({{"A        BIN", "x"}}); },
         problem("entry 1 (A BIN): the name is not split into a base name of 8 bytes and an extension of 4 beginning "
                 "with its dot; a rebuild stores another")},
        {"a dot in the base name", [] { return MakeImage({{"A.B     .TXT", "x"}}); },
         problem("entry 1 (A.B.TXT): the name has a dot in its base name, where vlxbuild ends the base name; a rebuild "
                 "stores another")},
        {"a path separator", [] { return MakeImage({{"A:B     .TXT", "x"}}); },
         problem("entry 1 (A:B.TXT): the name holds \":\" or \"\\\", after which vlxbuild starts the name; a rebuild "
                 "stores another")},
    };
    // The undamaged image must give no finding, or the rows below could match something the base
    // already had.
    EXPECT_EQ(Check(base()), std::vector<Finding>{});
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        std::vector<Finding> findings = Check(row.image());
        // Looks for the expected finding among all of them, since one change may break more than
        // one rule. Further findings do not fail a row.
        EXPECT_NE(std::find(findings.begin(), findings.end(), row.expected), findings.end());
    }
}

// Names every list line can give, with spaces, digits and bytes above 126, are no finding.
TEST(VlxInfoCheck, TakesEveryNameVlxbuildStores) {
    // Some of these sit next to a malformed name above: a dot inside the extension is fine but one
    // in the base name is not, and an extension of four spaces needs no dot while " BIN" does.
    for (const char* name : {"A       .BIN", "LONGNAME.TXT", "NOEXT       ", "        .CFG", "A B     .C D", "X       .A.B",
                             "\xe9T\xc9     .\xff  ", "A-1_2   .   "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Check(MakeImage({{name, "x"}})), std::vector<Finding>{});
    }
}

// A count that reaches far into the data puts entry after entry inside the header: ten of each kind
// are shown and one line counts the rest, so millions of entries give a page.
TEST(VlxInfoCheck, CountsTheFindingsOfAKindPastTheFirstTen) {
    std::vector<ImageFile> files;
    for (int i = 0; i < 30; ++i) files.push_back({"F" + std::to_string(100 + i) + "    .BIN", "x"});
    std::string image = MakeImage(files);
    // Offset 0 puts all 30 entries inside the header of 8 + 30 * 18 = 548 bytes and on top of each
    // other, which sets off two kinds of finding at once.
    for (int i = 0; i < 30; ++i) PutEntryField(image, i, 12, Le32(0));
    std::vector<Finding> findings = Check(image);
    // Matches on the end of the text because each line begins with its own entry's number and
    // name.
    auto inside = std::ranges::count_if(findings, [](const Finding& f) { return f.text.ends_with("lies inside the header (548 bytes)"); });
    EXPECT_EQ(inside, 10);
    EXPECT_NE(std::ranges::find(findings, Finding{Severity::Problem, "and 20 more entries whose offset lies inside the header", 20}),
              findings.end());
    // and the files' bytes, now outside every region; and every entry but the first, whose byte at 0
    // is that of the first
    EXPECT_NE(std::ranges::find(findings, Finding{Severity::Problem, "and 19 more entries whose bytes overlap another's", 19}),
              findings.end());
    // The sum shows that the limit holds for each kind by itself: 10 lines and a count of 20 for
    // the offsets, 10 lines and a count of 19 for the 29 overlaps, and one line for the files'
    // bytes.
    EXPECT_EQ(findings.size(), 23u);
}

TEST(VlxInfoCheck, WarnsOfNamesAGameFindsOnlyOnce) {
    std::vector<Finding> findings = Check(MakeImage({{"A       .BIN", "1"}, {"A       .BIN", "2"}}));
    // Compares the whole list, so equal names must give this warning and nothing else; in
    // particular they do not count as a directory out of name order.
    EXPECT_EQ(findings, (std::vector<Finding>{{Severity::Warning, "entry 2 (A.BIN) has the name of entry 1 (A.BIN): a game finds only the first"}}));
}

}  // namespace

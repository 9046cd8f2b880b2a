// Media references are outside input: resolution never leaves the work folder.
#include "layers/mediapath.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kNames = {"C:picsa.gif", "sounds/click.wav", "../shared/bg.jpg", "logo.jpg",
                                         "evil.gif"};
const std::vector<std::string> kFiles = {"R0.gif", "R1.wav", "R2.jpg", "R3.jpg", "../../etc/passwd"};

struct PathCase {
    const char* reference;
    const char* expected;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << '"' << c.reference << '"';
}

class ResolveMediaPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResolveMediaPath, StaysInsideTheWorkFolder) {
    const auto& c = GetParam();
    EXPECT_EQ(kx::resolveMediaPath(c.reference, kNames, kFiles, "/tmp/work/"), c.expected) << c.reference;
}

INSTANTIATE_TEST_SUITE_P(
    References, ResolveMediaPath,
    ::testing::Values(PathCase{"C:\\pics\\a.gif", "/tmp/work/R0.gif"}, // backslashes removed, then looked up
                      PathCase{"C:picsa.gif", "/tmp/work/R0.gif"},
                      PathCase{"sounds/click.wav", "/tmp/work/R1.wav"}, // a bank file keeps its slash name
                      PathCase{"../shared/bg.jpg", "/tmp/work/R2.jpg"},
                      PathCase{"logo.jpg", "/tmp/work/R3.jpg"},
                      PathCase{"other.gif", "/tmp/work/other.gif"}, // not in the table: inside the folder
                      PathCase{"C:\\other\\b.gif", "/tmp/work/C:otherb.gif"},
                      PathCase{"../../etc/passwd", ""}, // hostile references resolve to nothing
                      PathCase{"/etc/passwd", ""}, PathCase{"..\\..\\secret", ""}, PathCase{"..", ""},
                      PathCase{".", ""}, PathCase{"", ""}, PathCase{"\\", ""},
                      PathCase{"evil.gif", ""},                     // a paired name that is not plain
                      PathCase{"LOGO.jpg", "/tmp/work/LOGO.jpg"})); // case-sensitive lookup

TEST(ResolveMediaPathFolder, AddsTheSeparatorWhenMissing) {
    EXPECT_EQ(kx::resolveMediaPath("a.gif", {}, {}, "/tmp/work"), "/tmp/work/a.gif");
}

TEST(ResolveMediaPathFolder, NothingWithoutAWorkFolder) {
    // No extraction happened: a name must not be found in the current folder.
    EXPECT_EQ(kx::resolveMediaPath("logo.jpg", kNames, kFiles, ""), "");
    EXPECT_EQ(kx::resolveMediaPath("other.gif", {}, {}, ""), "");
}

// Which entries a page can name decides what is unpacked before the page
// shows: a reference the index misses would be a picture missing on screen.
TEST(MediaNameIndex, FindsEveryEntryAPageCanResolveTo) {
    const std::vector<std::string> names = {"a.gif",         "b.wav",          "C:picsa.gif",
                                            "pics/tick.gif", "pics/cross.gif", "movie.avi",
                                            "a.gif",         "unused.jpg",     "x > y"};
    const kx::MediaNameIndex index(names);
    struct Case {
        const char* label;
        std::string page;
        std::vector<size_t> entries;
    };
    const Case cases[] = {
        {"nothing named", "<bgColour>clWhite</bgColour><pageId>q</pageId>", {}},
        {"blocks within blocks, in page order",
         "<kxButton><buttonPicture1>b.wav</buttonPicture1><kxSound><file>movie.avi</file></kxSound></"
         "kxButton>"
         "<kxPicture><picFilePathAbs>a.gif</picFilePathAbs></kxPicture>",
         {1, 5, 0}},
        {"backslashes removed as the lookup removes them",
         "<picFilePathAbs>C:\\pics\\a.gif</picFilePathAbs>",
         {2}},
        {"the first of equal names, named once", "<p>a.gif</p><q>a.gif</q>", {0}},
        {"tick and cross pictures after the exe base", "<exeBase>pics/</exeBase>", {3, 4}},
        {"a value holding >", "<kxText><text>x > y</text></kxText>", {8}},
        {"text around a name is not the name", "<text>see a.gif here</text><q> a.gif</q>", {}},
        {"unclosed and broken markup", "a.gif<<>b.wav<x>movie.avi", {1, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.entriesOf(c.page), c.entries) << c.label;
    EXPECT_TRUE(kx::MediaNameIndex({}).entriesOf("<p>a.gif</p>").empty());
    // Without an exe base the tick and cross are looked up by their own names, on every page.
    const std::vector<std::string> marks = {"cross.gif", "tick.gif"};
    EXPECT_EQ(kx::MediaNameIndex(marks).entriesOf("<pageId>q</pageId>"), (std::vector<size_t>{1, 0}));
}

TEST(PictureKind, ByLowerCasedExtension) {
    EXPECT_EQ(kx::pictureKindOf("/w/a.JPG"), kx::PictureKind::Jpeg);
    EXPECT_EQ(kx::pictureKindOf("/w/a.jpeg"), kx::PictureKind::Jpeg);
    EXPECT_EQ(kx::pictureKindOf("/w/a.Bmp"), kx::PictureKind::Bitmap);
    EXPECT_EQ(kx::pictureKindOf("/w/a.gif"), kx::PictureKind::Gif);
    EXPECT_EQ(kx::pictureKindOf("/w/a.png"), kx::PictureKind::None);
    EXPECT_EQ(kx::pictureKindOf("/w.jpg/a"), kx::PictureKind::None);
    EXPECT_EQ(kx::pictureKindOf("jpg"), kx::PictureKind::None);
}

} // namespace

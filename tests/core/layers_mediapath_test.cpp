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

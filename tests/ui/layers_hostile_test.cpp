// Page values from a hostile bank that reach the toolkit: kept within bounds.
#include "layers_testkit.h"

#include <QLabel>
#include <climits>

namespace {

using namespace kxtest;

// Builds a page of three texts with font sizes at the ends of the 32-bit range and expects 4096
// for each: negative sizes become pixels, positive ones points, and -2147483648 has no positive
// counterpart in 32 bits.
TEST(HostileText, ExtremeFontSizesStayWithinBounds) {
    PageFixture f;
    const std::string sizes[] = {"-2147483648", "2147483647", "-2147483647"};
    std::string page;
    for (const std::string& size : sizes)
        page += "<kxText><TextLayer>6</TextLayer><feedback>0</feedback><kxFontSize>" + size +
                "</kxFontSize><kxString>x</kxString></kxText>";
    f.page->buildPage(page);
    ASSERT_EQ(f.page->textLayers().size() >= 3, true);
    EXPECT_EQ(f.page->textLayers()[0]->label()->font().pixelSize(), 4096);
    EXPECT_EQ(f.page->textLayers()[1]->label()->font().pointSize(), 4096);
    EXPECT_EQ(f.page->textLayers()[2]->label()->font().pixelSize(), 4096);
}

} // namespace

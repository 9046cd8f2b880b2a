// The real main window on answer pages: a bank flow with the pictures the
// answer buttons use, and the window's own answer layers by slot.
#pragma once

#include "bank_testkit.h"
#include "layers_answers_testkit.h"

#include "layers/ui/kxbutton.h"
#include "layers/ui/kxdrag.h"
#include "layers/ui/kxfield.h"

#include <string>
#include <vector>

namespace kxtest {

// Writes solid-colour bitmaps under the test's root and lists them as bank media, then reaches
// into the main window's page for its answer layers. The slot lookups read main when called, so
// the window must exist by then.
class MainFormAnswerTest : public BankFlowTest {
protected:
    // A failed write is recorded as a test failure but the entry is still returned, so the test
    // carries on.
    kx::BankMedia picture(const std::string& name, QColor colour, int w, int h) {
        const fs::path path = root / "media-src" / name;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(writePicture(path.string(), w, h, colour, "BMP"));
        return {name, path};
    }
    std::vector<kx::BankMedia> pictures() {
        std::vector<kx::BankMedia> media;
        for (int n = 1; n <= 3; ++n)
            media.push_back(
                picture("s" + std::to_string(n) + ".bmp", AnswerPageFixture::kPictureColours[n - 1], 40, 30));
        // tf1 has the same colour as s1, both taking entry 0; only the size, 200 x 40 against 40 x
        // 30, tells them apart.
        for (int n = 1; n <= 7; ++n)
            media.push_back(picture("tf" + std::to_string(n) + ".bmp",
                                    AnswerPageFixture::kPictureColours[n - 1], 200, 40));
        return media;
    }
    // Null when the slot's layer is of another type, so check before use; the page's smart pointer
    // keeps ownership.
    kx::kxButton* button(int slot) const {
        return dynamic_cast<kx::kxButton*>(main->page().buttonLayers()[slot].get());
    }
    kx::kxField* fieldAt(int slot) const {
        return dynamic_cast<kx::kxField*>(main->page().fieldLayers()[slot].get());
    }
    kx::kxDrag* item(int slot) const {
        return dynamic_cast<kx::kxDrag*>(main->page().dragLayers()[size_t(slot)].get());
    }
};

} // namespace kxtest

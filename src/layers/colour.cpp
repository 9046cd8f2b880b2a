#include "layers/colour.h"

#include "kxutils/markup.h"

#include <array>
#include <utility>

namespace kx {
namespace {

constexpr uint32_t rgb(int r, int g, int b) {
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// System colours by their index in the platform's system colour table; the
// fixed values are the classic desktop defaults, so pages look as authored.
constexpr std::array<uint32_t, 31> kSystemColours = {
    rgb(200, 200, 200), // 0 scroll bar
    rgb(58, 110, 165),  // 1 desktop background
    rgb(153, 180, 209), // 2 active caption
    rgb(191, 205, 219), // 3 inactive caption
    rgb(240, 240, 240), // 4 menu
    rgb(255, 255, 255), // 5 window
    rgb(100, 100, 100), // 6 window frame
    rgb(0, 0, 0),       // 7 menu text
    rgb(0, 0, 0),       // 8 window text
    rgb(0, 0, 0),       // 9 caption text
    rgb(180, 180, 180), // 10 active border
    rgb(244, 247, 252), // 11 inactive border
    rgb(171, 171, 171), // 12 application workspace
    rgb(51, 153, 255),  // 13 highlight
    rgb(255, 255, 255), // 14 highlight text
    rgb(240, 240, 240), // 15 button face
    rgb(160, 160, 160), // 16 button shadow
    rgb(109, 109, 109), // 17 grey text
    rgb(0, 0, 0),       // 18 button text
    rgb(67, 78, 84),    // 19 inactive caption text
    rgb(255, 255, 255), // 20 button highlight
    rgb(105, 105, 105), // 21 3D dark shadow
    rgb(227, 227, 227), // 22 3D light
    rgb(0, 0, 0),       // 23 tooltip text
    rgb(255, 255, 225), // 24 tooltip background
    rgb(0, 0, 0),       // 25 (unused)
    rgb(0, 102, 204),   // 26 hot light
    rgb(185, 209, 234), // 27 gradient active caption
    rgb(215, 228, 242), // 28 gradient inactive caption
    rgb(51, 153, 255),  // 29 menu highlight
    rgb(240, 240, 240), // 30 menu bar
};

struct NamedColour {
    std::string_view name;
    uint32_t value;
};

constexpr NamedColour kNamed[] = {
    {"clBlack", rgb(0, 0, 0)},
    {"clMaroon", rgb(128, 0, 0)},
    {"clGreen", rgb(0, 128, 0)},
    {"clOlive", rgb(128, 128, 0)},
    {"clNavy", rgb(0, 0, 128)},
    {"clPurple", rgb(128, 0, 128)},
    {"clTeal", rgb(0, 128, 128)},
    {"clGray", rgb(128, 128, 128)},
    {"clSilver", rgb(192, 192, 192)},
    {"clRed", rgb(255, 0, 0)},
    {"clLime", rgb(0, 255, 0)},
    {"clYellow", rgb(255, 255, 0)},
    {"clBlue", rgb(0, 0, 255)},
    {"clFuchsia", rgb(255, 0, 255)},
    {"clAqua", rgb(0, 255, 255)},
    {"clWhite", rgb(255, 255, 255)},
    {"clLtGray", rgb(192, 192, 192)},
    {"clDkGray", rgb(128, 128, 128)},
    {"clMoneyGreen", rgb(192, 220, 192)},
    {"clSkyBlue", rgb(166, 202, 240)},
    {"clCream", rgb(255, 251, 240)},
    {"clMedGray", rgb(160, 160, 164)},
    {"clScrollBar", kSystemColours[0]},
    {"clBackground", kSystemColours[1]},
    {"clActiveCaption", kSystemColours[2]},
    {"clInactiveCaption", kSystemColours[3]},
    {"clMenu", kSystemColours[4]},
    {"clWindow", kSystemColours[5]},
    {"clWindowFrame", kSystemColours[6]},
    {"clMenuText", kSystemColours[7]},
    {"clWindowText", kSystemColours[8]},
    {"clCaptionText", kSystemColours[9]},
    {"clActiveBorder", kSystemColours[10]},
    {"clInactiveBorder", kSystemColours[11]},
    {"clAppWorkSpace", kSystemColours[12]},
    {"clHighlight", kSystemColours[13]},
    {"clHighlightText", kSystemColours[14]},
    {"clBtnFace", kSystemColours[15]},
    {"clBtnShadow", kSystemColours[16]},
    {"clGrayText", kSystemColours[17]},
    {"clBtnText", kSystemColours[18]},
    {"clInactiveCaptionText", kSystemColours[19]},
    {"clBtnHighlight", kSystemColours[20]},
    {"cl3DDkShadow", kSystemColours[21]},
    {"cl3DLight", kSystemColours[22]},
    {"clInfoText", kSystemColours[23]},
    {"clInfoBk", kSystemColours[24]},
    {"clHotLight", kSystemColours[26]},
    {"clGradientActiveCaption", kSystemColours[27]},
    {"clGradientInactiveCaption", kSystemColours[28]},
    {"clMenuHighlight", kSystemColours[29]},
    {"clMenuBar", kSystemColours[30]},
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

std::optional<uint32_t> parseColour(std::string_view text) {
    // Colour names are identifiers; the platform compares them without case.
    for (const auto& named : kNamed)
        if (equalsIgnoringCase(named.name, text)) return named.value;

    const auto number = strToInt32(text);
    if (!number) return std::nullopt;
    const auto value = uint32_t(*number);
    const uint32_t high = value >> 24;
    if (high == 0x80 || high == 0xFF) {
        // System colour by index (both encodings of the platform are in use).
        const uint32_t index = value & 0xFFu;
        if (index < kSystemColours.size()) return kSystemColours[index];
        return std::nullopt;
    }
    if (high > 0x02) return std::nullopt; // "none", "default" and other specials
    const uint32_t r = value & 0xFFu, g = (value >> 8) & 0xFFu, b = (value >> 16) & 0xFFu;
    return (r << 16) | (g << 8) | b;
}

} // namespace kx

// The look of imported pages: one font, a few sizes, and colours whose text
// pairs keep at least the 4.5:1 contrast of WCAG AA on their backgrounds.
#pragma once

#include <QColor>
#include <QString>

namespace kx::authoring::style {

inline const QString kFontFamily = QStringLiteral("DejaVu Sans");

inline const QColor kPage{0xFF, 0xFF, 0xFF};
inline const QColor kText{0x1F, 0x29, 0x37};    // 14.7:1 on white
inline const QColor kMuted{0x4B, 0x55, 0x63};   // 7.6:1 on white
inline const QColor kAccent{0x1D, 0x4E, 0xD8};  // 6.7:1 on white
inline const QColor kOutline{0x6B, 0x72, 0x80}; // 4.8:1 on white
inline const QColor kHover{0xE8, 0xEF, 0xFC};
inline const QColor kCard{0xF3, 0xF4, 0xF6};
inline const QColor kTarget{0xF9, 0xFA, 0xFB};
inline const QColor kRightPanel{0xE7, 0xF5, 0xEC};
inline const QColor kRightText{0x14, 0x53, 0x2D}; // 8.9:1 on its panel
inline const QColor kPartlyPanel{0xFE, 0xF6, 0xE0};
inline const QColor kPartlyText{0x71, 0x3F, 0x12}; // 8.6:1 on its panel
inline const QColor kWrongPanel{0xFD, 0xEC, 0xEC};
inline const QColor kWrongText{0x99, 0x1B, 0x1B}; // 7.0:1 on its panel
inline const QColor kGeneralPanel{0xEE, 0xF2, 0xF7};

inline constexpr int kCardPadding = 10;

} // namespace kx::authoring::style

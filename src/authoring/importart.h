// The pictures imported pages use, drawn here (no outside art): answer
// buttons for one and for several answers, the true/false button, tick and
// cross, and the cards of drag items. All are BMP files, which every player
// reads, drawn on the page's white.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QSize>
#include <QString>

namespace kx::authoring {

inline constexpr int kChoiceButtonSide = 26;
inline constexpr QSize kTrueFalseSize{200, 40};

// n: 1 normal, 2 pointer over it, 3 chosen.
QByteArray choiceButtonPicture(bool several, int n);
// n: 1 to 7 in the player's true/false picture roles.
QByteArray trueFalsePicture(int n);
// The tick and cross shown on a marked item, square pictures of this side.
inline constexpr int kMarkPictureSide = 24;
QByteArray tickPicture();
QByteArray crossPicture();
// A drag card showing text in font (its size fits the text plus padding);
// over: the look while the pointer is on it.
QByteArray cardPicture(const QString& text, const QFont& font, QSize size, bool over);

// The chooser of a cloze gap's answers when a page has several choice gaps:
// a dot dragged onto the round place beside the chosen answer.
inline constexpr int kMarkerSide = 18;
QByteArray markerPicture(bool over);
// A button that plays a sound when clicked: a loudspeaker and "Play".
inline constexpr QSize kSoundButtonSize{96, 32};
QByteArray soundButtonPicture(bool over);

QByteArray bmpOf(const class QImage& image);

} // namespace kx::authoring

// Pictures found inside question files, made safe to show: the declared size
// is checked before anything is decoded, big pictures are scaled down to fit
// the page, and every picture is written in a form the player's media check
// accepts (a plain JFIF JPEG, or BMP).
#pragma once

#include "authoring/question.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>
#include <string>

namespace kx::authoring {

struct ShownPicture {
    QByteArray bytes;
    std::string extension; // ".jpg" or ".bmp"
    QSize size;            // as shown
};

// Largest picture we decode, in pixels: far beyond any window.
inline constexpr qint64 kLargestPicturePixels = 40'000'000;

// The picture's size as its header declares it; nullopt when unreadable.
std::optional<QSize> declaredPictureSize(const SourcePicture& picture);

// nullopt with a reason when the picture cannot be shown.
std::optional<ShownPicture> preparePicture(const SourcePicture& picture, QSize largest, std::string& why);

} // namespace kx::authoring

// Conversions between the program's 8-bit Windows-1252 texts and QString, for
// use at the widget edge only.
#pragma once

#include "kxutils/cp1252.h"

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace kx {

inline QString toQString(std::string_view cp1252) {
    const std::u16string wide = cp1252ToUtf16(cp1252);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

// As toQString, with CR LF line breaks made single line feeds, as widgets show them.
inline QString toDisplayText(std::string_view cp1252) {
    QString text = toQString(cp1252);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

// A language file's combo box items, written "first#second#third#". A cursor
// over the value: the rest is never copied, however many items.
inline QStringList comboItems(std::string_view value) {
    QStringList items;
    size_t from = 0;
    while (value.size() - from > 2) {
        const size_t end = value.find('#', from);
        if (end == std::string_view::npos) break;
        items << toDisplayText(value.substr(from, end - from));
        from = end + 1;
    }
    return items;
}

inline std::string toCp1252(const QString& text) {
    return utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<size_t>(text.size())));
}

} // namespace kx

#include <QFile>
#include <filesystem>

namespace kx {

// File paths stay native bytes; these cross between them and QString.
inline std::filesystem::path toPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

inline QString fromPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace kx

#include "widgets/ui/playerview.h"

#include <set>

namespace kx {

namespace {

// The placeholder at i ("%1" to "%99"): its number and length, or 0.
std::pair<int, int> placeholderAt(const QString& text, qsizetype i) {
    if (text[i] != u'%' || i + 1 >= text.size() || !text[i + 1].isDigit()) return {0, 0};
    int number = text[i + 1].digitValue();
    int length = 2;
    if (i + 2 < text.size() && text[i + 2].isDigit()) {
        number = number * 10 + text[i + 2].digitValue();
        length = 3;
    }
    return {number, length};
}

} // namespace

QString withArguments(const QString& text, const QStringList& args) {
    if (args.isEmpty()) return text;
    // As QString::arg with several arguments: the lowest placeholder number
    // present takes the first argument, the next lowest the second, and so on.
    std::set<int> numbers;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (const auto [number, length] = placeholderAt(text, i); number > 0) numbers.insert(number);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const auto [number, length] = placeholderAt(text, i);
        if (number > 0) {
            const auto rank = std::distance(numbers.begin(), numbers.find(number));
            if (rank < args.size()) {
                out += args[rank];
                i += length;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

} // namespace kx

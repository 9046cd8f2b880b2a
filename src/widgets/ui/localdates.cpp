/*
 * Builds the report's stamp text from a moment: it takes the local time and the user's locale
 * names in Windows-1252 and hands both to displayDateStamp.
 */
#include "widgets/ui/localdates.h"

#include "widgets/ui/qtext.h"

#include <QLocale>

namespace kx {

DateNames localDateNames() {
    const QLocale locale;
    DateNames names;
    // QLocale counts Monday as 1 and Sunday as 7, so index 0, Sunday, asks for 7.
    for (int day = 0; day < 7; ++day)
        names.days[day] = toCp1252(locale.dayName(day == 0 ? 7 : day));
    for (int month = 0; month < 12; ++month)
        names.months[month] = toCp1252(locale.monthName(month + 1));
    return names;
}

std::tm localNow() {
    return localTimeOf(std::time(nullptr));
}

std::tm localTimeOf(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

std::string displayStampOf(std::time_t when) {
    return displayDateStamp(localTimeOf(when), localDateNames());
}

} // namespace kx

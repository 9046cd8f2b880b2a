// Accessible interfaces of our own controls are made by factories that Qt
// asks for every object; each is installed once, the first time a control of
// its kind is made.
#pragma once

#include <QAccessible>
#include <algorithm>
#include <vector>

namespace kx {

// Installs factory unless it already is; window thread only.
inline void installAccessibleFactory(QAccessible::InterfaceFactory factory) {
    static std::vector<QAccessible::InterfaceFactory> installed;
    if (std::find(installed.begin(), installed.end(), factory) != installed.end()) return;
    installed.push_back(factory);
    QAccessible::installFactory(factory);
}

} // namespace kx

// The windows are designed in Verdana, Tahoma and Arial; Linux desktops have
// metric look-alikes under other names.
#pragma once

namespace kx {

// Registers the look-alikes with the font system; call once before any window.
void installFontSubstitutes();

} // namespace kx

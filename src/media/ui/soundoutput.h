// Whether the machine has somewhere to send sound: spoken messages, Tell Me
// and reading a page aloud are silent without it.
#pragma once

#include <optional>

namespace kx {

// True when the system lists at least one audio output device.
bool soundOutputAvailable();

// Tests decide the answer (nullopt: ask the system again).
void setSoundOutputForTests(std::optional<bool> available);

} // namespace kx

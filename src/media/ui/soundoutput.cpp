/*
 * Gives the answer a test has set, if there is one, and otherwise asks Qt for the current outputs
 * on each call.
 */
#include "media/ui/soundoutput.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace kx {

namespace {

std::optional<bool>& testAnswer() {
    static std::optional<bool> answer;
    return answer;
}

} // namespace

bool soundOutputAvailable() {
    if (testAnswer()) return *testAnswer();
    return !QMediaDevices::audioOutputs().isEmpty();
}

void setSoundOutputForTests(std::optional<bool> available) {
    testAnswer() = available;
}

} // namespace kx

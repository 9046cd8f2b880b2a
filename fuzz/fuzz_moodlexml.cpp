// The Moodle XML reader on any bytes (format detection first, as the import does),
// the same bytes read from a device a question at a time as the import reads a file
// (the same outcome), and the sounds it finds made playable.
#include "authoring/importsounds.h"
#include "authoring/readers.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    kx::authoring::detectFormat(input);
    const auto r = kx::authoring::readMoodleXml(input, "f");
    if (r.failed && !r.questions.empty()) __builtin_trap();
    QByteArray bytes = QByteArray::fromRawData(input.data(), qsizetype(input.size()));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    kx::authoring::detectFormat(device);
    device.seek(0);
    size_t streamed = 0;
    const auto fromDevice =
        kx::authoring::readMoodleXml(device, "f", [&](kx::authoring::Question&&) { ++streamed; });
    if (fromDevice.failed != r.failed || fromDevice.notes.size() != r.notes.size() ||
        !fromDevice.questions.empty())
        __builtin_trap();
    if (!r.failed && streamed != r.questions.size()) __builtin_trap();
    // Sounds are made playable here too (pictures and pages need the GUI's font metrics: not fuzzed here).
    for (const auto& q : r.questions)
        for (const auto& s : q.text.sounds) {
            std::string why;
            const auto playable = kx::authoring::prepareSound(s, why);
            // Only a converted MP3 grows (to a WAV); the rest are the source bytes or fewer.
            if (playable && playable->approximation.empty() && playable->bytes.size() > s.bytes.size())
                __builtin_trap();
            if (!playable && why.empty()) __builtin_trap();
        }
    return 0;
}

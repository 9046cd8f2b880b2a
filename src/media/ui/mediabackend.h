// Qt Multimedia on GStreamer: the back end that plays what the bank's media
// are made of (MP3, WAV, Ogg, WebM, ...) on every Linux desktop.
#pragma once

namespace kx {

// Chooses the GStreamer back end unless QT_MEDIA_BACKEND asks otherwise; call
// before the first player is made.
void useGStreamerBackend();

} // namespace kx

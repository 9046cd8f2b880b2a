/*
 * A variable already set, even to an empty value, is left alone.
 */
#include "media/ui/mediabackend.h"

#include <QByteArray>
#include <QtGlobal>

namespace kx {

void useGStreamerBackend() {
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("gstreamer"));
}

} // namespace kx

/*
 * Lets a switched-off Auto Play hold back page layers before the movie's own settings count.
 */
#include "media/videostart.h"

namespace kx {

bool videoStartsByItself(bool autoPlay, std::string_view feedbackId, int autoStart, int showControls) {
    if (!autoPlay && feedbackId == "0") return false;
    return autoStart == 1 || showControls == 0;
}

} // namespace kx

// When a movie layer starts by itself once it has been shown.
#pragma once

#include <string_view>

namespace kx {

// autoPlay: the Auto Play option; feedbackId: "0" for a layer of the page,
// else the panel just shown (such movies always count as asked for);
// autoStart and showControls: "videoAutoStart" and "videoShowControls".
// A movie without its own play bar cannot be started by hand, so it starts
// even when videoAutoStart is 0.
bool videoStartsByItself(bool autoPlay, std::string_view feedbackId, int autoStart, int showControls);

} // namespace kx

#include "bank/windowsize.h"

#include "kxutils/markup.h"

namespace kx {

WindowSize windowSizeFor(int windowSize) {
    if (windowSize == 1) return {800, 600};
    if (windowSize == 2) return {1024, 768};
    return {640, 480};
}

WindowSize windowSizeOfBank(std::string_view questionFileList) {
    return windowSizeFor(getTagInt(getTagValue(questionFileList, "questionFile0"), "windowSize", 1));
}

} // namespace kx

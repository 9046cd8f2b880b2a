// The page host the page benchmarks give their question page: a running
// test, subtitles on, the media in folder, every request ignored.
#pragma once

#include "layers/ui/pagehost.h"

#include <span>
#include <string>

namespace kxbench {

class BenchHost : public kx::PageHost {
public:
    std::string folder;
    kx::RunState runState() const override { return kx::stateTest; }
    bool subtitlesOn() const override { return true; }
    std::string workFolder() const override { return folder; }
    std::span<const std::string> mediaNames() const override { return {}; }
    std::span<const std::string> mediaFiles() const override { return {}; }
    void playSoundFile(const std::string&) override {}
    void sayMessage(const std::string&) override {}
    void requestStartTest() override {}
    QWidget* startTestButton() override { return nullptr; }
    void markPage() override {}
};

} // namespace kxbench

// Small helpers for the bank tests: a private temporary folder and banks put
// together byte by byte, so tests can build broken and hostile ones.
#pragma once

#include "bank/bankwriter.h"
#include "kxutils/scramble.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kxtest {

class TempDir {
public:
    TempDir() {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() / ("kxbank-test-" + std::to_string(device()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every path below folder, relative, sorted.
inline std::vector<std::string> listTree(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Deterministic bytes of any size, zero bytes included.
inline std::string patternBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::mt19937 gen(seed);
    for (auto& b : bytes)
        b = static_cast<char>(gen() & 0xFF);
    return bytes;
}

// The scrambled block of lengthField followed by markup; when lengthField is
// empty the true length is filled in, zero-padded to 20 characters.
inline std::string bankBlock(const std::string& markup, std::string lengthField = {}) {
    if (lengthField.empty()) {
        char field[32];
        std::snprintf(field, sizeof field, "%020zu", markup.size() + 20 + 317);
        lengthField = field;
    }
    return kx::scrambleText(lengthField + markup, 3);
}

inline std::string listsMarkup(const std::string& fileHeader, const std::string& testList,
                               const std::string& questions, const std::string& preTest = {}) {
    return "<fileHeader>" + fileHeader + "</fileHeader><testList>" + testList +
           "</testList><questionFileList>" + questions + "</questionFileList><preTestFileList>" + preTest +
           "</preTestFileList>";
}

// A good bank written by the bank writer at path; false (with the writer's
// reason in error) when it refused.
inline bool writeGoodBankFile(const std::filesystem::path& path, const std::string& settings,
                              std::vector<std::string> questions, std::vector<std::string> preTest,
                              std::vector<kx::BankMedia> media, std::string& error) {
    kx::BankContent content;
    content.testList = settings;
    content.questionPages = std::move(questions);
    content.preTestPages = std::move(preTest);
    content.media = std::move(media);
    std::filesystem::create_directories(path.parent_path());
    const auto written = kx::writeBank(content, path);
    error = written.error;
    return written.ok;
}

} // namespace kxtest

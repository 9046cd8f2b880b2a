// Where a bank's bytes come from: the bank file itself, or a sealed bank that
// is decrypted as it is read. The bank reader and extraction see only this, so
// both kinds of bank take the same road.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kx {

class StagedFile;

class BankBytes {
public:
    virtual ~BankBytes() = default;
    // Length of the bank's plain bytes.
    virtual int64_t size() const = 0;
    // The first min(length, size()) bytes; nullopt when they cannot be read.
    virtual std::optional<std::string> head(int64_t length) = 0;
    // Appends bytes [offset, offset + length) to out, which the caller has
    // clamped to size(); false when they could not all be written.
    virtual bool copyTo(StagedFile& out, int64_t offset, int64_t length) = 0;
    // False once the bytes proved altered since they were opened: whatever was
    // taken from them must then be dropped, never half used.
    virtual bool intact() const { return true; }
};

// An ordinary (unsealed) bank file, read where it lies.
class PlainBankBytes final : public BankBytes {
public:
    explicit PlainBankBytes(const std::filesystem::path& path);
    ~PlainBankBytes() override;
    PlainBankBytes(const PlainBankBytes&) = delete;
    PlainBankBytes& operator=(const PlainBankBytes&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    int64_t size() const override { return size_; }
    std::optional<std::string> head(int64_t length) override;
    bool copyTo(StagedFile& out, int64_t offset, int64_t length) override;

private:
    std::FILE* file_ = nullptr;
    int64_t size_ = 0;
};

} // namespace kx

// The sealed-bank envelope reader over fuzzed bytes (password "fuzz"): a header
// out of bounds, a cut or a flipped byte is refused; what opens is read and
// extracted like any bank, never past its own size. Sealed results take the
// same road with a fixed examiner key.
#include "bank/bankfile.h"
#include "bank/extraction.h"
#include "seal/sealedbank.h"
#include "seal/sealedresults.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "kxfuzz-seal-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    std::string input(reinterpret_cast<const char*>(data), size);

    if (kx::seal::looksSealedResults(input)) {
        // The fixed key pair the seeds were sealed to.
        static const kx::seal::KeyPair keys = [] {
            (void)sodium_init();
            kx::seal::KeyPair k;
            for (size_t i = 0; i < k.secretKey.size(); ++i)
                k.secretKey[i] = static_cast<unsigned char>(i + 1);
            crypto_scalarmult_base(k.publicKey.data(), k.secretKey.data());
            return k;
        }();
        kx::seal::OpenError error = kx::seal::OpenError::none;
        const auto plain = kx::seal::openForExaminer(input, keys, kx::seal::kResultsSignature, &error);
        if (plain.has_value() != (error == kx::seal::OpenError::none)) __builtin_trap();
        return 0;
    }

    // Costly key derivations say nothing new about the reader: keep the runs fast.
    const auto info = kx::seal::readEnvelopeInfo(input.substr(0, kx::seal::kEnvelopeHeaderSize),
                                                 static_cast<int64_t>(input.size()), nullptr);
    if (info && (info->params.memlimit > (uint64_t(1) << 20) || info->params.opslimit > 2)) return 0;

    auto opened =
        kx::seal::SealedBank::open(size ? fmemopen(input.data(), input.size(), "rb") : nullptr, "fuzz");
    if (!opened.bank) return 0;
    if (!info || opened.bank->size() != info->plainSize) __builtin_trap();
    const fs::path work = root / "work";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work);
    const auto length = kx::readBankTextLength(*opened.bank);
    const auto lists = kx::readBankLists(*opened.bank, length.value_or(500));
    if (!lists) __builtin_trap();
    kx::extractEmbeddedFiles(*opened.bank, length.value_or(500), lists->fileHeader, work);
    uintmax_t written = 0;
    for (const auto& entry : fs::directory_iterator(work))
        if (entry.is_regular_file()) written += entry.file_size() / entry.hard_link_count();
    if (written > static_cast<uintmax_t>(opened.bank->size())) __builtin_trap();
    return 0;
}

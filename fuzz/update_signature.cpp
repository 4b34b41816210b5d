// The update archive's signature check: the input as the detached signature or as the installed
// key (first byte even: signature, odd: key), the other one genuine.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>

#include "fuzz_support.h"
#include "u_update.h"

namespace fs = std::filesystem;

namespace {

const fs::path& archive() {
    static const fs::path a = fuzz::workDir() / "update_TRX_2.7z";
    return a;
}
const fs::path& goodKey() {
    static const fs::path k = fuzz::workDir() / "good_key.pem";
    return k;
}
// Filled by fuzzInit with the raw signature bytes; fuzzSeeds and the odd inputs read it, so
// fuzzInit has to run before either.
std::string goodSignature;

}  // namespace

void fuzzInit() {
    fuzz::writeFile(archive(), "7z archive bytes of an update");
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* kc = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (!kc || EVP_PKEY_keygen_init(kc) <= 0 || EVP_PKEY_keygen(kc, &key) <= 0) std::abort();
    EVP_PKEY_CTX_free(kc);
    if (FILE* f = std::fopen(goodKey().c_str(), "w")) {
        PEM_write_PUBKEY(f, key);
        std::fclose(f);
    }
    const std::string data = fuzz::readFile(archive());
    unsigned char sig[64];
    size_t n = sizeof sig;
    EVP_MD_CTX* mc = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, hence the null digest argument, and signs the whole
    // message in one call. n goes in as the room in sig and comes back as the length written.
    if (EVP_DigestSignInit(mc, nullptr, nullptr, nullptr, key) <= 0 ||
        EVP_DigestSign(mc, sig, &n, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) <= 0)
        std::abort();
    EVP_MD_CTX_free(mc);
    EVP_PKEY_free(key);
    goodSignature.assign(reinterpret_cast<const char*>(sig), n);
}

void fuzzSeeds(const fs::path& dir) {
    fuzz::seed(dir, "signature", std::string(1, '\0') + goodSignature);
    fuzz::seed(dir, "key", std::string(1, '\1') + fuzz::readFile(goodKey()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no choice to read, and size - 1 would wrap around.
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    fs::path sig = archive();
    sig += ".sig";
    fs::path key = goodKey();
    if (data[0] % 2 == 0) {
        fuzz::writeFile(sig, rest);
    } else {
        // An earlier even input may have left its own bytes in this file, so the genuine signature
        // is written back first.
        fuzz::writeFile(sig, goodSignature);
        // A file of its own keeps good_key.pem intact; overwriting that one would leave later even
        // inputs checked against a mutated key.
        key = fuzz::workDir() / "key.pem";
        fuzz::writeFile(key, rest);
    }
    (void)u_update::check_text(u_update::verify(archive().string(), key.string()));
    return 0;
}

// Benchmarks DeriveWpaPsk against OpenSSL's PBKDF2 and against the SHA-1 "floor":
// 16384 block compressions (one key's worth) at OpenSSL's bulk SHA-1 speed.
#include "pages/WpaPsk.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks both engines against OpenSSL on 300 random inputs, then times them. main runs the checks
// before any benchmark, and a refused or differing key ends the process, so times are reported
// only after both engines have agreed with OpenSSL. The key benchmarks cycle through one shared
// set of 16 inputs, which makes their times comparable, while the floor benchmark hashes a fixed
// buffer instead.
struct KeyInput
{
    std::string passphrase;
    std::vector<uint8_t> ssid;
};

std::vector<KeyInput> RandomInputs(size_t count, uint32_t seed)
{
    // The C++ standard fixes this generator's sequence, and only remainders and casts are applied
    // to it, so a seed gives the same inputs on every run.
    std::mt19937 random(seed);
    std::vector<KeyInput> inputs(count);
    for (KeyInput& in : inputs)
    {
        in.passphrase.resize(8 + random() % 56);  // 8..63 printable characters
        for (char& ch : in.passphrase)
            ch = char(0x20 + random() % 95);
        in.ssid.resize(random() % 33);  // 0..32 arbitrary bytes
        for (uint8_t& byte : in.ssid)
            byte = uint8_t(random());
    }
    return inputs;
}

void OpenSslPsk(const KeyInput& in, uint8_t out[32])
{
    const unsigned char empty = 0;
    // data() of an empty vector may be null, so a zero-length SSID points at a real byte and
    // passes length 0.
    const unsigned char* salt = in.ssid.empty() ? &empty : in.ssid.data();
    // SHA-1 gives 20 bytes per PBKDF2 block, so 32 bytes take two blocks: 2 x 4096 HMACs of two
    // compressions each make the 16384 of one key.
    if (PKCS5_PBKDF2_HMAC_SHA1(in.passphrase.data(), int(in.passphrase.size()), salt, int(in.ssid.size()), 4096, 32,
                               out) != 1)
    {
        std::fprintf(stderr, "PKCS5_PBKDF2_HMAC_SHA1 failed\n");
        // Status 2 tells a failed OpenSSL call from a refused or differing key, which exits with
        // 1.
        std::exit(2);
    }
}

void CheckAgainstOpenSsl(Sha1Engine engine, const char* name)
{
    const std::vector<KeyInput> inputs = RandomInputs(300, 7);
    for (const KeyInput& in : inputs)
    {
        uint8_t ours[kWpaPskOutputSize];
        uint8_t theirs[32];
        if (DeriveWpaPskWith(engine, ours, in.passphrase.data(), in.passphrase.size(), in.ssid.data(),
                             in.ssid.size()) != 1)
        {
            std::fprintf(stderr, "DeriveWpaPsk (%s) refused a %zu/%zu-byte input\n", name, in.passphrase.size(),
                         in.ssid.size());
            std::exit(1);
        }
        OpenSslPsk(in, theirs);
        // The length is that of theirs, 32 bytes, so kWpaPskOutputSize must not be smaller than
        // that.
        if (std::memcmp(ours, theirs, sizeof theirs) != 0)
        {
            std::fprintf(stderr, "DeriveWpaPsk (%s) differs from OpenSSL for passphrase \"%s\" (%zu-byte SSID)\n",
                         name, in.passphrase.c_str(), in.ssid.size());
            std::exit(1);
        }
    }
    std::fprintf(stderr, "checked %zu keys against OpenSSL (%s engine)\n", inputs.size(), name);
}

const std::vector<KeyInput>& BenchInputs()
{
    // Built on the first call, which callers make before their timing loop, so generating the
    // inputs is not timed.
    static const std::vector<KeyInput> inputs = RandomInputs(16, 11);
    return inputs;
}

void DeriveWith(benchmark::State& state, Sha1Engine engine)
{
    const std::vector<KeyInput>& inputs = BenchInputs();
    size_t next = 0;
    for (auto _ : state)
    {
        const KeyInput& in = inputs[next++ % inputs.size()];
        uint8_t out[kWpaPskOutputSize];
        DeriveWpaPskWith(engine, out, in.passphrase.data(), in.passphrase.size(), in.ssid.data(), in.ssid.size());
        // The two calls make the compiler treat the key as used; without them it could drop the
        // work being timed.
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

void BM_DeriveWpaPsk(benchmark::State& state)
{
    DeriveWith(state, Sha1Engine::Auto);
}

void BM_DeriveWpaPskPortable(benchmark::State& state)
{
    DeriveWith(state, Sha1Engine::Portable);
}

void BM_OpenSslPbkdf2(benchmark::State& state)
{
    const std::vector<KeyInput>& inputs = BenchInputs();
    size_t next = 0;
    for (auto _ : state)
    {
        uint8_t out[32];
        OpenSslPsk(inputs[next++ % inputs.size()], out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

// 1 MiB is 16384 blocks, the number of compressions in one key, so one iteration
// here is the floor for one key.
void BM_Sha1Floor(benchmark::State& state)
{
    static std::vector<uint8_t> data(1 << 20, 0x5a);
    for (auto _ : state)
    {
        uint8_t digest[SHA_DIGEST_LENGTH];
        // The length is a multiple of 64, so SHA-1's padding adds one more block: 16385
        // compressions, a negligible difference.
        SHA1(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_DeriveWpaPsk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeriveWpaPskPortable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSslPbkdf2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sha1Floor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Both checks come before the command line is read, so they run whatever benchmark filter is
    // given.
    CheckAgainstOpenSsl(Sha1Engine::Auto, Sha1HardwareAvailable() ? "hardware" : "portable");
    CheckAgainstOpenSsl(Sha1Engine::Portable, "portable");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

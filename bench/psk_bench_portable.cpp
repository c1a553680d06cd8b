// Minimal DeriveWpaPsk timing, for the engine the CPU takes and for the portable one, with
// the standard library only, for builds (such as the Windows cross build) that have neither
// Google Benchmark nor OpenSSL.
#include "pages/WpaPsk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Median ms per key over 9 runs of 20 keys.
double MsPerKey(Sha1Engine engine, unsigned& checksum)
{
    const std::string passphrase = "ThisIsAPassword";
    const std::string ssid = "ThisIsASSID";
    const auto* ssidBytes = reinterpret_cast<const uint8_t*>(ssid.data());
    const int keysPerRun = 20;
    const int runs = 9;

    uint8_t out[kWpaPskOutputSize];
    DeriveWpaPskWith(engine, out, passphrase.data(), passphrase.size(), ssidBytes, ssid.size());  // warm-up

    std::vector<double> msPerKey;
    for (int run = 0; run < runs; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < keysPerRun; ++k)
        {
            DeriveWpaPskWith(engine, out, passphrase.data(), passphrase.size(), ssidBytes, ssid.size());
            checksum += out[k % kWpaPskOutputSize];
        }
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        msPerKey.push_back(elapsed.count() / keysPerRun);
    }
    std::sort(msPerKey.begin(), msPerKey.end());
    return msPerKey[runs / 2];
}
}  // namespace

int main()
{
    unsigned checksum = 0;
    const double ours = MsPerKey(Sha1Engine::Auto, checksum);
    const double portable = MsPerKey(Sha1Engine::Portable, checksum);
    std::printf("DeriveWpaPsk: %.3f ms per key (%s SHA-1), portable engine %.3f ms per key (checksum %u)\n", ours,
                Sha1HardwareAvailable() ? "hardware" : "portable", portable, checksum);
    return 0;
}

// Minimal DeriveWpaPsk timing with the standard library only, for builds (such as the
// Windows cross build) that have neither Google Benchmark nor OpenSSL.
#include "pages/WpaPsk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main()
{
    const std::string passphrase = "ThisIsAPassword";
    const std::string ssid = "ThisIsASSID";
    const auto* ssidBytes = reinterpret_cast<const uint8_t*>(ssid.data());
    const int keysPerRun = 20;
    const int runs = 9;

    uint8_t out[kWpaPskOutputSize];
    unsigned checksum = 0;
    DeriveWpaPsk(out, passphrase.data(), passphrase.size(), ssidBytes, ssid.size());  // warm-up

    std::vector<double> msPerKey;
    for (int run = 0; run < runs; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < keysPerRun; ++k)
        {
            DeriveWpaPsk(out, passphrase.data(), passphrase.size(), ssidBytes, ssid.size());
            checksum += out[k % kWpaPskOutputSize];
        }
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        msPerKey.push_back(elapsed.count() / keysPerRun);
    }
    std::sort(msPerKey.begin(), msPerKey.end());

    std::printf("DeriveWpaPsk: %.3f ms per key (%s SHA-1, checksum %u)\n", msPerKey[runs / 2],
                Sha1HardwareAvailable() ? "hardware" : "portable", checksum);
    return 0;
}

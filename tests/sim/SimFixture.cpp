// The fixture of the stand-in tests.
#include "tests/sim/SimFixture.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

// Prepares each test in a fixed order: the world is opened, reset to the scenario, freed of delays
// and then bound. Gtest skips the test body when an assertion here fails.
void SimTest::SetUp()
{
    // The process id keeps test programs that run side by side out of each other's world.
    static const std::string world = "sim_tests_" + std::to_string(::GetCurrentProcessId());
    ASSERT_TRUE(Sim_OpenWorld(world.c_str()));
    if (!Sim_ResetWorld(Scenario())) {
        char error[256];
        Sim_GetLastError(error, sizeof error);
        FAIL() << "scenario: " << error;
    }
    Sim_SetTimeScale(0);
    ASSERT_TRUE(Bind(0));
    // Binding makes calls of its own; clearing them lets Calls() start with those of the test.
    Sim_ClearCalls();
}

bool SimTest::Bind(int index)
{
    auto list = std::make_unique<AdapterList>();
    std::memset(list.get(), 0, sizeof(AdapterList));
    // The index given next is a position in this list.
    QV_GetAdapterList(list.get(), 0);
    QV_SetDefaultAdapterIndex(index);
    return QV_Initialize(0) == 1;
}

std::string SimTest::State(int adapter, const char* key)
{
    char text[512] = {};
    EXPECT_TRUE(Sim_GetState(adapter, key, text, sizeof text)) << key;
    return text;
}

std::vector<std::string> SimTest::Calls(const char* prefix)
{
    std::vector<std::string> calls;
    char text[512];
    int count = Sim_GetCallCount();
    for (int i = 0; i < count; ++i)
        if (Sim_GetCall(i, text, sizeof text, nullptr, nullptr, nullptr) &&
            std::strncmp(text, prefix, std::strlen(prefix)) == 0)
            calls.push_back(text);
    return calls;
}

bool SimTest::WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        ::Sleep(1);
    }
    // One last look, since the condition may have come true during the final sleep.
    return condition();
}

int SimTest::LinkState()
{
    // The preset -1 comes back if the call writes no state.
    int state = -1, type = -1;
    char ssid[33];
    unsigned char bssid[6];
    QV_GetStatusLinkInfo(&state, &type, ssid, bssid);
    return state;
}

int SimTest::CallFromThreads(int threads, const std::function<void(int)>& call, const std::function<void()>& meanwhile)
{
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([&, t] {
            while (!stop) {
                call(t);
                ++calls;
            }
        });
    meanwhile();
    // Must come before the joins, as the callers loop until they see it. A short `meanwhile` can
    // end before a thread has made its first call, so the count may be 0.
    stop = true;
    for (std::thread& t : callers)
        t.join();
    return calls;
}

std::string NetworkSection(int n, const std::string& keys)
{
    return "[Network" + std::to_string(n) + "]\n" + keys + "\n";
}

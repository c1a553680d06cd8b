// The fixture of the stand-in tests.
#include "tests/sim/SimFixture.h"

#include <windows.h>

#include <cstring>
#include <memory>

void SimTest::SetUp()
{
    static const std::string world = "sim_tests_" + std::to_string(::GetCurrentProcessId());
    ASSERT_TRUE(Sim_OpenWorld(world.c_str()));
    if (!Sim_ResetWorld(Scenario())) {
        char error[256];
        Sim_GetLastError(error, sizeof error);
        FAIL() << "scenario: " << error;
    }
    Sim_SetTimeScale(0);
    ASSERT_TRUE(Bind(0));
    Sim_ClearCalls();
}

bool SimTest::Bind(int index)
{
    auto list = std::make_unique<AdapterList>();
    std::memset(list.get(), 0, sizeof(AdapterList));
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
    return condition();
}

std::string NetworkSection(int n, const std::string& keys)
{
    return "[Network" + std::to_string(n) + "]\n" + keys + "\n";
}

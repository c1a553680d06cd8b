// Tandrel.exe and the access point: sharing, the access point and the DHCP server program
// belong to the computer and outlive the program.
#include "sim/SimControl.h"
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
std::string State(int adapter, const char* key)
{
    char text[256] = {};
    Sim_GetState(adapter, key, text, sizeof text);
    return text;
}

bool Eventually(bool (*condition)(), DWORD ms = 20000)
{
    for (DWORD waited = 0; waited < ms; waited += 20, ::Sleep(20))
        if (condition())
            return true;
    return condition();
}

TEST(SwitchingE2E, AccessPointAndSharingSurviveTheProgram)
{
    const std::string unique = std::to_string(::GetCurrentProcessId());
    ProgramFolder folder("Share" + unique);
    const std::string title = "Tandrel sharing " + unique;
    folder.SetSetting("TandrelTitle", title.c_str());
    folder.SetSetting("nAPtype", "1");
    folder.SetSetting("DoICS", "1");
    ASSERT_TRUE(Sim_OpenWorld(("E2E-" + unique).c_str()));
    ASSERT_TRUE(Sim_ResetWorld("[World]\nSharedPublic=LAN A\nSharedAdapter={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\n"
                               "[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\nMode=ap\n"
                               "Ip=192.168.159.1/255.255.255.0/\n[Connection1]\nName=LAN A\nStatus=2\n"));
    Sim_SetTimeScale(0);
    Sim_KeepWorld(1);

    // The DHCP server serves, as the switch left it.
    std::string line = "\"" + folder.Dir() + "REVUVOR.exe\" -v";
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION server = {};
    ASSERT_TRUE(::CreateProcessA((folder.Dir() + "REVUVOR.exe").c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &startup, &server));
    ASSERT_TRUE(Eventually([] { return State(-1, "revuvor.count") == "1"; }));

    HANDLE process = folder.Start();
    ASSERT_NE(process, nullptr);
    HWND window = WaitForWindow(title, ::GetProcessId(process), 30000);
    ASSERT_NE(window, nullptr);
    ::PostMessageA(window, 0x7E7, 0, 0);
    ASSERT_TRUE(WaitForExit(process, 20000));

    Sim_CloseWorld();  // only the keeper holds the world now
    ASSERT_TRUE(Sim_OpenWorld(("E2E-" + unique).c_str()));
    EXPECT_EQ(State(0, "mode"), "ap");
    EXPECT_EQ(State(0, "ip"), "192.168.159.1");
    EXPECT_EQ(State(-1, "sharing.public"), "LAN A");
    EXPECT_EQ(State(-1, "revuvor.count"), "1");
    EXPECT_EQ(folder.Setting("DoICS"), "1");

    line = "\"" + folder.Dir() + "REVUVOR.exe\" -q";
    PROCESS_INFORMATION stop = {};
    ASSERT_TRUE(::CreateProcessA((folder.Dir() + "REVUVOR.exe").c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &startup, &stop));
    EXPECT_EQ(::WaitForSingleObject(server.hProcess, 20000), WAIT_OBJECT_0);
    for (HANDLE h : {server.hProcess, server.hThread, stop.hProcess, stop.hThread})
        ::CloseHandle(h);
    Sim_KeepWorld(0);
}
}  // namespace

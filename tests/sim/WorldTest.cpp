// The world as processes share it: switching worlds while threads call, the certificate
// lists that follow the world, and a DHCP server program that is missing.
#include "tests/sim/SimFixture.h"

#include "engine/Vimbury.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The fixture gets this scenario through Scenario(), and the switching test also resets both of
// its own worlds to it.
const char kHomeScenario[] = R"INI(
[Adapter1]
Name={11111111-2222-3333-4444-555555555555}
[Network1]
Ssid=CafeOpen
Bssid=00:1A:2B:3C:00:01
Security=open
)INI";

class WorldTest : public SimTest
{
protected:
    const char* Scenario() const override { return kHomeScenario; }
    // The process id keeps test programs that run side by side in separate worlds. In process
    // 1234, "switch_a_" gives "sim_tests_switch_a_1234", and an empty tag gives "sim_tests_1234".
    static std::string Name(const char* tag) { return "sim_tests_" + std::string(tag) + std::to_string(::GetCurrentProcessId()); }
};

// Starts REVUVOR.exe (from the program folder) with one argument on the named world and
// gives its exit code, or 259 when it did not end in time.
DWORD RunRevuvor(const std::string& world, const char* argument)
{
    ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", world.c_str());
    char command[64];
    // With no environment block of its own, the child inherits the variable set above and so joins
    // the named world. CreateProcessA looks for a bare program name in the caller's own folder
    // first.
    std::snprintf(command, sizeof command, "REVUVOR.exe %s", argument);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 0xFFFFFFFF;
    ::CloseHandle(pi.hThread);
    ::WaitForSingleObject(pi.hProcess, 10000);
    // 259 is STILL_ACTIVE, which Windows reports for a process that has not ended, so a wait that
    // timed out can be told from the code alone.
    DWORD code = 259;
    ::GetExitCodeProcess(pi.hProcess, &code);
    if (code == 259)
        ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hProcess);
    return code;
}

TEST_F(WorldTest, SwitchesWhileFourThreadsCallAndLeavesNoWorldLocked)
{
    const std::string worlds[2] = {Name("switch_a_"), Name("switch_b_")};
    for (const std::string& w : worlds) {
        ASSERT_TRUE(Sim_OpenWorld(w.c_str()));
        ASSERT_TRUE(Sim_ResetWorld(kHomeScenario));
        Sim_SetTimeScale(0);
    }
    // All four threads ask for the link state, and each adds one call of its own kind, so that
    // different paths into the world meet the switches.
    auto call = [](int t) {
        LinkState();
        if (t == 0)
            Bind(0);
        if (t == 1) {
            std::vector<SiteSurveyEntry> entries(100);
            QV_SiteSurveyEx(entries.data(), 0);
        }
        if (t == 2)
            Sim_GetCallCount();
        if (t == 3)
            CheckICS();
    };
    int calls = CallFromThreads(4, call, [&] {
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE(Sim_OpenWorld(worlds[i % 2].c_str()));
    });
    // Guards against an empty pass: had the threads hardly run, the 100 switches would have met no
    // calls.
    EXPECT_GT(calls, 100);
    // Nothing of this process holds either world's lock: a fresh process gets it at once.
    for (const std::string& w : worlds)
        EXPECT_EQ(RunRevuvor(w, "-x"), 2u) << w;
    ASSERT_TRUE(Sim_OpenWorld(worlds[1].c_str()));
    EXPECT_NE(State(-1, "revuvor.log").find("refused -x"), std::string::npos);
}

// Bytes of this process's address space that views of sections take.
size_t MappedBytes()
{
    size_t total = 0;
    MEMORY_BASIC_INFORMATION info;
    // Walks the address space region by region until VirtualQuery fails beyond its end. MEM_MAPPED
    // leaves out program images and private memory.
    for (const char* p = nullptr; ::VirtualQuery(p, &info, sizeof info) == sizeof info;
         p = static_cast<const char*>(info.BaseAddress) + info.RegionSize)
        if (info.Type == MEM_MAPPED && info.State == MEM_COMMIT)
            total += info.RegionSize;
    return total;
}

TEST_F(WorldTest, BindingAgainAndAgainKeepsOneViewOfTheWorld)
{
    size_t before = MappedBytes();
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(Sim_OpenWorld(Name("").c_str()));
    // 8 MB leaves room for about three views of 2.4 MB, so growth of one view per call fails the
    // test long before the loop's 300.
    EXPECT_LT(MappedBytes(), before + (8u << 20)) << "300 views of 2.4 MB would be 700 MB";
    EXPECT_TRUE(Bind(0)) << "the same world, kept by this process throughout";
}

// Counts the nodes of a list by its next pointers.
template <typename Node>
int Length(const Node* head)
{
    int n = 0;
    // The limit of 100 ends the walk on a list that loops back on itself; the caller then sees a
    // wrong length instead of a hang.
    for (const Node* node = head; node && n < 100; node = node->Next)
        ++n;
    return n;
}

TEST_F(WorldTest, TheCertificateListsFollowTheWorld)
{
    ASSERT_TRUE(Sim_ResetWorld("[Adapter1]\n[CaCert1]\nName=Old Root\nUrl=ca://old\n[UserCert1]\nSubject=alice\n"));
    QvCaNode* first = QV_Get_Cert_CA_List();
    ASSERT_EQ(Length(first), 1);
    EXPECT_STREQ(first->Name, "Old Root");
    EXPECT_EQ(Length(QV_GetUserCertList()), 1);

    ASSERT_TRUE(Sim_ResetWorld("[Adapter1]\n[CaCert1]\nName=Root A\nUrl=ca://a\n[CaCert2]\nName=Root B\nUrl=ca://b\n"
                               "[CaCert3]\nName=Root C\nUrl=ca://c\n"));
    QvCaNode* second = QV_Get_Cert_CA_List();
    ASSERT_EQ(Length(second), 3);
    // The pointer stays the same while the contents change: the head that read "Old Root" now
    // reads "Root A".
    EXPECT_EQ(second, first) << "the head handed out before stays valid";
    EXPECT_STREQ(first->Name, "Root A");
    char url[100];
    int length = sizeof url;
    ASSERT_TRUE(QV_Get_Cert_CA_URL(second->Next->Next, url, &length));
    EXPECT_STREQ(url, "ca://c");
    // The new scenario has no [UserCert1], so the reset must also have dropped alice's
    // certificate.
    EXPECT_EQ(QV_GetUserCertList(), nullptr);

    // Applying adds to the world where resetting replaces it: CaCert4 joins the three already
    // there and makes four.
    ASSERT_TRUE(Sim_ApplyScenario("[CaCert4]\nName=Root D\nUrl=ca://d\n"));
    EXPECT_EQ(Length(QV_Get_Cert_CA_List()), 4);
    ASSERT_TRUE(Sim_ResetWorld("[Adapter1]\n"));
    EXPECT_EQ(QV_Get_Cert_CA_List(), nullptr);
    // The call takes the length by address, so the full buffer size is set again before the second
    // use.
    length = sizeof url;
    EXPECT_EQ(QV_Get_Cert_CA_URL(second, url, &length), 0) << "a node of the former world names nothing";
}

TEST_F(WorldTest, AMissingDhcpServerProgramLeavesAtOnceWhereItCannotBeHidden)
{
    ASSERT_TRUE(Sim_ApplyScenario("[World]\nRevuvorMissing=1"));
    std::string world = Name("");
    EXPECT_EQ(RunRevuvor(world, "-v"), 2u);
    ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", world.c_str());
    EXPECT_EQ(State(-1, "revuvor.count"), "0");
    EXPECT_EQ(State(-1, "revuvor.log"), "missing -v\n");
    ASSERT_TRUE(Sim_ApplyScenario("[World]\nRevuvorMissing=0\nRevuvorFailStart=1"));
    EXPECT_EQ(RunRevuvor(world, "-v"), 3u) << "one that starts and exits with an error";
    // The second scenario is applied without a reset, so the earlier "missing" line is still in
    // the log.
    EXPECT_EQ(State(-1, "revuvor.log"), "missing -v\nstart -v failed\n");
}

}  // namespace

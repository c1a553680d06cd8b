// The fixture of the tests that link Dravik's code whole.
#include "tests/dravik/CoreFixture.h"

#include "framework/Wait.h"
#include "tests/support/GuidText.h"

#include <mutex>

namespace {

// Guards both lists below, which the library's callbacks fill while a test may be reading them.
std::mutex g_lock;
std::vector<std::string> g_traces;
std::vector<DWORD> g_notifications;

void Capture(const char* line)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_traces.push_back(line);
}

}  // namespace

// The lists are emptied before the sink is set, so a test begins with no line from an earlier one.
void DravikCoreTest::SetUp()
{
    ASSERT_TRUE(ResetTestWorld(Changes()));
    // Waits shrink to a hundredth: 1000 ms become 10 ms.
    SetTimeScale(0.01);
    ClearTraces();
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_notifications.clear();
    }
    P2PSetTraceSink(Capture);
}

// Shuts down before counting buffers, since the library may hold some until then. The sink goes
// last, so the lines of the shut-down are captured too.
void DravikCoreTest::TearDown()
{
    DravikDeinitializeLib();
    if (gbClosing)
        ADD_FAILURE() << "the library is still closing";
    EXPECT_EQ(OutstandingWlanBuffers(), 0);
    P2PSetTraceSink(nullptr);
}

P2PStatusCode DravikCoreTest::Start(BYTE testPin)
{
    return DravikInitializeLib(testPin, Record, nullptr);
}

// Keeps just the id; the notification's data is not copied.
DWORD WINAPI DravikCoreTest::Record(P2PNotification* notification, void*)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_notifications.push_back(notification->Id);
    return 0;
}

std::vector<DWORD> DravikCoreTest::NotificationIds()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_notifications;
}

std::vector<std::string> DravikCoreTest::Traces()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_traces;
}

// Filters a copy, so the lock is not held during the search.
std::vector<std::string> DravikCoreTest::TracesWith(const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& line : Traces())
        if (line.find(text) != std::string::npos)
            out.push_back(line);
    return out;
}

void DravikCoreTest::ClearTraces()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_traces.clear();
}

// Answers -1 if the loaded wlanapi.dll lacks the counter, which makes the check in TearDown fail
// instead of passing unseen.
long DravikCoreTest::OutstandingWlanBuffers()
{
    auto count = reinterpret_cast<LONG(WINAPI*)()>(
        reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleA("wlanapi.dll"), "SimWlanOutstandingMemory")));
    return count ? count() : -1;
}

GUID DravikCoreTest::Guid(const char* text)
{
    return GuidFromText(text);
}

// The fixture of the tests that link Dravik's code whole: a fresh world per test, the library's
// time scale shrunk, its trace lines captured, and at the end no WLAN buffer left unfreed and
// the library shut down.
#pragma once

#include "dravik/Frame.h"
#include "tests/dravik/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class DravikCoreTest : public ::testing::Test
{
protected:
    // Scenario changes of the test class.
    virtual std::string Changes() const { return ""; }
    void SetUp() override;
    void TearDown() override;

    // Starts the library with a recording callback.
    P2PStatusCode Start(BYTE testPin = 0);
    static std::vector<std::string> Traces();
    // The trace lines that contain text.
    static std::vector<std::string> TracesWith(const std::string& text);
    static void ClearTraces();
    static long OutstandingWlanBuffers();
    static GUID Guid(const char* text);

    static DWORD WINAPI Record(P2PNotification* notification, void* context);
    static std::vector<DWORD> NotificationIds();
};

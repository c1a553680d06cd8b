// The fixture of the stand-in tests: a fresh world of this test process's own from a
// scenario, no delays, and Calvora bound to the first adapter.
#pragma once

#include "engine/Calvora.h"
#include "sim/SimControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class SimTest : public ::testing::Test
{
protected:
    // The scenario of the test; the default one unless a test class says otherwise.
    virtual const char* Scenario() const { return nullptr; }
    void SetUp() override;

    // Binds Calvora to the adapter at list position `index`; true when it initialised.
    static bool Bind(int index = 0);
    static std::string State(int adapter, const char* key);
    // The recorded call texts, oldest first, optionally only those starting with prefix.
    static std::vector<std::string> Calls(const char* prefix = "");
    // Polls until the condition holds (real time, at most two seconds).
    static bool WaitFor(const std::function<bool()>& condition);
    // The link state QV_GetStatusLinkInfo gives.
    static int LinkState();
    // Runs call(thread) over and over on `threads` threads while `meanwhile` runs on this
    // one; the number of calls made.
    static int CallFromThreads(int threads, const std::function<void(int)>& call,
                               const std::function<void()>& meanwhile);
};

// The scenario text of a single network section, numbered n.
std::string NetworkSection(int n, const std::string& keys);

/*
 * A 10 ms timer without a window runs LookForBoxes from the message loop of its thread, a modal
 * box's own loop included. Each tick goes over the top-level windows, and AnswerBox records a new
 * visible dialog of this process, types a waiting text and posts the button. The queues and the
 * caught messages are global to the file, so two catchers must not live at once, and the next one
 * empties what Caught() returned.
 */
#include "tests/support/MessageBoxCatcher.h"

#include <algorithm>
#include <deque>

namespace {
std::vector<CaughtMessage> g_caught;
std::vector<HWND> g_answered;
std::deque<int> g_answers;
std::deque<std::string> g_texts;
HWND g_owner = nullptr;

std::string TextOf(HWND hwnd)
{
    char text[1024] = {};
    ::GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

BOOL CALLBACK CollectStatic(HWND child, LPARAM out)
{
    char cls[32] = {};
    ::GetClassNameA(child, cls, sizeof cls);
    std::string text = TextOf(child);
    if (_stricmp(cls, "Static") == 0 && !text.empty())
        *reinterpret_cast<std::string*>(out) += text;
    return TRUE;
}

BOOL CALLBACK AnswerBox(HWND hwnd, LPARAM)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != ::GetCurrentProcessId())
        return TRUE;
    char cls[32] = {};
    ::GetClassNameA(hwnd, cls, sizeof cls);
    // The answer is only posted, so a box can still be open at the next tick; g_answered keeps it
    // from being recorded twice and using up a second answer.
    if (std::string(cls) != "#32770" || (g_owner && ::GetWindow(hwnd, GW_OWNER) != g_owner) ||
        !::IsWindowVisible(hwnd) || std::find(g_answered.begin(), g_answered.end(), hwnd) != g_answered.end())
        return TRUE;
    CaughtMessage message{TextOf(hwnd), ""};
    ::EnumChildWindows(hwnd, CollectStatic, reinterpret_cast<LPARAM>(&message.text));
    g_caught.push_back(message);
    g_answered.push_back(hwnd);
    if (HWND edit = ::FindWindowExA(hwnd, nullptr, "Edit", nullptr); edit && !g_texts.empty()) {
        ::SetWindowTextA(edit, g_texts.front().c_str());
        g_texts.pop_front();
    }
    int answer = IDOK;
    if (!g_answers.empty()) {
        answer = g_answers.front();
        g_answers.pop_front();
    } else if (LRESULT def = ::SendMessageA(hwnd, DM_GETDEFID, 0, 0); HIWORD(def) == DC_HASDEFID) {
        // DM_GETDEFID gives the default button's id in the low word; a dialog without one gets
        // IDOK.
        answer = LOWORD(def);
    }
    ::PostMessageA(hwnd, WM_COMMAND, answer, 0);
    return TRUE;
}

void CALLBACK LookForBoxes(HWND, UINT, UINT_PTR, DWORD)
{
    ::EnumWindows(AnswerBox, 0);
}
}  // namespace

MessageBoxCatcher::MessageBoxCatcher(HWND owner, std::vector<int> answers)
{
    g_caught.clear();
    g_answered.clear();
    g_answers.assign(answers.begin(), answers.end());
    g_owner = owner;
    m_timer = ::SetTimer(nullptr, 0, 10, LookForBoxes);
}

MessageBoxCatcher::~MessageBoxCatcher()
{
    ::KillTimer(nullptr, m_timer);
    g_owner = nullptr;
    g_answers.clear();
    // Texts that no prompt took are dropped here, since the constructor does not clear them.
    g_texts.clear();
}

void MessageBoxCatcher::TypeInto(std::vector<std::string> texts)
{
    g_texts.assign(texts.begin(), texts.end());
}

const std::vector<CaughtMessage>& MessageBoxCatcher::Caught() const
{
    return g_caught;
}

// The survey page of the real main window over a simulated air of 100 networks: the time from
// a survey result's arrival at the page to the list drawn, and from a Refresh with nothing
// changed in the air to the list drawn again, against a bare report list view of the same
// size filled with the same 100 rows and drawn. Prints the medians in ms.
//   survey_bench.exe <runs>
#include "app/TandrelApp.h"
#include "app/TandrelDlg.h"
#include "bench/Clock.h"
#include "engine/Globals.h"
#include "engine/Platform.h"
#include "engine/Settings.h"
#include "pages/WLanAvailableNetworkPage.h"
#include "resources/resource.h"
#include "sim/SimControl.h"
#include "tests/support/SimAdapter.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
// Takes a copy because sorting would disturb the caller's order. An even count gives the upper of
// the two middle values: 30 runs yield the 16th smallest.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string Air()
{
    const char* kinds[] = {"Security=open\n", "Security=wep\nKey=1234567890\n",
                           "Security=wpa2-psk\nCipher=aes\nPassphrase=secret123\n",
                           "Security=wpa-mixed-psk\nCipher=tkip+aes\nPassphrase=secret123\n"};
    std::string text = "[World]\nTimeScale=0\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\nMode=station\n";
    for (int i = 1; i <= 100; ++i) {
        char network[160];
        // 37 and 100 share no factor, so the 100 SSIDs are all different but come out of order:
        // Net037, Net074, Net011. Channels stay within 1 to 11 and signals within 20 to 99.
        std::snprintf(network, sizeof network, "[Network%d]\nSsid=Net%03d\nBssid=00:1A:2B:3C:%02X:%02X\nChannel=%d\nSignal=%d\n",
                      i, (i * 37) % 100, i / 256, i % 256, 1 + i % 11, 20 + i % 80);
        text += network;
        text += kinds[i % 4];
    }
    return text;
}

// Dispatches until the condition holds; the message it was waiting for is given to before
// just ahead of its dispatch.
void DispatchUntil(const std::function<bool(const MSG&)>& arrived, const std::function<void()>& before)
{
    // Only posted messages pass through here, and the wait has no time limit. Pumping the queue
    // between starting a survey and calling this could consume the result and leave the loop
    // waiting. WM_QUIT ends it without a hit.
    for (MSG msg; ::GetMessageA(&msg, nullptr, 0, 0);) {
        const bool hit = arrived(msg);
        if (hit)
            before();
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
        // Returning after the dispatch, not before it, puts the page's handling of the message
        // inside the caller's timed span.
        if (hit)
            return;
    }
}

void Drain()
{
    for (MSG msg; ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    // The process id keeps two benchmarks running at once from sharing a world, an install name or
    // a settings file.
    const std::string world = "SurveyBench" + std::to_string(::GetCurrentProcessId());
    ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", world.c_str());
    if (!Sim_OpenWorld(world.c_str()) || !StartFirstAdapter(Air())) {
        std::fprintf(stderr, "no simulated adapter\n");
        return 1;
    }
    SetTimeScale(1);
    g_InstallName = world;
    g_SettingsFilePath = GetAppDir() + world + ".file";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // dialog is created.
    std::ofstream(g_SettingsFilePath, std::ios::binary) << "[WLan Utility]\r\nTandrelTitle=Survey bench\r\nModel_Name=TQ318n\r\n";
    theApp.LoadSkinPicture(theApp.m_Background, "background.jpg");
    theApp.LoadSkinPicture(theApp.m_Help, "help.jpg");
    theApp.LoadSkinPicture(theApp.m_Main, "main.jpg");

    CTandrelDlg dlg;
    theApp.m_pMainWnd = &dlg;
    if (!dlg.Create(IDD_TANDREL_DIALOG))
        return 1;
    // Without its ticks no periodic work falls into a timed span; the adapter flags are set by
    // hand below instead.
    dlg.KillTimer(kMainTimerId);
    dlg.ShowWindow(SW_SHOW);
    bProtocolDriverInitialized = true;
    bIsUnplug = RadioOffHW = bStopTimer = false;
    g_SurveyIdle.SetEvent();
    Drain();
    CWLanAvailableNetworkPage* page = g_pSurveyPage;
    HWND pageWindow = page->m_hWnd, list = page->m_List.m_hWnd;

    auto result = [&](const MSG& m) { return m.hwnd == pageWindow && m.message == WM_SURVEY_RESULT; };
    // Without RDW_INVALIDATE this paints only what is already invalid, but does so before
    // returning, so the drawing counts in the time. The flag for children takes in the list's
    // header.
    auto drawn = [&] { ::RedrawWindow(list, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); };
    auto idle = [&] {
        // Waits on no handle, only for input or 1 ms, then drains the queue, so messages keep
        // flowing while the survey finishes.
        while (!g_SurveyIdle.IsSet())
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT), Drain();
    };
    dlg.OnSurvey();  // the page shown; its first survey
    double arrivedAt = 0;
    DispatchUntil(result, [&] { arrivedAt = NowMs(); });
    idle();
    // With any other number of rows the medians would not compare with the bare list's 100.
    if (page->EntryCount() != 100) {
        std::fprintf(stderr, "the survey listed %d networks\n", page->EntryCount());
        return 1;
    }

    std::vector<double> arrival, refresh, bare;
    for (int run = 0; run < runs; ++run) {
        // A result arriving at a page that lists nothing yet.
        page->m_List.DeleteAllItems();
        // Paints the emptied list now, so that clearing the old rows stays out of the measurement.
        drawn();
        page->StartSiteSurvey();
        // The clock starts just ahead of the dispatch: the span covers the page's handling and the
        // drawing, not the survey itself.
        DispatchUntil(result, [&] { arrivedAt = NowMs(); });
        drawn();
        arrival.push_back(NowMs() - arrivedAt);
        idle();

        // Refresh with the same air: the click to the same 100 rows drawn again.
        const double clicked = NowMs();
        // The click is sent, so its handler has returned before the wait begins. Unlike the
        // arrival time, this span includes the survey between the click and its result.
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SURVEY_REFRESH, BN_CLICKED), (LPARAM)page->m_Refresh.m_hWnd);
        DispatchUntil(result, [] {});
        drawn();
        refresh.push_back(NowMs() - clicked);
        // The next run must not start a survey while this one is still at work.
        idle();
    }

    // The bare list: same place, size, columns and rows.
    std::vector<std::vector<std::string>> rows(100, std::vector<std::string>(7));
    // The texts are copied before any timing, so reading the page's list costs the bare one
    // nothing, and rows owns the strings that pszText points to below.
    for (int i = 0; i < 100; ++i)
        for (int c = 0; c < 7; ++c)
            rows[i][c] = page->m_List.GetItemText(i, c);
    RECT r;
    ::GetWindowRect(list, &r);
    ::MapWindowPoints(nullptr, pageWindow, reinterpret_cast<POINT*>(&r), 2);
    // Both lists occupy the same place; hiding the page's own leaves only the bare one to be drawn
    // there.
    page->m_List.ShowWindow(SW_HIDE);
    HWND plain = ::CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, pageWindow, nullptr, nullptr, nullptr);
    const int widths[7] = {135, 50, 115, 53, 90, 120, 55};
    for (int c = 0; c < 7; ++c) {
        LVCOLUMNA column = {};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = widths[c];
        column.pszText = const_cast<char*>("Column");
        ::SendMessageA(plain, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
    }
    for (int run = 0; run < runs; ++run) {
        ::SendMessageA(plain, LVM_DELETEALLITEMS, 0, 0);
        ::RedrawWindow(plain, nullptr, nullptr, RDW_UPDATENOW);
        // The list has been emptied and painted by now, as in the arrival runs, so the span holds
        // only filling and drawing. Redraw is off during the filling, so the rows are painted once
        // at the end.
        const double start = NowMs();
        ::SendMessageA(plain, WM_SETREDRAW, FALSE, 0);
        for (int i = 0; i < 100; ++i) {
            LVITEMA item = {};
            item.mask = LVIF_TEXT;
            // Each row is inserted at the end and the list has no sorting style, so row i keeps
            // index i for the column texts set below.
            item.iItem = i;
            item.pszText = const_cast<char*>(rows[i][0].c_str());
            ::SendMessageA(plain, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            for (int c = 1; c < 7; ++c) {
                item.iSubItem = c;
                item.pszText = const_cast<char*>(rows[i][c].c_str());
                ::SendMessageA(plain, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
            }
        }
        ::SendMessageA(plain, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(plain, nullptr, TRUE);
        ::RedrawWindow(plain, nullptr, nullptr, RDW_UPDATENOW);
        bare.push_back(NowMs() - start);
    }

    std::printf("result %.2f\nrefresh %.2f\nbare %.2f\n", Median(arrival), Median(refresh), Median(bare));
    ::DestroyWindow(plain);
    // The window goes while m_pMainWnd still points to it; the pointer is cleared next, before dlg
    // itself leaves scope.
    dlg.DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    ::DeleteFileA(g_SettingsFilePath.c_str());
    return 0;
}

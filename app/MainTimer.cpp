// The main timer: every tick watches 802.1X authentication and keeps the icon current;
// every fourth tick looks for an adapter or refreshes the initialised one: its pages, the
// hardware push button, the results of a mode change, the radio switch and the
// zero-configuration hand-over.
#include "app/TandrelDlg.h"

#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "pages/NetworkProperty.h"
#include "pages/ProgressDig.h"
#include "pages/SoftAP.h"
#include "pages/PageLook.h"
#include "pages/WLanAvailableNetworkPage.h"
#include "pages/WLanGeneralPage.h"
#include "pages/WLanNormalSCPage.h"
#include "pages/WLanProfilePage.h"

namespace {
bool AccessPointMode()
{
    return g_SwMode == 2 || g_SwMode == 3;
}

// The busy flag belongs to the tick that set it: only that tick clears it, on every way out.
class TimerWork {
public:
    // Set without a test, so a TimerWork may only be made after g_TimerBusy was found false; one
    // made inside another would clear the flag while the outer tick still works.
    TimerWork() { g_TimerBusy = true; }
    ~TimerWork() { g_TimerBusy = false; }
    TimerWork(const TimerWork&) = delete;
    TimerWork& operator=(const TimerWork&) = delete;
};
}  // namespace

void CTandrelDlg::OnTimer(UINT_PTR)
{
    // Runs ahead of the stop checks, so authentication is still watched while a switch worker
    // holds bStopTimer.
    if (g_pStatusPage)
        g_pStatusPage->CheckAuthState();
    if (bStopTimer || g_UnplugBusy || g_DeviceUnplugBusy) {
        WriteLog("Goto EenOntimer");
        return;
    }
    UpdateTrayIcon();

    // A tick nested in another tick's wait leaves the wake-up and the two-second work to it.
    if (g_WakeUp && !g_TimerBusy) {
        // The wait dispatches messages, so further ticks can arrive during it. g_WakeUp stays set
        // until the end, and the busy flag is what keeps those ticks from starting the same work
        // again.
        TimerWork work;
        SleepDispatching(3000);
        if (!g_WzcActive && !RadioOffHW) {
            WriteLog("(1)CheckDeviceChange (bWakeuped2)");
            CheckDeviceChange();
            UILinkDefaultProfile();
        }
        g_WakeUp = false;
    }
    // Asked again because a switch worker may have raised the flag during the three seconds of
    // waiting.
    if (bStopTimer)
        return;

    // The count runs 4, 3, 2, 1 and back to 4, and only 3 goes on to the work below. Nested ticks
    // count too, so a 3 that falls into a busy period is skipped, not made up later.
    if (--g_TickCount == 0)
        g_TickCount = 4;
    if (g_TimerBusy || bIsUnplug || g_TickCount != 3)
        return;
    TimerWork work;

    if (g_HideAtFirstTick) {
        ShowWindow(SW_HIDE);
        g_HideAtFirstTick = false;
        if (bStopTimer)
            return;
    }
    if (g_LinkInProgress)
        return;

    if (bProtocolDriverInitialized) {
        if (bIsUnplug)
            return;
        RefreshAdapterState(FALSE);
        if (g_NotifyCompanion) {
            // Room for one character and its end. A second copy started with /S writes "1" here
            // from its own process (HandleRunningCopy); this copy's own /S sets g_LinkAtStart
            // directly, and both end in the same link.
            char request[2] = {};
            ReadSetting("DoLinkProfile", request, kTandrelKey, sizeof request);
            if (request[0] == '1')
                g_LinkAtStart = true;
            if (g_LinkAtStart) {
                WriteSetting("DoLinkProfile", "0");
                UILinkDefaultProfile();
                g_LinkAtStart = false;
            }
            if (HWND companion = ::FindWindowA(nullptr, g_CompanionTitle.c_str())) {
                if (bProtocolDriverInitialized)
                    ::PostMessageA(companion, WM_COMPANION_READY, 0, 0);
                g_NotifyCompanion = false;
            }
        }
    } else if (nDeviceChange != 0 && !g_DeviceUnplugBusy && !g_UnplugBusy) {
        WriteLog("(2)CheckDeviceChange (nDeviceChange)");
        CheckDeviceChange();
    }
}

void CTandrelDlg::RefreshAdapterState(BOOL force)
{
    if (bStopTimer)
        return;
    if (m_bFirstRefresh) {
        m_bFirstRefresh = false;
        force = TRUE;
    }
    // While the window is hidden the toggle is forced off, so unforced calls leave the pages
    // alone. While it is shown, the flip at the end lets them refresh at every second call.
    if (!IsWindowVisible())
        g_RefreshToggle = false;

    if (!bProtocolDriverInitialized) {
        UpdateCardState(FALSE);
        g_SettleDelay = true;
    } else if (AccessPointMode() || g_MeshMode) {
        if ((force || g_RefreshToggle) && IsPageShown(g_pSoftAPPage))
            g_pSoftAPPage->RefreshIcsConnections(force != FALSE);
        if (QV_Get_HW_PBCStatus())
            QV_Set_HW_PBCStatus();
        UpdateCardState(TRUE);
    } else {
        // True when the two disagree: with g_ViewWzcOff true and zero configuration active,
        // !g_WzcActive is false and the view is updated.
        if (g_OsCode < 107 && g_OsAtLeastXP && g_ViewWzcOff != !g_WzcActive)
            UpdateStationView();

        if (force) {
            if (IsPageShown(g_pStatusPage))
                g_pStatusPage->UpdateStatusPage(TRUE);
            if (IsPageShown(g_pSurveyPage))
                LogRadioOffReason();
        } else if (g_RefreshToggle) {
            if (IsPageShown(g_pStatusPage) && !IsPageShown(g_pSurveyPage) && !IsPageShown(g_pProfilePage) &&
                !IsPageShown(g_pProfileEditor) && !IsPageShown(g_pWpsPage) && !IsPageShown(g_pSoftAPPage))
                g_pStatusPage->UpdateStatusPage(FALSE);
            if (IsPageShown(g_pSurveyPage))
                LogRadioOffReason();
        }

        if (g_WpsPageEnabled) {
            if (bProtocolDriverInitialized && QV_Get_HW_PBCStatus() && !g_bHwPbcRun) {
                if (g_StartHidden)
                    PostMessage(WM_TRAY_NOTIFY, 0, WM_LBUTTONDBLCLK);
                g_bDoing_WPS = true;
                QV_Set_HW_PBCStatus();
                // Raised before the page opens, so a refresh reached from ShowView or OnPBC does
                // not start a second run for the same press.
                g_bHwPbcRun = true;
                ShowView(VIEW_ID_WPS_SET);
                if (g_pWpsPage)
                    g_pWpsPage->OnPBC();
            }
        } else if (QV_Get_HW_PBCStatus()) {
            QV_Set_HW_PBCStatus();
        }
        UpdateCardState(TRUE);
    }

    g_RefreshToggle = !g_RefreshToggle;
    if (!bIsUnplug)
        UpdateContent();
}

void CTandrelDlg::UpdateContent()
{
    WriteLog(">>**CMainFrame::UpdateContent**");
    if (g_ReloadSettings) {
        LoadUtilitySettings();
        g_ReloadSettings = false;
    }
    const bool radioOff = QV_GetStatusHardwareRadioOff() != 0;
    if (!g_StartHidden)
        RememberPlacement();
    if (!bProtocolDriverInitialized)
        return;

    auto placeAndShow = [this] {
        if (!g_StartHidden)
            SetWindowPos(nullptr, g_WindowLeft, g_WindowTop, g_WindowWidth, g_WindowHeight,
                         SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER);
    };
    // Raised by EndSwitch when the worker ends. It is cleared before the work because
    // UpdateCardState can lead through ShowZeroConfigMessage and a forced refresh back into this
    // method, which would otherwise handle the result twice. In mesh mode it stays pending.
    if (g_StationResultPending && !g_MeshMode) {
        g_StationResultPending = false;
        UpdateStationView();
        LoadUtilitySettings();
        UpdateCardState(TRUE);
        UILinkDefaultProfile();
        FinishProgress();
        placeAndShow();
    }
    if (g_APResultPending && !g_MeshMode) {
        g_APResultPending = false;
        UILinkDefaultProfile();
        UpdateAPView();
        LoadUtilitySettings();
        UpdateCardState(TRUE);
        FinishProgress();
        if (g_ApType != 1 && g_OsAtLeastXP) {
            g_IcsReady = false;
            g_IcsSetupPending = true;
        }
        placeAndShow();
    }

    // RadioOffHW remembers the last state, so only a change acts: going off stops a running link
    // thread in station mode, coming back links the default profile once.
    if (radioOff) {
        if (!RadioOffHW && !AccessPointMode() && g_pLinkThread.load())
            StopLinkProfileThread();
        RadioOffHW = true;
    } else if (RadioOffHW) {
        RadioOffHW = false;
        g_SettleDelay = true;
        UILinkDefaultProfile();
    }
}

void CTandrelDlg::UpdateCardState(BOOL ready)
{
    // g_CardReady still holds the previous state here and is updated last, so the companion is
    // notified on the change from not ready to ready, not at every refresh.
    if (ready && (UIType == 1 || UIType == 2) && !g_CardReady)
        g_NotifyCompanion = true;
    if (g_OsAtLeastXP && bProtocolDriverInitialized) {
        g_WzcActive = QV_ZeroConfigService() && QV_IsXPConfig();
        if (QV_AP_GetIsAPMode()) {
            if (g_WzcActive)
                ShowZeroConfigMessage();
            else
                WriteSetting("WZC", "0");
        } else {
            WriteSetting("WZC", g_WzcActive ? "1" : "0");
        }
    }
    g_CardReady = ready != FALSE;
}

// Zero configuration took the adapter in access-point mode: take it back. The notice stays
// unshown: it would say that zero configuration is in charge, which it no longer is.
void CTandrelDlg::ShowZeroConfigMessage()
{
    // Reached again from its own forced refresh: the outer call decides.
    if (m_bInZeroConfigMessage)
        return;
    m_bInZeroConfigMessage = true;
    g_WzcActive = false;
    QV_EnableZeroConfig(0);
    WriteSetting("WZC", "0");
    if (bProtocolDriverInitialized) {
        RefreshAdapterState(TRUE);
        // The refresh has measured g_WzcActive anew through UpdateCardState. Still true means zero
        // configuration kept the adapter, so the connection is dropped instead of linking a
        // profile.
        if (g_WzcActive)
            QV_Disassociate();
        else
            UILinkDefaultProfile();
    }
    m_bInZeroConfigMessage = false;
}

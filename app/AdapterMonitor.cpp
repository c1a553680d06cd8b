// The main window's adapter monitor: its start-up settings, the icons and the main timer,
// the adapter count and the settings file, the adapter start with its mode, the device and
// power events, and the answers to the library's CCX questions.
#include "app/TandrelDlg.h"

#include "app/Balloon.h"
#include "app/Switching.h"
#include "engine/Calvora.h"
#include "engine/FieldText.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/Pendrask.h"
#include "engine/Platform.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "pages/Help.h"
#include "pages/WLanAvailableNetworkPage.h"
#include "resources/resource.h"

#include <dbt.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// One key of the settings file into a 512-byte buffer, empty by default.
std::string SettingsFileText(const char* section, const char* key, const char* file = nullptr)
{
    char text[512];
    ReadIniString(file ? file : g_SettingsFilePath.c_str(), section, key, "", text, sizeof text);
    return text;
}
}  // namespace

void CTandrelDlg::InitSettings()
{
    // A set event means idle. StartSelectedAdapter, for one, takes an unset g_SurveyIdle as a
    // survey still running and goes on to end it.
    for (CEvent* idle : {&g_SwitchToStationIdle, &g_SwitchToAPIdle, &g_PublicNicIdle, &g_ExitWaitB, &g_ExitWaitA,
                         &g_SurveyIdle, &g_LinkThreadDone})
        idle->SetEvent();
    g_pLinkThread = nullptr;
    // StartSelectedAdapter waits for this gate in a loop without a time limit, so it has to be set
    // before the first adapter start.
    g_LinkGate.SetEvent();
    g_AppSettingsPath = GetAppDir() + "AppSettings.ini";
    g_StringIniPath = GetAppDir() + "String.ini";
    char wzc[100] = {};
    ReadSetting("WZC", wzc, kTandrelKey, sizeof wzc);
    WriteSetting("WZC", wzc);
    g_IcsReady = false;
    g_IcsSetupPending = true;
    m_bAuthNoticeOff = false;
    g_pBalloon = nullptr;
    // Only an explicit "0" switches the flag off; a missing key leaves it as it was.
    // LoadUtilitySettings repeats the test once an adapter has chosen its own settings file.
    if (SettingsFileText(g_UiConfigSection.c_str(), "Link_ANY_ENABLE") == "0")
        g_UseAnySsid = false;
    SetCurrentProfile(nullptr);
}

void CTandrelDlg::InitIconsAndTimer()
{
    // The icons the tray update shows are loaded at their first use (TrayIcon). The tray
    // bitmap strip: one image per state, 16 or 32 pixels high, kept as a table of icons.
    if (HBITMAP strip = static_cast<HBITMAP>(
            ::LoadImageA(nullptr, (GetAppDir() + "TrayIcon.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))) {
        BITMAP bm = {};
        ::GetObjectA(strip, sizeof bm, &bm);
        const int count = g_MeshMpEnabled ? 10 : 9;
        // The image list is built once: a second call finds its handle and leaves both list and
        // icon table alone. Images are square, so a strip 16 high and 144 wide yields nine.
        if ((bm.bmHeight == 16 || bm.bmHeight == 32) && !m_TrayImages.m_hImageList &&
            m_TrayImages.Create(bm.bmHeight, bm.bmHeight, ILC_COLOR24 | ILC_MASK, count, 0)) {
            // Pixels of exactly this teal become the transparent part of each image.
            m_TrayImages.Add(strip, RGB(0, 128, 128));
            // The strip may hold fewer images than the states expect; the second test ends the
            // table at what was really added.
            for (int i = 0; i < count && i < m_TrayImages.GetImageCount(); ++i)
                m_TrayTableIcons.push_back(ImageList_GetIcon(m_TrayImages, i, ILD_NORMAL));
        }
        ::DeleteObject(strip);
    }

    if (!m_AdapterImages.m_hImageList && m_AdapterImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4)) {
        // The order fixes the image indexes 0 to 3. The overlay call below relies on it: index 2,
        // IDI_SELECTED, becomes overlay number 2.
        for (int id : {IDI_COMPUTER, IDI_ADAPTER, IDI_SELECTED, IDI_ADAPTER_OFF}) {
            HICON icon = static_cast<HICON>(::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, 16,
                                                         16, 0));
            // The image list keeps its own copy, so the loaded icon is destroyed straight away.
            m_AdapterImages.Add(icon);
            ::DestroyIcon(icon);
        }
        m_AdapterImages.SetOverlayImage(2, 2);
    }

    ShowFlag = false;
    SetCardSelected(FALSE);
    if (g_pHelpPanel && g_pHelpPanel->m_hWnd)
        g_pHelpPanel->ShowWindow(SW_SHOW);
    SetTimer(kMainTimerId, 500);
}

// The argument is only logged. Whatever its value, the card state is set to off, the no-adapter
// view comes up and the settle delay is requested.
void CTandrelDlg::SetCardSelected(BOOL selected)
{
    WriteLog(">>**CTandrelView::SetCardSelected**");
    WriteLogValue("bSelected", selected);
    UpdateCardState(FALSE);
    ShowView(VIEW_ID_NO_ADAPTER);
    g_SettleDelay = true;
}

int CTandrelDlg::UpdateTree()
{
    WriteLog(">>**CTandrelView::UpdateTree**");
    // This still tests the count of the previous call, because the new one is read further down.
    // When the count goes from 0 to 1, the flag flips and the settings reload at the following
    // call, not at this one.
    const bool counted = nAdapterCount >= 1;
    if (counted != bDisableAdapterSHOW) {
        bDisableAdapterSHOW = counted;
        LoadUtilitySettings();
    }
    nAdapterCount = ShowDevice4410(0, 0);
    WriteLogValue("nAdapterCount", nAdapterCount);
    // Besides showing the empty view, this records that the adapter was missing. CheckDeviceChange
    // uses that mark, together with bIsUnplug, to decide between waiting and starting.
    if (nAdapterCount == 0) {
        SetCardSelected(FALSE);
        DeviceOffSW = true;
        g_AdapterWasMissing = true;
    }
    WriteLog("<<**CTandrelView::UpdateTree**");
    return nAdapterCount;
}

// Reads the file g_SettingsFilePath names at the moment of the call, so SelectAdapterSettingsFile
// must have run first when the adapter changes. An empty title in the file leaves the present
// title standing, and that one is stored again.
void CTandrelDlg::LoadUtilitySettings()
{
    std::string title = SettingsFileText("WLan Utility", "TandrelTitle");
    if (!title.empty())
        CopyTextBuffer(title.c_str(), g_WindowTitle);  // cut to the title's 254 characters
    // Without any title the window keeps its template's caption.
    if (g_WindowTitle[0] && m_hWnd)
        SetWindowText(g_WindowTitle);
    WriteSetting("TandrelTitle", g_WindowTitle);

    const char* ui = g_UiConfigSection.c_str();
    if (SettingsFileText(ui, "Link_ANY_ENABLE") == "0")
        g_UseAnySsid = false;
    std::string wps = SettingsFileText(ui, "WiFiProtectSetPage_SHOW");
    // The page needs "1" in two places: the settings file and the file WPS in the program folder.
    // The second is read only if the first agrees.
    g_WpsPageEnabled = wps == "1" && SettingsFileText(ui, "WiFiProtectSetPage_SHOW", (GetAppDir() + "WPS").c_str()) == "1";
    g_MeshMpEnabled = SettingsFileText(ui, "Mesh_MP_Mode_ENABLE") == "1";
    g_ModelName = SettingsFileText("WLan Utility", "Model_Name");

    // The library is asked only while it is initialised and the adapter is plugged in. Modes 2 and
    // 3 are left alone unless mesh is already on; otherwise mesh replaces the mode with 4. During
    // an adapter start this is skipped, since the initialised flag is still false then.
    if (bProtocolDriverInitialized && !bIsUnplug && ((g_SwMode != 2 && g_SwMode != 3) || g_MeshMode)) {
        if (QV_GetMeshMode() != 0 || g_MeshMode) {
            g_MeshMode = true;
            g_SwMode = 4;
        }
    }
}


// ---- Adapter start ------------------------------------------------------------------

namespace {
// The adapter list with its count clamped to the 50 entries it has room for.
std::unique_ptr<AdapterList> ReadAdapterList()
{
    auto list = std::make_unique<AdapterList>();
    // Zeroed first, so a call that fills in nothing leaves a count of 0 and thus an empty list.
    std::memset(list.get(), 0, sizeof(AdapterList));
    QV_GetAdapterList(list.get(), 0);
    list->Count = std::min<uint32_t>(list->Count, 50);
    return list;
}

// Gives the position of the first entry with exactly this name, or -1. The position is also the
// index for the Disabled and DriverNames arrays and for QV_SetDefaultAdapterIndex.
int FindAdapter(const AdapterList& list, const char* name)
{
    for (uint32_t i = 0; i < list.Count; ++i) {
        if (FieldText(list.Names[i]) == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Both Pendrask and the library still list the selected adapter.
bool SelectedAdapterListed()
{
    // Without a remembered name there is nothing to look for. The library's list is checked first,
    // and the device loop runs only when the name is in it.
    if (!NicGuid[0] || FindAdapter(*ReadAdapterList(), NicGuid) < 0)
        return false;
    const int count = std::min(ShowDevice4410(0, 0), 50);
    // Device numbers start at 1, unlike the positions in the library's list. A number without
    // information is passed over.
    for (int n = 1; n <= count; ++n) {
        auto* info = static_cast<const PendraskDeviceInfo*>(GetDeviceInfo(n));
        if (info && FieldText(info->NicGuid) == NicGuid)
            return true;
    }
    return false;
}

// Chip models in driver names, most specific first, and their family codes.
struct ChipPattern {
    const char* model;
    int family;
};
// The first match wins, so "25" has to stay last: it is also part of "2500", "2570", "2571" and
// "2573". A name with "2570" gives 2, while one with "2561" matches only "25" and gives 7.
constexpr ChipPattern kChipFamilies[] = {
    {"2500", 1},  {"2570", 2},  {"2571", 3},  {"2573", 4},  {"2860", 5},  {"2870", 6},  {"3070", 8},
    {"3071", 9},  {"3572", 10}, {"5370", 11}, {"5372", 12}, {"5523", 13}, {"5572", 14}, {"25", 7},
};
}  // namespace

// Returns the chip family, 0 when no pattern fits, and as a side effect points g_SettingsFilePath
// at the file for this driver. A null name counts as empty and so leads to text.file and family 0.
int SelectAdapterSettingsFile(const char* driverName)
{
    std::string name = driverName ? driverName : "";
    // Upper case makes the searches below independent of the driver name's spelling. The unsigned
    // char parameter matters, as toupper is undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });

    g_SettingsFilePath = GetAppDir() + "text.file";
    const size_t ndi = name.find(".NDI");
    // Only a plain file name of the program folder: a path in a driver name chooses nothing.
    if (ndi != std::string::npos && name.find("QUORVEX") == std::string::npos &&
        name.find_first_of("\\/:") == std::string::npos) {
        // "qvx2870.ndi" is "QVX2870.NDI" by now, turns into "QVX2870.ini" and loses its prefix to
        // become "2870.ini". The family search below still uses the untouched name and finds 6.
        std::string file = name;
        file.replace(ndi, 4, ".ini");
        for (size_t at; (at = file.find("QVX")) != std::string::npos;)
            file.erase(at, 3);
        if (file.find(".ini") == std::string::npos)
            file += ".ini";
        std::string path = GetAppDir() + file;
        // The default stays in force unless the derived file exists.
        if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            g_SettingsFilePath = path;
    }

    for (const ChipPattern& chip : kChipFamilies) {
        if (name.find(chip.model) != std::string::npos)
            return chip.family;
    }
    return 0;
}

void CTandrelDlg::CheckDeviceChange()
{
    // The flag turns away a nested call, and the main timer stays off until the end. A return
    // added in between would have to restart the timer and clear the flag, or no further check
    // would run.
    if (g_CheckDeviceBusy)
        return;
    g_CheckDeviceBusy = true;
    WriteLog(">> CheckDeviceChange ");
    KillTimer(kMainTimerId);

    int count = UpdateTree();
    DeviceOffSW = count <= 0;
    if (count != 0) {
        WriteLog("CheckDeviceChange::DeviceChangeOccurred");
        if (!bProtocolDriverInitialized) {
            WriteLog("OnTimer::DeviceChangeOccurred");
            bool start = true;
            // After an unplug both marks are set and the start is held back. Once bIsUnplug is
            // cleared, by an arrival or on waking, the next branch starts the adapter; with no
            // missing mark the start goes ahead directly.
            if (g_AdapterWasMissing && bIsUnplug) {
                WriteLog("Wait plugin\n");
                start = false;
            } else if (g_AdapterWasMissing) {
                WriteLog("Init Device 1\n");
                g_AdapterWasMissing = false;
            } else {
                WriteLog("Init Device 2\n");
            }
            if (start) {
                // Each attempt takes one from the counter that OnDeviceChange sets to 60 or 30.
                --nDeviceChange;
                OnDblclk();
            }
            // OnDblclk shows the card as on even after a failed start, so the real outcome is set
            // here afterwards.
            UpdateCardState(bProtocolDriverInitialized);
        } else if (bIsUnplug) {
            // The library is still marked as running although the adapter is gone: the marks are
            // cleared, the companion window is told where the interface type has one, and the
            // empty view is shown.
            WriteSetting("DoICS", "0");
            bProtocolDriverInitialized = false;
            if (UIType == 1 || UIType == 2) {
                g_NotifyCompanion = false;
                if (HWND companion = ::FindWindowA(nullptr, g_CompanionTitle.c_str()))
                    ::PostMessageA(companion, WM_COMPANION_REMOVED, 0, 0);
            }
            WriteLogText("OnTimer::QV_IsUnplug", "DevicePresent = false");
            g_ReloadSettings = true;
            UpdateCardState(TRUE);
            SetCardSelected(FALSE);
        }
    }
    // Reached with no adapter, after a failed start and after the removal above. The devices are
    // counted again half a second later.
    if (!bProtocolDriverInitialized) {
        SleepDispatching(500);
        // Remembered before the count is overwritten: settings are reloaded if the first count saw
        // a device, even when the second sees none.
        const bool found = count != 0;
        count = UpdateTree();
        DeviceOffSW = count <= 0;
        if (found)
            g_ReloadSettings = true;
    }

    SetTimer(kMainTimerId, 500);
    WriteLog("<< CheckDeviceChange ");
    g_CheckDeviceBusy = false;
}

void CTandrelDlg::OnDblclk()
{
    WriteLog(">>**CTandrelView::OnDblclk**");
    if (nAdapterCount <= 0) {
        DeviceOffSW = true;
        return;
    }
    DeviceOffSW = false;
    std::unique_ptr<AdapterList> list = ReadAdapterList();
    // A running adapter is not started again; for it only the card state is refreshed.
    if (!bProtocolDriverInitialized)
        StartSelectedAdapter(*list);
    UpdateCardState(TRUE);
    WriteLog("<<**CTandrelView::OnDblclk**");
}

// Brings up one adapter: picks the device, matches it to the library's list, settles running work,
// chooses the settings file, then initialises the library and the mode. Each failure leaves
// through DeviceOffSW = true with the initialised flag false, so CheckDeviceChange can try again.
void CTandrelDlg::StartSelectedAdapter(const AdapterList& list)
{
    // Takes the last device counted. OnDblclk has made sure that the count is above 0.
    auto* info = static_cast<const PendraskDeviceInfo*>(GetDeviceInfo(nAdapterCount));
    if (!info) {
        WriteLog("**OnDblclk no device information");
        DeviceOffSW = true;
        return;
    }
    std::snprintf(NicGuid, sizeof NicGuid, "%s", FieldText(info->NicGuid).c_str());
    WriteSetting("NicGuid", NicGuid);
    // With a single adapter in the library's list its name replaces the device's, so the search
    // below succeeds even if the two sources spell it differently. The stored setting keeps the
    // device's spelling.
    if (list.Count == 1)
        std::snprintf(NicGuid, sizeof NicGuid, "%s", FieldText(list.Names[0]).c_str());

    const int index = FindAdapter(list, NicGuid);
    // The test for -1 must come first, as it keeps the array from being read before its start.
    if (index < 0 || list.Disabled[index]) {
        WriteLog("**OnDblclk removed or disabled 002");
        DeviceOffSW = true;
        return;
    }

    // A survey still running ends through its page; its late result is dropped.
    if (!g_SurveyIdle.IsSet() && !WaitDispatching(g_SurveyIdle, 100) && g_pSurveyPage)
        g_pSurveyPage->StopSiteSurvey();
    while (!g_LinkGate.IsSet())
        SleepDispatching(50);

    char line[64];
    std::snprintf(line, sizeof line, "**OnDblclk::QV_SetDefaultAdapterIndex(%d)", index);
    WriteLog(line);
    QV_SetDefaultAdapterIndex(index);
    g_ProfileListRead = false;  // the pages read this adapter's stored list afresh
    // Must come before LoadUtilitySettings, which reads its values from the file chosen here.
    g_ChipFamily = SelectAdapterSettingsFile(FieldText(list.DriverNames[index]).c_str());
    LoadUtilitySettings();

    ::OutputDebugStringA("[Start Initialize NIC]\n");
    g_SettleDelay = true;
    WriteLog("**OnDblclk::QV_Initialize Start");
    if (!QV_Initialize(0)) {
        ::OutputDebugStringA("[Initialize failed]\n");
        bProtocolDriverInitialized = false;
        WriteLog("**OnDblclk Initialize failed");
        DeviceOffSW = true;
        return;
    }
    ::OutputDebugStringA("[Initialize success]\n");
    bProtocolDriverInitialized = true;
    g_DeviceUnplugBusy = false;
    bIsUnplug = false;
    WriteLog("**OnDblclk::QV_Initialize success");
    std::memset(g_DriverPath, 0, sizeof g_DriverPath);
    QV_GetDriverPath(g_DriverPath);
    // Ends the text within the buffer whatever the library wrote.
    g_DriverPath[sizeof g_DriverPath - 1] = '\0';
    DeviceOffSW = false;
    g_ReloadSettings = true;

    if (g_OsCode >= 103 && g_OsCode <= 106)
        DecideZeroConfig();
    InitMode();
    QV_CCX_InitCallback(CcxCallbacks);
    g_pDefaultProfile = GetDefaultProfile();
}

// Windows 2000 to XP x64: zero configuration keeps the adapter only when it is wanted and
// the adapter is a station of the plain product.
void CTandrelDlg::DecideZeroConfig()
{
    // Without the service there is nothing to switch, so the library's switch is not touched.
    if (!g_OsAtLeastXP || !QV_ZeroConfigService()) {
        g_WzcActive = false;
        return;
    }
    char wzc[100] = {};
    ReadSetting("WZC", wzc, kTandrelKey, sizeof wzc);
    // An empty setting means off, and this is passed on to the library too. Otherwise all
    // conditions must hold: an XP configuration, interface type 0 and a mode other than 2 or 3.
    bool on = false;
    if (wzc[0])
        on = QV_IsXPConfig() == 1 && UIType == 0 && g_SwMode != 2 && g_SwMode != 3;
    QV_EnableZeroConfig(on ? 1 : 0);
    g_WzcActive = on;
    WriteLog(on ? "QV_EnableZeroConfig(true)" : "QV_EnableZeroConfig(false)");
}

void CTandrelDlg::InitMode()
{
    WriteLog("CTandrelView::InitMode()");
    // The timer's work is held while the mode is open. The paths that finish here release it
    // themselves; those that start a switch thread return with it still held.
    bStopTimer = true;

    char mesh[100] = {};
    ReadSetting("nMeshtype", mesh, kTandrelKey, sizeof mesh);
    if (mesh[0]) {
        // Text that is no number gives 0, as does a role out of range such as "7". Role 0 leaves
        // g_MeshMode unchanged, while "3" gives role 3 and turns mesh on.
        int role = std::atoi(mesh);
        if (role < 1 || role > 4)  // a role without a profile of its own counts as none
            role = 0;
        g_MeshRole = role;
        if (role > 0)
            g_MeshMode = true;
    }

    g_ApType = 0;
    if (UIType == 3) {
        // The parity of the address's last octet; a short address text means station.
        char mac[33] = {};
        QV_GetMacAddressString(mac);
        mac[sizeof mac - 1] = '\0';
        g_SwMode = 1;
        // In an address such as 00:11:22:33:44:55 the last octet sits at positions 15 and 16. 0x55
        // is odd and gives mode 2; an ending of 54 would stay at mode 1.
        if (std::strlen(mac) >= 17 && std::isxdigit(static_cast<unsigned char>(mac[15])) &&
            std::isxdigit(static_cast<unsigned char>(mac[16]))) {
            const char octet[3] = {mac[15], mac[16], '\0'};
            if (std::strtol(octet, nullptr, 16) & 1)
                g_SwMode = 2;
        }
    } else {
        char apType[100] = {};
        ReadSetting("nAPtype", apType, kTandrelKey, sizeof apType);
        // "2" gives mode 3 with AP type 1, "1" gives mode 2, and anything else, including an empty
        // setting, gives mode 1.
        if (std::strcmp(apType, "2") == 0) {
            g_SwMode = 3;
            g_ApType = 1;
        } else {
            g_SwMode = std::strcmp(apType, "1") == 0 ? 2 : 1;
        }
    }

    g_StationResultPending = false;
    g_APResultPending = false;
    // Mesh takes precedence over the mode just chosen and needs no switch here.
    // LoadUtilitySettings turns the mode into 4 on a later call.
    if (g_MeshMode) {
        WriteLog("Do Init Mesh Mode");
        bStopTimer = false;
        return;
    }
    // Interface type 1 goes to the access point branch whatever g_SwMode says.
    if (UIType != 1 && g_SwMode != 2 && g_SwMode != 3) {
        WriteLog("Do Init Station Mode");
        if (QV_AP_GetIsAPMode()) {
            // The switch worker settles the mode and lets the timer go on.
            WriteLog("Start SWtoStationThread");
            StartStationSwitchThread();
            return;
        }
        // The adapter is already in the wanted mode, so no thread is needed and the result is
        // marked as pending at once.
        g_StationResultPending = true;
    } else {
        WriteLog("Do Init SoftAP Mode");
        if (!QV_AP_GetIsAPMode()) {
            WriteLog("Start SWtoAPThread");
            StartApSwitchThread();
            return;
        }
        g_APResultPending = true;
    }
    RefreshAdapterState(TRUE);
    bStopTimer = false;
}

// ---- Device and power events --------------------------------------------------------

BOOL CTandrelDlg::OnDeviceChange(UINT event, DWORD_PTR data)
{
    if (event == DBT_DEVICEREMOVECOMPLETE)
        WriteLogValue("Device Unplug - ", static_cast<long>(data));
    else if (event == DBT_DEVICEARRIVAL)
        WriteLogValue("Device plugin - ", static_cast<long>(data));
    else
        WriteLogValue("Device Change - ", static_cast<long>(event));

    unsigned char selected = 0;
    // Filled with the present state, so a call that leaves the byte alone changes nothing. The
    // value is taken over even when the call reports failure.
    unsigned char unplugged = bIsUnplug ? 1 : 0;
    const bool ok = EnumDevicesChange(NicGuid, event, static_cast<unsigned long>(data), &selected, &unplugged) != 0;
    bIsUnplug = unplugged != 0;

    if (ok && selected) {
        WriteLog("(IS Selected Adapter) 3\n");
        nDeviceChange = 0;
        // On removal bIsUnplug and g_AdapterWasMissing are both set, which makes CheckDeviceChange
        // wait. On arrival both are clear, so its next run starts the adapter.
        if (bIsUnplug) {
            WriteLog("(IS Unplug) 3\n");
            g_DeviceUnplugBusy = true;
            g_AdapterWasMissing = true;
            nDeviceChange = 10;
            ShowWindow(SW_HIDE);
            ::OutputDebugStringA("<< Device Change(IS Unplug)\n");
            bProtocolDriverInitialized = false;
            DeviceOffSW = UpdateTree() <= 0;
            UpdateTrayIconDisabled();
        } else {
            WriteLog("(IS plugin) 3\n");
            ::OutputDebugStringA(">> Device Change(IS plugin)\n");
            g_AdapterWasMissing = false;
            g_SettleDelay = true;
            g_DeviceUnplugBusy = false;
            nDeviceChange = 60;
            bStopTimer = false;
        }
    }
    // Windows never sends DBT_DEVNODES_CHANGED with data; the branch stays for its sake.
    if ((event == DBT_DEVICEARRIVAL || (event == DBT_DEVNODES_CHANGED && data != 0)) && !(ok && selected) &&
        !bProtocolDriverInitialized) {
        WriteLog("(not Selected Adapter Change) && !bProtocolDriverInitialized \n");
        const int count = UpdateTree();
        // This arrival is of another adapter, or could not be matched, while none is running.
        // Clearing the missing mark is enough to let CheckDeviceChange start, even if bIsUnplug is
        // still set.
        if (count > 0) {
            g_AdapterWasMissing = false;
            g_SettleDelay = true;
            g_DeviceUnplugBusy = false;
            nDeviceChange = 30;
            bStopTimer = false;
        }
        DeviceOffSW = count <= 0;
    }
    WriteLog("<<<(DeviceChange) \n");
    return 0;
}

UINT CTandrelDlg::OnPowerBroadcast(UINT event, LPARAM)
{
    WriteLogPair("<<CTandrelView::OnPowerBroadcast>>", "nEventType", static_cast<long>(event));
    switch (event) {
    case PBT_APMQUERYSUSPEND:
    case PBT_APMQUERYSTANDBY:
    case PBT_APMSUSPEND:
    case PBT_APMSTANDBY:
        g_SettleDelay = true;
        // A suspend query and the suspend itself can both arrive. A second pass would save the
        // already cleared tray flag over the real one, so only the first does the work.
        if (g_Suspended)
            break;
        WriteLog(">>**CTandrelView::OnPowerBroadcast** (SUSPEND or STANDBY)");
        ::OutputDebugStringA("(SUSPEND or STANDBY)\n");
        // Has to be read before the next line clears the flag. In modes 2 and 3 a running adapter
        // alone decides the restore, and the window is then not hidden here.
        g_RestoreAfterResume = bProtocolDriverInitialized && (g_SwMode == 2 || g_SwMode == 3);
        bProtocolDriverInitialized = false;
        bIsUnplug = true;
        Do_Unplug();
        bStopTimer = true;
        g_Suspended = true;
        g_TrayWasOn = UpDateTrayIcon;
        UpDateTrayIcon = false;
        if (!g_RestoreAfterResume) {
            if (CWnd* frame = GetParent()) {
                g_RestoreAfterResume = frame->IsWindowVisible() != FALSE;
                frame->ShowWindow(SW_HIDE);
                g_StartHidden = true;
            }
        }
        break;
    // A suspend query another program vetoed ends the suspend as a resume does.
    case PBT_APMQUERYSUSPENDFAILED:
    case PBT_APMQUERYSTANDBYFAILED:
    case PBT_APMRESUMECRITICAL:
    case PBT_APMRESUMESUSPEND:
    case PBT_APMRESUMESTANDBY:
    case PBT_APMRESUMEAUTOMATIC: {
        WriteLog("<<**CTandrelView::OnPowerBroadcast** (Wakeuped1)");
        char line[64];
        std::snprintf(line, sizeof line, "OnPowerBroadcast EventType=%u \n", event);
        ::OutputDebugStringA(line);
        bStopTimer = true;
        // Windows can send more than one resume event for one sleep; only the first finds the flag
        // set, the others just release the timer.
        if (g_Suspended) {
            // With this mark set, bIsUnplug alone decides what CheckDeviceChange does next:
            // cleared below, it starts the adapter; still set, it waits for the arrival.
            g_AdapterWasMissing = true;
            WriteLog("(Wake UP) \n");
            g_Suspended = false;
            WriteLog("<<**CTandrelView::OnPowerBroadcast** (Wakeuped2)");
            g_WakeUp = true;
            // An adapter that stayed plugged through the sleep is started again at once;
            // one that went away waits for its arrival.
            if (SelectedAdapterListed())
                bIsUnplug = false;
            if (g_TrayWasOn) {
                UpDateTrayIcon = true;
                UpdateTrayIcon();
            }
            if (g_RestoreAfterResume)
                g_StartHidden = false;
            nDeviceChange = 60;
            g_SettleDelay = true;
            g_RelinkAfterIcs = true;
        }
        bStopTimer = false;
        break;
    }
    default:
        break;
    }
    // For a suspend query, TRUE grants the request.
    return TRUE;
}

void CTandrelDlg::Do_Unplug()
{
    if (g_UnplugBusy)
        return;
    g_UnplugBusy = true;
    ::OutputDebugStringA(">>>Do_Unplug() \n");
    g_AdapterWasMissing = true;
    // The suspend handler clears the initialised flag first, so this release never runs
    // from there: the next start initialises the library again.
    if (bIsUnplug && bProtocolDriverInitialized) {
        // Outside modes 2 and 3 the link thread is ended first, so that it is not at work while
        // the library disassociates and stops.
        if (g_SwMode != 2 && g_SwMode != 3)
            StopRunningLinkThread();
        WriteLog("Disassociate OID -->");
        QV_Disassociate();
        WriteLog("Disassociate OID <--");
        WriteLog(">> QV_Stop");
        QV_Stop();
        WriteLog("<< QV_Stop");
        nDeviceChange = 0;
        bProtocolDriverInitialized = false;
        g_ReloadSettings = true;
    }
    LoadUtilitySettings();
    UpdateTrayIconDisabled();
    ::OutputDebugStringA("<<<Do_Unplug() \n");
    g_UnplugBusy = false;
}

// ---- The library's CCX questions ------------------------------------------------------

namespace {
// A Yes/No question over the main window; the text is cut to 512 bytes.
QVBOOL AskYesNo(const char* format, const char* item)
{
    // The format must hold exactly one %s. A null item is replaced by an empty text, because
    // printing a null string is undefined.
    char text[512];
    std::snprintf(text, sizeof text, format, item ? item : "");
    CWinApp* app = AfxGetApp();
    HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    // Only the Yes button counts as consent; a box that could not be shown gives No.
    return ::MessageBoxA(owner, text, g_WindowTitle, MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES;
}

QVBOOL __cdecl CcxReserved(const char*)
{
    return 0;
}

QVBOOL __cdecl CcxSavePacFile(const char* path)
{
    // With the user logged off or the message turned off, the answer is yes without a question.
    if (g_UserLoggedOff || !g_ShowAutoProvisionMessage)
        return 1;
    return AskYesNo("Save the PAC file: %s?", path);
}

QVBOOL __cdecl CcxAcceptServer(const char* server)
{
    if (g_UserLoggedOff || !g_ShowAidErrorMessage)
        return 1;
    return AskYesNo("Your are trying to connect to a server (%s) that is not selected as default server for this "
                    "profile.\nDo you want to connect and make this your default server?",
                    server);
}

QVBOOL __cdecl CcxProvisionWithoutPac(const char*)
{
    return g_AutoProvisionWoPac ? 1 : 0;
}
}  // namespace

// The library gets this table without names, so an entry's position is all that tells the
// questions apart. Keep the order.
const QvCcxCallback CcxCallbacks[4] = {CcxReserved, CcxSavePacFile, CcxAcceptServer, CcxProvisionWithoutPac};

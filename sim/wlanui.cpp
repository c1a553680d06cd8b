// wlanui.dll stand-in: WlanUIEditProfile records the call and shows no dialog; it answers as
// the system's profile editor would for the profile asked for.
#include "sim/WlanCore.h"

#include <windows.h>

#include <cwchar>
#include <string>

using namespace sim;

extern "C" DWORD WINAPI WlanUIEditProfile(DWORD version, LPCWSTR name, GUID* guid, HWND owner, int startPage,
                                          PVOID reserved, DWORD* reason)
{
    char text[512] = {};
    if (name)
        ::WideCharToMultiByte(CP_UTF8, 0, name, -1, text, sizeof text - 1, nullptr, nullptr);
    std::string args = std::to_string(version) + "," + (name ? QuoteCString(text, sizeof text) : "NULL") + "," +
                       (guid ? GuidText(reinterpret_cast<const uint8_t*>(guid)) : "NULL") + "," +
                       (owner ? "-" : "NULL") + "," + std::to_string(startPage);
    SIM_CALL(DWORD, args);
    if (reason)
        *reason = 0;
    WlanScope w;
    int iface = guid ? FindWlanInterface(w.Wlan(), reinterpret_cast<const uint8_t*>(guid)) : -1;
    if (!name || iface < 0 || reserved)
        SIM_RESULT(DWORD, kWlanInvalidParameter);
    bool known = FindWlanProfile(w.Wlan(), iface, reinterpret_cast<const char16_t*>(name)) >= 0;
    SIM_RESULT(DWORD, known ? kWlanOk : kWlanNotFound);
}

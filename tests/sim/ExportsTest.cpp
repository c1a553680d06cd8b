// The stand-ins export every function our programs import, by its exact name (Vimbury six by
// ordinal only), and Tandrel.exe imports the four libraries at load, Vimbury by ordinal.
#include "tests/support/PeFile.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

namespace {

// Expected export names for Calvora.dll, used by the first test as a set, so their order here is
// free. A name counts once however often it is listed: 100 lines with one repeated would give a
// set of 99 and fail the size check. The comparison is exact, so odd spellings and mixed case must
// stay as they are.
const char* const kCalvoraNames[] = {
    "QV_ADD_PMK_CONX", "QV_ADD_PSK_CONX", "QV_AP_GetIsAPMode", "QV_AP_SetPassphrase",
    "QV_AP_SwitchToAPMode", "QV_AP_SwitchToStationMode", "QV_CCX_ENABLE_RM", "QV_CCX_InitCallback",
    "QV_CertUrlWin32String", "QV_Check_Session_Overlap", "QV_ConfigCCX", "QV_CustomRequest",
    "QV_Debug_Methodflag", "QV_Disassociate", "QV_EnableZeroConfig", "QV_GEN_PIN",
    "QV_GetAUTOChannel", "QV_GetAdapterList", "QV_GetChannelList",
    "QV_GetDefaultEncryptionAlgorithm", "QV_GetDriverPath", "QV_GetIsRadioOff", "QV_GetIsWDS_MODE",
    "QV_GetLoginInfo", "QV_GetMacAddress", "QV_GetMacAddressString", "QV_GetMeshID",
    "QV_GetMeshMode", "QV_GetPIN_WS2", "QV_GetPort_Auth_State", "QV_GetPowerSaveMode",
    "QV_GetPreambleMode", "QV_GetRates", "QV_GetSSID", "QV_GetStatusChannelInfo",
    "QV_GetStatusDynamicRate", "QV_GetStatusHardwareRadioOff", "QV_GetStatusLinkInfo",
    "QV_GetStatusMediaStatus", "QV_GetStatusSecurityInfo", "QV_GetStatusSignalInfo",
    "QV_GetStatusWEPKeyMisMatch", "QV_GetStatus_11N_Rxrate", "QV_GetUserCertList",
    "QV_GetUserLogOff", "QV_Get_Cert_CA_List", "QV_Get_Cert_CA_URL", "QV_Get_HW_PBCStatus",
    "QV_Initialize", "QV_IsUnplug", "QV_IsXPConfig", "QV_Passphrase128", "QV_Passphrase64",
    "QV_REMOVE_PSK_CONX", "QV_ReNewIPAddress", "QV_Rescan", "QV_Set802_1xStatus",
    "QV_SetAUTOChannel", "QV_SetAuthenticaionMode", "QV_SetBSSID", "QV_SetChannel",
    "QV_SetDATA_RATE_STA", "QV_SetDefaultAdapterIndex", "QV_SetDefaultKeyID",
    "QV_SetEncryptionStatus", "QV_SetFILTER_STA_ADDRESS", "QV_SetIsHidden_SSID", "QV_SetIsWDS_MODE",
    "QV_SetLOCKED_STA_ADDRESS", "QV_SetMHSecurityInfo", "QV_SetMeshID", "QV_SetMeshMode",
    "QV_SetNetworkType", "QV_SetNicTcpipAddr", "QV_SetOID", "QV_SetPacFileIndex",
    "QV_SetPowerSaveMode", "QV_SetPreambleMode", "QV_SetPrivacy", "QV_SetRates", "QV_SetSSID",
    "QV_SetUserLogOff", "QV_SetWEPKey", "QV_Set_8021x_conf", "QV_Set_8021x_tunnle",
    "QV_Set_Filter_Type", "QV_Set_HW_PBCStatus", "QV_Set_WiFiDirectLink_WPS_Config_Method",
    "QV_SiteSurveyEx", "QV_Stop", "QV_UIDlgView_Cert", "QV_WPS", "QV_WPS_Registrar_APConfig",
    "QV_WS2_init", "QV_WS2_stop", "QV_WSC_Connect", "QV_WiFiDirectLink_Set",
    "QV_WiFiDirectLink_WPS_Client_Result_Notify", "QV_ZeroConfigService", "QV_credServerVerify",
};

TEST(Exports, CalvoraHasAllItsFunctionsByName)
{
    // ASSERT leaves the test here when the file can't be read, so the export comparison below
    // doesn't run on an invalid PeFile.
    PeFile dll("Calvora.dll");
    ASSERT_TRUE(dll.Valid());
    std::set<std::string> expected(std::begin(kCalvoraNames), std::end(kCalvoraNames));
    EXPECT_EQ(expected.size(), 100u);  // the 99 of both programs and QV_IsUnplug
    // Comparing whole sets works both ways: an export missing from the library fails, and so does
    // an extra one not listed above.
    EXPECT_EQ(dll.ReadExports().Names, expected);
}

TEST(Exports, PendraskAndOstrelByName)
{
    PeFile pendrask("Pendrask.dll"), ostrel("Ostrel.dll");
    ASSERT_TRUE(pendrask.Valid() && ostrel.Valid());
    EXPECT_EQ(pendrask.ReadExports().Names, (std::set<std::string>{"EnumDevicesChange", "GetDeviceInfo", "ShowDevice4410"}));
    EXPECT_EQ(ostrel.ReadExports().Names, (std::set<std::string>{"GetIpInformation"}));
}

// Ordinals holds the exports with names as well as those without. Its 8 entries less the 2 in
// NamedOrdinals (8 for one name, 9 for the other) leave 1, 2, 3, 4, 5 and 7 as the six without a
// name. Number 6 is a gap that must stay empty.
TEST(Exports, VimburyHasTwoNamesAndSixOrdinalsWithout)
{
    PeFile dll("Vimbury.dll");
    ASSERT_TRUE(dll.Valid());
    PeFile::Exports e = dll.ReadExports();
    EXPECT_EQ(e.Names, (std::set<std::string>{"CheckICS", "Get_Hi_Speed_Adapter"}));
    EXPECT_EQ(e.Ordinals, (std::set<DWORD>{1, 2, 3, 4, 5, 7, 8, 9}));
    EXPECT_EQ(e.NamedOrdinals, (std::set<DWORD>{8, 9}));
}

TEST(Exports, TandrelImportsTheFourLibrariesAtLoad)
{
    PeFile exe("Tandrel.exe");
    if (!exe.Valid())
        FAIL() << "Tandrel.exe is not in the program folder";
    // Kept in a non-const local because the checks below index it with [].
    auto imports = exe.ReadImports();
    // Lookups use upper-case library names. EXPECT keeps the loop going, so one run reports each
    // library that is absent.
    for (const char* dll : {"CALVORA.DLL", "PENDRASK.DLL", "OSTREL.DLL", "VIMBURY.DLL"})
        EXPECT_TRUE(imports.count(dll)) << dll;
    // Vimbury's ordinal exports come in by ordinal, never by a name.
    for (const std::string& name : imports["VIMBURY.DLL"].Names)
        EXPECT_TRUE(name == "CheckICS" || name == "Get_Hi_Speed_Adapter") << name;
    // The name loop above also passes when no names are imported at all; this check is what proves
    // that ordinals are really used.
    EXPECT_FALSE(imports["VIMBURY.DLL"].Ordinals.empty());
    // The program must not ask for ordinal 6, which Vimbury doesn't export: the loader would
    // refuse to start it.
    EXPECT_FALSE(imports["VIMBURY.DLL"].Ordinals.count(6));
}

}  // namespace

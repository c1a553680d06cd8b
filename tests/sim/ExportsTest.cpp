// The stand-ins export every function our programs import, by its exact name (Vimbury six by
// ordinal only), and Tandrel.exe imports the four libraries at load, Vimbury by ordinal.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A PE file read from disk, addressed by relative virtual address.
class PeFile
{
public:
    explicit PeFile(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (m_bytes.size() < sizeof(IMAGE_DOS_HEADER))
            return;
        auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(m_bytes.data());
        if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew + sizeof(IMAGE_NT_HEADERS32) > m_bytes.size())
            return;
        m_nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(m_bytes.data() + dos->e_lfanew);
    }
    bool Valid() const { return m_nt && m_nt->Signature == IMAGE_NT_SIGNATURE; }
    const IMAGE_DATA_DIRECTORY& Directory(int index) const { return m_nt->OptionalHeader.DataDirectory[index]; }
    template <class T>
    const T* At(DWORD rva) const
    {
        auto section = IMAGE_FIRST_SECTION(m_nt);
        for (int i = 0; i < m_nt->FileHeader.NumberOfSections; ++i, ++section)
            if (rva >= section->VirtualAddress && rva < section->VirtualAddress + section->Misc.VirtualSize) {
                size_t offset = rva - section->VirtualAddress + section->PointerToRawData;
                return offset + sizeof(T) <= m_bytes.size() ? reinterpret_cast<const T*>(m_bytes.data() + offset) : nullptr;
            }
        return nullptr;
    }

    struct Exports
    {
        std::set<std::string> Names;
        std::set<DWORD> Ordinals;        // every exported ordinal
        std::set<DWORD> NamedOrdinals;   // ordinals that have a name
    };
    Exports ReadExports() const
    {
        Exports out;
        auto dir = At<IMAGE_EXPORT_DIRECTORY>(Directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
        if (!dir)
            return out;
        auto functions = At<DWORD>(dir->AddressOfFunctions);
        for (DWORD i = 0; i < dir->NumberOfFunctions; ++i)
            if (functions[i])
                out.Ordinals.insert(dir->Base + i);
        auto names = At<DWORD>(dir->AddressOfNames);
        auto ordinals = At<WORD>(dir->AddressOfNameOrdinals);
        for (DWORD i = 0; i < dir->NumberOfNames; ++i) {
            out.Names.insert(At<char>(names[i]));
            out.NamedOrdinals.insert(dir->Base + ordinals[i]);
        }
        return out;
    }

    struct Import
    {
        std::set<std::string> Names;
        std::set<DWORD> Ordinals;
    };
    // Imported DLL (upper case) -> what is imported from it.
    std::map<std::string, Import> ReadImports() const
    {
        std::map<std::string, Import> out;
        auto desc = At<IMAGE_IMPORT_DESCRIPTOR>(Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
        for (; desc && desc->Name; ++desc) {
            std::string dll = At<char>(desc->Name);
            std::transform(dll.begin(), dll.end(), dll.begin(), ::toupper);
            auto thunk = At<IMAGE_THUNK_DATA32>(desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk);
            for (; thunk && thunk->u1.AddressOfData; ++thunk) {
                if (thunk->u1.Ordinal & IMAGE_ORDINAL_FLAG32)
                    out[dll].Ordinals.insert(IMAGE_ORDINAL32(thunk->u1.Ordinal));
                else
                    out[dll].Names.insert(At<IMAGE_IMPORT_BY_NAME>(thunk->u1.AddressOfData)->Name);
            }
        }
        return out;
    }

private:
    std::vector<char> m_bytes;
    const IMAGE_NT_HEADERS32* m_nt = nullptr;
};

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
    PeFile dll("Calvora.dll");
    ASSERT_TRUE(dll.Valid());
    std::set<std::string> expected(std::begin(kCalvoraNames), std::end(kCalvoraNames));
    EXPECT_EQ(expected.size(), 100u);  // the 99 of both programs and QV_IsUnplug
    EXPECT_EQ(dll.ReadExports().Names, expected);
}

TEST(Exports, PendraskAndOstrelByName)
{
    PeFile pendrask("Pendrask.dll"), ostrel("Ostrel.dll");
    ASSERT_TRUE(pendrask.Valid() && ostrel.Valid());
    EXPECT_EQ(pendrask.ReadExports().Names, (std::set<std::string>{"EnumDevicesChange", "GetDeviceInfo", "ShowDevice4410"}));
    EXPECT_EQ(ostrel.ReadExports().Names, (std::set<std::string>{"GetIpInformation"}));
}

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
    auto imports = exe.ReadImports();
    for (const char* dll : {"CALVORA.DLL", "PENDRASK.DLL", "OSTREL.DLL", "VIMBURY.DLL"})
        EXPECT_TRUE(imports.count(dll)) << dll;
    // Vimbury's ordinal exports come in by ordinal, never by a name.
    for (const std::string& name : imports["VIMBURY.DLL"].Names)
        EXPECT_TRUE(name == "CheckICS" || name == "Get_Hi_Speed_Adapter") << name;
    EXPECT_FALSE(imports["VIMBURY.DLL"].Ordinals.empty());
    EXPECT_FALSE(imports["VIMBURY.DLL"].Ordinals.count(6));
}

}  // namespace

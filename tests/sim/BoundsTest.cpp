// Every stand-in function against buffers that end at a no-access page: outputs of exactly
// the stated sizes (also when a fault fills them whole), inputs of the longest text a
// function may read without a terminator, null pointers and out-of-range indexes. A byte
// read or written past its size ends the test program.
#include "tests/sim/SimFixture.h"

#include "engine/Ostrel.h"
#include "engine/Pendrask.h"
#include "engine/Vimbury.h"

#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Buffers whose last byte lies just before a no-access page. A touch of that page ends the
// program at once, naming the address.
class Guarded
{
public:
    // The static variable registers the handler once for the whole process, however many objects
    // are made, and it stays registered after they are gone. The argument 1 puts it first in line,
    // before other handlers can deal with the access violation.
    Guarded()
    {
        static PVOID handler = ::AddVectoredExceptionHandler(1, Touched);
        (void)handler;
    }
    // MEM_RELEASE requires a size of 0 and frees the whole reservation. Pointers handed out by
    // this object are invalid from here on, so it must outlive the calls that use them.
    ~Guarded()
    {
        for (void* block : m_blocks)
            ::VirtualFree(block, 0, MEM_RELEASE);
    }
    // `size` bytes of `fill`, ending at the guard.
    unsigned char* Bytes(size_t size, unsigned char fill = 0xCC)
    {
        // Rounds up to whole pages and adds one for the guard: 33 bytes take 1 + 1 pages, 15054
        // take 4 + 1. For 0 bytes the guard is the only page, which is what makes Forbidden()
        // unreadable from its first byte.
        size_t pages = (size + 4095) / 4096 + 1;
        auto* block = static_cast<unsigned char*>(::VirtualAlloc(nullptr, pages * 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        // VirtualProtect fails without a place for the old protection, so the variable is needed
        // even though its value is not used.
        DWORD old;
        ::VirtualProtect(block + (pages - 1) * 4096, 4096, PAGE_NOACCESS, &old);
        m_blocks.push_back(block);
        // The start is counted back from the guard: 33 bytes begin at offset 4063 of a 4096-byte
        // page. It is therefore aligned only as far as the size allows, so sizes for structures
        // should be multiples of their alignment.
        unsigned char* start = block + (pages - 1) * 4096 - size;
        std::memset(start, fill, size);
        return start;
    }
    // No terminator is written: all `size` characters are `fill`, and a function that looks for
    // the end of the text runs into the guard.
    char* Text(size_t size, char fill = 'A') { return reinterpret_cast<char*>(Bytes(size, static_cast<unsigned char>(fill))); }
    // A pointer that must never be read.
    unsigned char* Forbidden() { return Bytes(0); }

private:
    static LONG WINAPI Touched(EXCEPTION_POINTERS* e)
    {
        const EXCEPTION_RECORD* r = e->ExceptionRecord;
        // For an access violation the second parameter is the address that was touched, hence the
        // check for at least two. The handler does not compare it with the guard pages, so an
        // access violation elsewhere in the program ends it here too.
        if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2) {
            std::fprintf(stderr, "access past a buffer: %p\n", reinterpret_cast<void*>(r->ExceptionInformation[1]));
            // ExitProcess does not flush the C runtime's streams, so the message is pushed out
            // before it.
            std::fflush(stderr);
            ::ExitProcess(3);
        }
        // Other exceptions, C++ ones among them, are passed on to their usual handlers.
        return EXCEPTION_CONTINUE_SEARCH;
    }
    std::vector<void*> m_blocks;
};

// The lengths are the limits of the fields they fill. 32 is the longest SSID; the others leave one
// byte for the terminator in buffers of 100, 128 and 256.
const std::string k32 = "0123456789abcdef0123456789ABCDEF";
const std::string k99(99, 'u');
const std::string k127(127, 'c');
const std::string k255(255, 'l');

// A world that fills every output to its limit.
std::string FullScenario()
{
    // The adapter name of 49 characters and the driver path of 299 follow the same rule, for
    // outputs of 50 and 300 bytes.
    std::string text = "[World]\nLogonUser=" + k99 + "\nLogonPassword=" + k99 + "\nLogonDomain=" + k99 +
                       "\nHiSpeedConnection=" + k127 + "\nSharedPublic=" + k127 + "\nSharedAdapter=" +
                       std::string(49, 'a') + "\n[Adapter1]\nName={11111111-2222-3333-4444-555555555555}\nDriverPath=" +
                       std::string(299, 'p') + "\nChannels=";
    // Sixty-four channels fill the 64-byte channel list exactly; the comma is left out after the
    // last one.
    for (int c = 1; c <= 64; ++c)
        text += std::to_string(c) + (c < 64 ? "," : "\n");
    // SetUp associates with this network, so its cipher and its pass phrase of 63 characters must
    // agree with the values sent there.
    text += "[Network1]\nSsid=" + k32 + "\nBssid=00:00:00:00:00:01\nSecurity=wpa2-psk\nCipher=aes\nPassphrase=" +
            std::string(63, 'k') + "\nWps=1\nWpsPin=12345670\n";
    // With the first one this makes 120 networks, more than the 100 entries that a survey returns,
    // so the list has to be cut.
    for (int i = 2; i <= 120; ++i) {
        char section[120];
        // The names are all the same, so the BSSID has to tell the networks apart. The number is
        // spread over two octets: 120 gives 00:78.
        std::snprintf(section, sizeof section, "[Network%d]\nSsid=%s\nBssid=00:00:00:00:%02X:%02X\n", i,
                      k32.c_str(), i >> 8, i & 0xFF);
        text += section;
    }
    text += "[Connection1]\nName=" + k127 + "\nDevice=" + k127 + "\n";
    // Fourteen connections stand against room for ten in the VimburyOrd1 call below.
    for (int i = 2; i <= 14; ++i)
        text += "[Connection" + std::to_string(i) + "]\nName=Extra " + std::to_string(i) + "\n";
    // These texts are longer than the certificate outputs of 10 and 100 bytes, so the calls have
    // to shorten them.
    text += "[UserCert1]\nSubject=" + k255 + "\nIssuer=" + k255 + "\nLocator=" + k255 + "\n";
    text += "[CaCert1]\nName=" + k255 + "\nUrl=" + k255 + "\n";
    return text;
}

class BoundsTest : public SimTest
{
protected:
    const char* Scenario() const override
    {
        // Static, because the pointer returned must stay valid after this function ends. It also
        // means that the long text is built once.
        static const std::string text = FullScenario();
        return text.c_str();
    }
    void SetUp() override
    {
        // The base class goes first, since the setters below work on the world that it prepares.
        SimTest::SetUp();
        QV_SetNetworkType(1);
        QV_SetAuthenticaionMode(4);
        QV_SetEncryptionStatus(6);
        std::string pass(63, 'k');
        int length = 63;
        QV_ADD_PSK_CONX(pass.c_str(), &length);
        QV_SetSSID(k32.c_str());
        // The link gives the status calls a full 32-character SSID to write. Without it the first
        // pass over the outputs would test mostly empty values.
        ASSERT_EQ(State(0, "link.state"), "1");
    }
};

struct OutputCall
{
    const char* Function;
    // The order is that of the buffers: entry 0 is b[0] in the call. The size is used both to
    // allocate the buffer and to find its last byte, and the name goes into the fault step, so it
    // must be the argument's name there.
    std::vector<std::pair<const char*, size_t>> Outputs;  // argument and its stated size
    std::function<void(const std::vector<unsigned char*>&)> Call;
};

const std::vector<OutputCall>& OutputCalls()
{
    using B = std::vector<unsigned char*>;
    // The two cast helpers are locals, so the lambdas that use them capture by value; the static
    // table outlives this function and references would dangle.
    auto c = [](unsigned char* p) { return reinterpret_cast<char*>(p); };
    auto i = [](unsigned char* p) { return reinterpret_cast<int*>(p); };
    static const std::vector<OutputCall> calls = {
        {"QV_GetAdapterList", {{"list", 15054}}, [](const B& b) { QV_GetAdapterList(b[0], 0); }},
        {"QV_GetDriverPath", {{"path", 300}}, [=](const B& b) { QV_GetDriverPath(c(b[0])); }},
        {"QV_GetMacAddress", {{"mac", 6}}, [](const B& b) { QV_GetMacAddress(b[0]); }},
        {"QV_GetMacAddressString", {{"text", 18}}, [=](const B& b) { QV_GetMacAddressString(c(b[0])); }},
        {"QV_GetStatusLinkInfo", {{"state", 4}, {"type", 4}, {"ssid", 33}, {"bssid", 6}},
         [=](const B& b) { QV_GetStatusLinkInfo(i(b[0]), i(b[1]), c(b[2]), b[3]); }},
        {"QV_GetStatusSignalInfo", {{"strength", 4}, {"link", 4}},
         [=](const B& b) { QV_GetStatusSignalInfo(i(b[0]), i(b[1])); }},
        {"QV_GetStatusSecurityInfo", {{"encryption", 4}, {"second", 4}},
         [=](const B& b) { QV_GetStatusSecurityInfo(i(b[0]), i(b[1])); }},
        {"QV_GetStatusChannelInfo", {{"first", 4}, {"channel", 4}},
         [=](const B& b) { QV_GetStatusChannelInfo(i(b[0]), i(b[1])); }},
        {"QV_GetSSID", {{"ssid", 33}}, [=](const B& b) { QV_GetSSID(c(b[0])); }},
        {"QV_GetChannelList", {{"channels", 64}}, [](const B& b) { EXPECT_EQ(QV_GetChannelList(b[0]), 64); }},
        {"QV_GetRates", {{"a", 4}, {"b", 4}, {"c", 4}, {"d", 4}, {"e", 4}},
         [=](const B& b) { QV_GetRates(i(b[0]), i(b[1]), i(b[2]), i(b[3]), i(b[4])); }},
        {"QV_GetLoginInfo", {{"user", 100}, {"password", 100}, {"domain", 100}},
         [=](const B& b) { QV_GetLoginInfo(c(b[0]), c(b[1]), c(b[2])); }},
        {"QV_SiteSurveyEx", {{"entries", 100 * 328}},
         [](const B& b) { EXPECT_EQ(QV_SiteSurveyEx(reinterpret_cast<SiteSurveyEntry*>(b[0]), 0), 100); }},
        {"QV_GEN_PIN", {{"pin", 9}}, [=](const B& b) { QV_GEN_PIN(c(b[0])); }},
        {"QV_GetPIN_WS2", {{"buffer", 8}}, [=](const B& b) { QV_GetPIN_WS2(c(b[0])); }},
        {"QV_WSC_Connect", {{"credential", 224}, {"status", 4}, {"name", 33}},
         [=](const B& b) {
             QV_Debug_Methodflag(1);
             QV_WPS("12345670");  // a run that has the credential at once
             EXPECT_EQ(QV_WSC_Connect(reinterpret_cast<WpsCredential*>(b[0]), reinterpret_cast<unsigned*>(b[1]), c(b[2])), 1);
         }},
        {"QV_GetMeshID", {{"meshId", 33}}, [=](const B& b) { QV_GetMeshID(c(b[0])); }},
        {"QV_CertUrlWin32String", {{"text", 10}},
         [=](const B& b) { QV_CertUrlWin32String(QV_GetUserCertList(), c(b[0]), 10); }},
        {"QV_Get_Cert_CA_URL", {{"url", 100}},
         [=](const B& b) {
             // The length is the buffer's size on the way in and the text's length on the way out.
             // The URL of 255 characters is cut to 99 plus its terminator.
             int length = 100;
             QV_Get_Cert_CA_URL(QV_Get_Cert_CA_List(), c(b[0]), &length);
             EXPECT_EQ(length, 99);
         }},
        {"QV_Passphrase64", {{"keys", 53}}, [=](const B& b) { QV_Passphrase64(k99.c_str(), b[0]); }},
        {"QV_Passphrase128", {{"key", 13}}, [=](const B& b) { QV_Passphrase128(k99.c_str(), b[0]); }},
        {"EnumDevicesChange", {{"selected", 1}, {"unplugged", 1}},
         [](const B& b) { EnumDevicesChange("{11111111-2222-3333-4444-555555555555}", 0x8004, 0, b[0], b[1]); }},
        {"GetIpInformation", {{"record", 904}},
         [](const B& b) {
             const unsigned char mac[6] = {0x00, 0x0C, 0x43, 0x30, 0x52, 0x70};
             GetIpInformation(mac, b[0]);
         }},
        {"VimburyOrd1", {{"entries", 10 * 268}, {"count", 4}},
         [=](const B& b) {
             VimburyOrd1("{11111111-2222-3333-4444-555555555555}", reinterpret_cast<IcsConnectionEntry*>(b[0]), i(b[1]), 1);
         }},
        {"VimburyOrd3", {{"sharing", 1}, {"adapterSide", 50}, {"publicSide", 128}},
         [=](const B& b) { VimburyOrd3(b[0], c(b[1]), c(b[2])); }},
        {"VimburyOrd4", {{"name", 5}}, [=](const B& b) { VimburyOrd4(c(b[0]), 5); }},
        {"Get_Hi_Speed_Adapter", {{"info", 32}, {"name", 128}}, [=](const B& b) { Get_Hi_Speed_Adapter(b[0], c(b[1])); }},
    };
    return calls;
}

TEST_F(BoundsTest, OutputsStayWithinTheirStatedSizesAlsoWhenAFaultFillsThem)
{
    // The first pass writes the full values of the world, the second makes a fault fill each
    // stated size completely. The first shows that long data is cut, the second that the stated
    // sizes are the real ones.
    for (bool filled : {false, true}) {
        for (const OutputCall& call : OutputCalls()) {
            SCOPED_TRACE(std::string(call.Function) + (filled ? " filled by a fault" : ""));
            if (filled) {
                std::string outputs;
                // For QV_GetStatusSignalInfo this builds "strength=zero;link=zero;".
                for (const auto& [argument, size] : call.Outputs)
                    outputs += std::string(argument) + "=zero;";
                ASSERT_TRUE(Sim_AddFaultStep(call.Function, SIM_FAULT_NONE, 1, 0, outputs.c_str()));
            }
            // New buffers for each call, so that it starts with nothing but the 0xCC fill and
            // cannot pass on what an earlier one wrote.
            Guarded g;
            std::vector<unsigned char*> buffers;
            for (const auto& [argument, size] : call.Outputs)
                buffers.push_back(g.Bytes(size));
            call.Call(buffers);
            // Runs in the second pass alone. A zero in place of the 0xCC fill shows that the fault
            // reached the last byte, so the size in the table is not larger than what the function
            // fills.
            for (size_t k = 0; filled && k < buffers.size(); ++k)
                EXPECT_EQ(buffers[k][call.Outputs[k].second - 1], 0) << call.Outputs[k].first;
        }
    }
}

TEST_F(BoundsTest, TextsAreReadNoFurtherThanTheirLimitsWithoutATerminator)
{
    Guarded g;
    const unsigned char* b6 = g.Bytes(6, 0x11);
    struct Input
    {
        const char* Name;
        std::function<void()> Call;
    };
    // Each text is as long as the function may read and has no terminator, so one byte more ends
    // the program. The calls share one world and run in this order; the checks after the loop read
    // what they left behind.
    const Input inputs[] = {
        {"QV_SetSSID", [&] { QV_SetSSID(g.Text(32)); }},
        {"QV_SetMeshID", [&] { QV_SetMeshID(g.Text(32)); }},
        {"QV_Set_8021x_conf", [&] { QV_Set_8021x_conf(g.Text(256), 3); }},
        {"QV_WPS", [&] { QV_WPS(g.Text(9, '1')); }},
        {"QV_WiFiDirectLink_Set", [&] { QV_WiFiDirectLink_Set(1, g.Text(9, '1')); }},
        {"QV_WS2_init", [&] { QV_WS2_init(g.Text(64), b6); }},
        {"QV_SetNicTcpipAddr",
         [&] { QV_SetNicTcpipAddr(g.Text(100), 0, g.Text(100), g.Text(100), g.Text(100), g.Text(100)); }},
        {"QV_SetNicTcpipAddr dotted",
         [&] {
             char* ip = g.Text(100, '1');
             // Copies 16 characters and no terminator, so 84 digits follow the last dot up to the
             // guard. The text starts like an address, which leads a parser further in than a
             // plain run of letters would.
             std::memcpy(ip, "192.168.100.100.", 16);
             QV_SetNicTcpipAddr("{11111111-2222-3333-4444-555555555555}", 0, ip, "255.255.255.0", "", "");
         }},
        {"QV_Passphrase64", [&] { QV_Passphrase64(g.Text(99), g.Bytes(53)); }},
        {"QV_Passphrase128", [&] { QV_Passphrase128(g.Text(99), g.Bytes(13)); }},
        {"QV_ADD_PSK_CONX", [&] {
             int length = 63;
             QV_ADD_PSK_CONX(g.Text(63), &length);
         }},
        {"QV_ADD_PMK_CONX", [&] { QV_ADD_PMK_CONX(g.Bytes(32), 32); }},
        {"QV_SetBSSID", [&] { QV_SetBSSID(g.Bytes(6)); }},
        {"QV_SetWEPKey", [&] { QV_SetWEPKey(1, 13, g.Bytes(13)); }},
        {"QV_AP_SetPassphrase raw", [&] { QV_AP_SetPassphrase(g.Bytes(32), 64); }},
        {"QV_AP_SetPassphrase text", [&] { QV_AP_SetPassphrase(g.Text(63), 63); }},
        {"QV_SetOID", [&] {
             // The key claims 1000 bytes in a block of 64. Copying by the claimed length, without
             // limiting it to what the structure holds, would hit the guard.
             auto* key = reinterpret_cast<Ndis80211Key*>(g.Bytes(64, 0));
             key->KeyLength = 1000;
             QV_SetOID(kOidAddKey, key, 1000);
         }},
        {"QV_CustomRequest", [&] {
             int length = 572;
             QV_CustomRequest(0x250FAD77, g.Bytes(572), &length);
         }},
        {"QV_SetFILTER_STA_ADDRESS", [&] { QV_SetFILTER_STA_ADDRESS(g.Bytes(255 * 6), 255); }},
        {"QV_SetLOCKED_STA_ADDRESS", [&] { QV_SetLOCKED_STA_ADDRESS(g.Bytes(255 * 6), 255); }},
        {"QV_SetDATA_RATE_STA", [&] { QV_SetDATA_RATE_STA(g.Bytes(3 * 8), 3); }},
        {"QV_CCX_InitCallback", [&] { QV_CCX_InitCallback(reinterpret_cast<const QvCcxCallback*>(g.Bytes(16, 0))); }},
        {"QV_UIDlgView_Cert", [&] { QV_UIDlgView_Cert(reinterpret_cast<const QvCaNode*>(g.Forbidden())); }},
        {"VimburyOrd1", [&] {
             // The outputs are ordinary locals here, since this entry is about the unterminated
             // name. The guarded outputs are covered by the first test.
             IcsConnectionEntry entries[10];
             int count;
             VimburyOrd1(g.Text(50), entries, &count, 1);
         }},
        {"VimburyOrd2", [&] { VimburyOrd2(1, g.Text(50), g.Text(128)); }},
        {"VimburyOrd5", [&] { VimburyOrd5(g.Text(128)); }},
        {"EnumDevicesChange", [&] {
             unsigned char selected, unplugged;
             EnumDevicesChange(g.Text(50), 0x8000, 0, &selected, &unplugged);
         }},
        {"GetIpInformation", [&] {
             OstrelIpRecord record;
             GetIpInformation(b6, &record);
         }},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.Name);
        // Most results are not checked: returning at all is the proof that nothing past the limit
        // was read.
        input.Call();
    }
    std::vector<char> filters(8192);
    Sim_GetState(0, "ap.filters", filters.data(), static_cast<int>(filters.size()));
    // Each address is 17 characters and a separator, with none after the last: 255 * 18 - 1 =
    // 4589, which fits the 8192-byte buffer.
    EXPECT_EQ(std::strlen(filters.data()), 255u * 18 - 1) << "all 255 addresses kept";
    EXPECT_EQ(State(0, "pending.ssid"), std::string(32, 'A'));
    // One character fewer than was passed in: the field of 128 bytes keeps its last one for the
    // terminator.
    EXPECT_EQ(State(-1, "ord5"), std::string(127, 'A'));
}

TEST_F(BoundsTest, NullPointersGetAClearResult)
{
    EXPECT_EQ(QV_GetAdapterList(nullptr, 0), 1);
    EXPECT_EQ(QV_GetDriverPath(nullptr), 1);
    // Calls without an expectation pass by returning. A write through the null pointer would end
    // the program in the guard's handler if it is registered by then, or as a plain crash.
    QV_GetMacAddress(nullptr);
    QV_GetMacAddressString(nullptr);
    QV_GetStatusLinkInfo(nullptr, nullptr, nullptr, nullptr);
    QV_GetStatusSignalInfo(nullptr, nullptr);
    QV_GetStatusSecurityInfo(nullptr, nullptr);
    QV_GetStatusChannelInfo(nullptr, nullptr);
    QV_GetSSID(nullptr);
    // The count does not depend on the buffer, so it is the full 64. The survey further down
    // reports 0 entries instead.
    EXPECT_EQ(QV_GetChannelList(nullptr), 64);
    QV_GetRates(nullptr, nullptr, nullptr, nullptr, nullptr);
    QV_GetLoginInfo(nullptr, nullptr, nullptr);
    EXPECT_EQ(QV_SiteSurveyEx(nullptr, 0), 0);
    QV_GEN_PIN(nullptr);
    QV_GetPIN_WS2(nullptr);
    QV_WSC_Connect(nullptr, nullptr, nullptr);
    QV_GetMeshID(nullptr);
    EXPECT_EQ(QV_SetSSID(nullptr), 0);
    EXPECT_EQ(QV_SetMeshID(nullptr), 0);
    EXPECT_EQ(QV_SetBSSID(nullptr), 1);  // recorded as NULL, nothing restricted
    EXPECT_EQ(State(0, "pending.bssid"), "");
    EXPECT_EQ(QV_SetWEPKey(0, 5, nullptr), 0);
    EXPECT_EQ(QV_ADD_PSK_CONX(nullptr, nullptr), 0);
    // The length is the right one, so the null pointer is the reason for the refusal. The WEP key
    // call above follows the same idea with 5.
    EXPECT_EQ(QV_ADD_PMK_CONX(nullptr, 32), 0);
    EXPECT_EQ(QV_SetOID(kOidAddKey, nullptr, 1000), 0);
    QV_CustomRequest(0x250FAD77, nullptr, nullptr);
    EXPECT_EQ(QV_Set_8021x_conf(nullptr, 3), 0);
    EXPECT_EQ(QV_CCX_InitCallback(nullptr), 0);
    EXPECT_EQ(QV_WPS(nullptr), 1);
    QV_WiFiDirectLink_Set(1, nullptr);
    EXPECT_EQ(QV_WS2_init(nullptr, nullptr), 0);
    EXPECT_EQ(QV_AP_SetPassphrase(nullptr, 64), 0);
    EXPECT_EQ(QV_SetFILTER_STA_ADDRESS(nullptr, 3), 0);
    EXPECT_EQ(QV_SetLOCKED_STA_ADDRESS(nullptr, 3), 0);
    QV_SetDATA_RATE_STA(nullptr, 3);
    EXPECT_EQ(QV_SetNicTcpipAddr(nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0);
    // The second call names an adapter that exists, so the missing address itself is tested and
    // not just the missing name.
    EXPECT_EQ(QV_SetNicTcpipAddr("{11111111-2222-3333-4444-555555555555}", 0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(QV_CertUrlWin32String(nullptr, nullptr, 256), 0);
    EXPECT_EQ(QV_Get_Cert_CA_URL(QV_Get_Cert_CA_List(), nullptr, nullptr), 0);
    EXPECT_EQ(QV_UIDlgView_Cert(nullptr), 0);
    EXPECT_EQ(QV_Passphrase64(nullptr, nullptr), 0);
    EXPECT_EQ(QV_Passphrase128("x", nullptr), 0);
    EXPECT_NE(GetDeviceInfo(1), nullptr);
    EXPECT_EQ(EnumDevicesChange(nullptr, 0x8000, 0, nullptr, nullptr), 1);
    EXPECT_EQ(GetIpInformation(nullptr, nullptr), 0);
    EXPECT_EQ(VimburyOrd1(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(VimburyOrd2(1, nullptr, nullptr), 0);
    EXPECT_EQ(VimburyOrd3(nullptr, nullptr, nullptr), 1);
    VimburyOrd4(nullptr, 128);
    VimburyOrd5(nullptr);
    Get_Hi_Speed_Adapter(nullptr, nullptr);
    EXPECT_EQ(State(0, "link.state"), "1") << "the world is as it was";
}

TEST_F(BoundsTest, OutOfRangeIndexesAndSizesChangeNothingAndReadNothing)
{
    Guarded g;
    // Passed wherever a size or index is wrong: the function has to refuse before it looks at the
    // data, because a single read would end the program.
    const unsigned char* forbidden = g.Forbidden();
    char* text = g.Text(8, 'x');
    int minusOne = -1, zero = 0, sixtyFour = 64;
    // The scenario has one adapter, so 1 is already the first index out of range.
    for (int index : {-1, 1, 50, INT_MAX}) {
        QV_SetDefaultAdapterIndex(index);
        EXPECT_EQ(QV_Initialize(0), 0) << index;
    }
    // The loop leaves an invalid index selected; the calls below need the adapter again.
    ASSERT_TRUE(Bind(0));
    // Devices are numbered from 1, so 0 and 2 lie directly on either side of the only valid
    // number. The result is used without a null check: an unknown number must give an empty
    // record, not a null pointer.
    for (int n : {0, -1, 2, INT_MAX, INT_MIN})
        EXPECT_STREQ(static_cast<const PendraskDeviceInfo*>(GetDeviceInfo(n))->NicGuid, "") << n;
    // WEP has four keys, 0 to 3, so 4 is the first index beyond them.
    for (int index : {-1, 4, 0xFFFF})
        EXPECT_EQ(QV_SetDefaultKeyID(index), 0);
    EXPECT_EQ(QV_SetWEPKey(4, 5, forbidden), 0);
    EXPECT_EQ(QV_SetWEPKey(0xFFFF, 13, forbidden), 0);
    // WEP keys have 5 or 13 bytes, so 6 is refused although the index is valid.
    EXPECT_EQ(QV_SetWEPKey(0, 6, forbidden), 0);
    EXPECT_EQ(QV_SetWEPKey(0, -5, forbidden), 0);
    EXPECT_EQ(QV_SetAuthenticaionMode(-1), 0);
    EXPECT_EQ(QV_SetAuthenticaionMode(13), 0);
    // 255 addresses are accepted in the test above, which makes 256 the first count too many.
    for (int count : {-1, 256, INT_MAX}) {
        EXPECT_EQ(QV_SetFILTER_STA_ADDRESS(forbidden, count), 0);
        EXPECT_EQ(QV_SetLOCKED_STA_ADDRESS(forbidden, count), 0);
    }
    QV_SetDATA_RATE_STA(forbidden, -3);
    EXPECT_EQ(QV_ADD_PSK_CONX(reinterpret_cast<const char*>(forbidden), &minusOne), 0);
    EXPECT_EQ(QV_ADD_PSK_CONX(reinterpret_cast<const char*>(forbidden), &zero), 0);
    // One above the 63 characters that a pass phrase may have.
    EXPECT_EQ(QV_ADD_PSK_CONX(reinterpret_cast<const char*>(forbidden), &sixtyFour), 0);
    EXPECT_EQ(QV_ADD_PMK_CONX(forbidden, 31), 0);
    // 64 is left out because it is valid and stands for 32 raw bytes; 65 is the first length
    // beyond it.
    for (int length : {-1, 0, 65, 1000})
        EXPECT_EQ(QV_AP_SetPassphrase(forbidden, length), 0) << length;
    EXPECT_EQ(QV_SetOID(0x12345678, forbidden, 1000), 0);
    for (int size : {0, -1}) {
        EXPECT_EQ(QV_CertUrlWin32String(QV_GetUserCertList(), text, size), 0);
        int length = size;
        EXPECT_EQ(QV_Get_Cert_CA_URL(QV_Get_Cert_CA_List(), text, &length), 0);
        VimburyOrd4(text, size);
    }
    int one = 1;
    // With room for one byte there is space for the terminator alone: the text becomes empty, its
    // length 0, and the second byte keeps its fill.
    QV_Get_Cert_CA_URL(QV_Get_Cert_CA_List(), text, &one);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(text[1], 'x');
    EXPECT_EQ(one, 0);
    EXPECT_EQ(QV_SetMeshMode(1), 0);
    // The settings the refused calls did not change.
    EXPECT_EQ(State(0, "pending.defaultkey"), "0");
    // Mode 4 and the pass phrase below come from SetUp. Finding them unchanged shows that the
    // refused calls did not store part of their arguments before giving up.
    EXPECT_EQ(State(0, "pending.authmode"), "4");
    EXPECT_EQ(State(0, "ap.filters"), "");
    EXPECT_EQ(State(0, "pending.keykind"), "passphrase");
}

}  // namespace

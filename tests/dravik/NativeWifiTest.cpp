// The Native Wi-Fi layer on the stand-in service: the profile document as the service receives
// it, keys read back, the buffer sizes of each operation, SSID lengths, the hosted network and
// the interface snapshot. The fixture checks that every buffer the service returned was freed.
#include "tests/dravik/CoreFixture.h"

#include <cstring>

namespace {

class NativeWifi : public DravikCoreTest
{
protected:
    GUID Device() const { return Guid(kDevicePort); }
};

// The document is compared as one string, so the tabs after some elements belong to what is
// expected. Nothing is escaped here: a caller must pass texts without XML special characters or
// escape them first.
std::string ExpectedDocument(const std::string& ssid, const std::string& keyType, const std::string& key)
{
    return "<?xml version=\"1.0\"?>"
           "<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
           "<name>" + ssid + "</name>"
           "<SSIDConfig><SSID><name>" + ssid + "</name></SSID></SSIDConfig>"
           "<connectionType>ESS</connectionType>"
           "<connectionMode>manual</connectionMode>"
           "<MSM><security>"
           "<authEncryption>"
           "<authentication>WPA2PSK</authentication>"
           "<encryption>AES</encryption>"
           "<useOneX>false</useOneX>\t"
           "</authEncryption>"
           "<sharedKey>"
           "<keyType>" + keyType + "</keyType>\t"
           "<protected>false</protected>\t"
           "<keyMaterial>" + key + "</keyMaterial>"
           "</sharedKey>"
           "</security></MSM>"
           "</WLANProfile>";
}

TEST_F(NativeWifi, TheDocumentIsWrittenWholeForEachKeyKind)
{
    // The key's length picks its type. 8 and 63 characters are the shortest and the longest WPA2
    // passphrase; 64 hex digits are the 256-bit key itself, so the type becomes networkKey.
    const struct
    {
        std::string Key;
        const char* KeyType;
    } cases[] = {{"12345678", "passPhrase"},
                 {std::string(63, 'k'), "passPhrase"},
                 {"00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF", "networkKey"}};
    for (const auto& c : cases) {
        CWlanClient client;
        EXPECT_EQ(client.SetProfile(Device(), L"HomeNet", std::wstring(c.Key.begin(), c.Key.end())), 0u) << c.Key;
        EXPECT_EQ(client.LastResult, 0u);
        EXPECT_EQ(WlanState(0, "profile:HomeNet"), ExpectedDocument("HomeNet", c.KeyType, c.Key)) << c.Key;
    }
    EXPECT_EQ(WlanState(0, "profiles"), "HomeNet");  // replaced, not added
}

TEST_F(NativeWifi, EntitiesRoundTripThroughTheKeyMaterial)
{
    // The key holds all five characters that XML has entities for, and the SSID adds one beyond
    // ASCII.
    const std::wstring ssid = L"Caf\u00E9 & <Bar>", key = L"p&ss<w>\"q'rd";
    CWlanClient client;
    ASSERT_EQ(client.SetProfile(Device(), ssid, key), 0u);
    // The profile is looked up by its plain name, here in UTF-8, while the key inside the document
    // must be in its escaped form.
    EXPECT_NE(WlanState(0, "profile:Caf\xC3\xA9 & <Bar>").find("<keyMaterial>p&amp;ss&lt;w&gt;&quot;q&apos;rd</keyMaterial>"),
              std::string::npos);
    char out[64];
    DWORD size = sizeof out;
    ASSERT_EQ(client.GetKeyMaterial(Device(), ssid, &size, out), 0u);
    EXPECT_STREQ(out, "p&ss<w>\"q'rd");
    // The size is that of the decoded key: 12 characters, although the escaped form takes 32 in
    // the document.
    EXPECT_EQ(size, key.size());
}

TEST_F(NativeWifi, KeyMaterialNeedsRoomForTheKeyAndItsNul)
{
    CWlanClient client;
    ASSERT_EQ(client.SetProfile(Device(), L"Net", L"12345678"), 0u);
    char out[16];
    std::memset(out, '#', sizeof out);
    // An eight-character key needs nine bytes with its NUL, so 8 is one short. The refusal writes
    // neither the buffer nor the size.
    DWORD size = 8;
    EXPECT_EQ(client.GetKeyMaterial(Device(), L"Net", &size, out), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(size, 8u);
    size = 9;
    EXPECT_EQ(client.GetKeyMaterial(Device(), L"Net", &size, out), 0u);
    EXPECT_STREQ(out, "12345678");
    size = sizeof out;
    // 1168 is ERROR_NOT_FOUND: an unknown profile is reported as such, whatever the buffer's size.
    EXPECT_EQ(client.GetKeyMaterial(Device(), L"Missing", &size, out), 1168u);
}

// The service refuses such keys itself, so the returned document is shaped: its key's first
// character becomes another.
TEST_F(NativeWifi, KeyMaterialWithACharacterThatDoesNotConvertIsInvalidData)
{
    const struct
    {
        const char* Name;
        // The low byte comes first: 3A26 is U+263A, which has no single-byte form, and E900 is
        // U+00E9, which becomes the byte 0xE9.
        const char* Utf16;   // the character, little-endian
        DWORD Result;
        // The expected text is split after \xE9, because the b that follows would otherwise be
        // read as one more digit of the escape.
        const char* Key;
    } cases[] = {
        {"AboveByte", "3A26", ERROR_INVALID_DATA, ""},
        {"LatinByte", "E900", 0, "\xE9" "bcdefgh"},
    };
    CWlanClient client;
    ASSERT_EQ(client.SetProfile(Device(), L"Net", L"abcdefgh"), 0u);
    // The service's document is UTF-16 and the position is given in bytes, so the index found in
    // the narrow text is doubled.
    const size_t at = 2 * ExpectedDocument("Net", "passPhrase", "abcdefgh").find("abcdefgh");
    for (const auto& c : cases) {
        const std::string outputs = "document@" + std::to_string(at) + "=hex:" + c.Utf16;
        // The call itself still succeeds; only two bytes of the document it returns are replaced.
        ASSERT_NE(Sim_AddFaultStep("WlanGetProfile", SIM_FAULT_NONE, 1, 0, outputs.c_str()), 0) << c.Name;
        char out[16];
        std::memset(out, '#', sizeof out);
        DWORD size = sizeof out;
        EXPECT_EQ(client.GetKeyMaterial(Device(), L"Net", &size, out), c.Result) << c.Name;
        if (c.Result) {
            EXPECT_EQ(out[0], '#') << c.Name;
            // A failed conversion must look like no call at all: buffer and size are as before,
            // with no half-written key.
            EXPECT_EQ(size, sizeof out) << c.Name;
        } else {
            EXPECT_STREQ(out, c.Key) << c.Name;
        }
    }
}

TEST_F(NativeWifi, ProfileListCountsCopiesOrRefuses)
{
    CWlanClient client;
    for (const wchar_t* name : {L"One", L"Two", L"Three"})
        ASSERT_EQ(client.SetProfile(Device(), name, L"12345678"), 0u);
    // The count is required, since both ways of calling report through it. A null buffer only asks
    // for the number of profiles.
    EXPECT_EQ(client.GetProfileList(Device(), nullptr, nullptr), ERROR_INVALID_DATA);
    DWORD count = 0;
    EXPECT_EQ(client.GetProfileList(Device(), &count, nullptr), 0u);
    EXPECT_EQ(count, 3u);
    // The list has an 8-byte header and 516 bytes for each profile: 256 wide characters and a
    // 4-byte flag field. Three profiles take 1556 bytes.
    std::vector<BYTE> buffer(8 + 516 * 3, 0xCC);
    // The capacity is given in profiles, not bytes. Room for two of three is refused whole, and no
    // partial list is written.
    count = 2;
    EXPECT_EQ(client.GetProfileList(Device(), &count, buffer.data()), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(buffer[0], 0xCC);
    count = 3;
    ASSERT_EQ(client.GetProfileList(Device(), &count, buffer.data()), 0u);
    auto* list = reinterpret_cast<WLAN_PROFILE_INFO_LIST*>(buffer.data());
    EXPECT_EQ(list->dwNumberOfItems, 3u);
    EXPECT_STREQ(list->ProfileInfo[2].strProfileName, L"Three");
}

TEST_F(NativeWifi, CustomDataCopiesAtMostTheCapacityAndTellsTheStoredSize)
{
    CWlanClient client;
    ASSERT_EQ(client.SetProfile(Device(), L"Group", L"12345678"), 0u);
    std::vector<BYTE> data(400);
    // The pattern differs from byte to byte, so a shifted or repeated copy would be noticed.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i);
    ASSERT_EQ(client.SetProfileCustomUserData(Device(), L"Group", 400, data.data()), 0u);
    // Two bytes more than the capacity passed below: the first of them must keep its 0xEE, or the
    // copy has run over.
    std::vector<BYTE> out(366, 0xEE);
    DWORD size = 0;
    // A short buffer is no error here, unlike with the key and the profile list. The first 364
    // bytes are copied and the size tells the stored 400, so a caller sees the cut by comparing
    // the two.
    ASSERT_EQ(client.GetProfileCustomUserData(Device(), L"Group", &size, out.data(), 364), 0u);
    EXPECT_EQ(size, 400u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 364, data.begin()));
    EXPECT_EQ(out[364], 0xEE);
    EXPECT_EQ(client.DeleteProfile(Device(), L"Group"), 0u);
    // The custom data goes with its profile, so after the deletion it is not found either.
    EXPECT_EQ(client.GetProfileCustomUserData(Device(), L"Group", &size, out.data(), 364), 1168u);
}

TEST_F(NativeWifi, ConnectPassesTheSsidsByteCountAndRefusesMoreThan32)
{
    // An SSID holds at most 32 bytes, so these two names sit on either side of the limit.
    const std::wstring name32(32, L'n'), name33(33, L'n');
    CWlanClient client;
    ASSERT_EQ(client.SetProfile(Device(), name32, L"12345678"), 0u);
    ClearRecords();
    EXPECT_EQ(client.Connect(Device(), name33), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(client.LastResult, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The long name is refused before the service is called; the error also stays in LastResult.
    EXPECT_TRUE(RecordedCalls("WlanConnect(").empty());
    EXPECT_EQ(client.Connect(Device(), name32), 0u);
    std::vector<std::string> calls = RecordedCalls("WlanConnect(");
    ASSERT_EQ(calls.size(), 1u);
    // The number after the name is the SSID's length in bytes as the service received it, without
    // a NUL.
    EXPECT_NE(calls[0].find("\"" + std::string(32, 'n') + "\"/32,NULL,1,0"), std::string::npos) << calls[0];
    EXPECT_EQ(client.Disconnect(Device()), 0u);
}

TEST_F(NativeWifi, HostedNetworkSsidLengths)
{
    // The hosted network is one shared object, so each test that opens it also closes it again.
    ASSERT_EQ(gHostedNetwork.Open(), 0u);
    const std::string ssid32(32, 's'), ssid33(33, 's');
    ClearRecords();
    EXPECT_EQ(gHostedNetwork.SetSSID(reinterpret_cast<const BYTE*>(ssid33.data()), 33), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(gHostedNetwork.SetConnectionSettings(reinterpret_cast<const BYTE*>(ssid33.data()), 33, 5),
              ERROR_INVALID_PARAMETER);
    // Both setters check the length first, so neither refusal has changed a property of the
    // service.
    EXPECT_TRUE(RecordedCalls("WlanHostedNetworkSetProperty(").empty());
    EXPECT_EQ(gHostedNetwork.SetSSID(reinterpret_cast<const BYTE*>(ssid32.data()), 32), 0u);
    EXPECT_EQ(WlanState(-1, "hosted.ssid"), ssid32);
    EXPECT_EQ(WlanState(-1, "hosted.maxpeers"), "100");  // kept from the settings read first

    char out[40];
    EXPECT_EQ(gHostedNetwork.GetSSID(out, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The size counts the SSID's bytes alone, so 32 is enough here, whereas GetKeyMaterial also
    // needs room for a NUL.
    DWORD size = 31;
    EXPECT_EQ(gHostedNetwork.GetSSID(out, &size), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    size = 32;
    EXPECT_EQ(gHostedNetwork.GetSSID(out, &size), 0u);
    // The text is built from the returned size, since an SSID carries no terminator to rely on.
    EXPECT_EQ(std::string(out, size), ssid32);
    gHostedNetwork.Close();
}

TEST_F(NativeWifi, SecondaryKeyLongerThanTheBufferIsRefused)
{
    ASSERT_TRUE(Sim_ApplyScenario("[Wlan]\nHostedKey=goodpass1\n"));
    ASSERT_EQ(gHostedNetwork.Open(), 0u);
    BYTE key[16] = {};
    bool passPhrase = false, persistent = false;
    // The nine characters of the key need ten bytes with the NUL. With 9 the call is refused and
    // the key buffer stays zero.
    EXPECT_EQ(gHostedNetwork.GetSecondaryKey(&passPhrase, &persistent, 9, key), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(key[0], 0);
    EXPECT_EQ(gHostedNetwork.GetSecondaryKey(&passPhrase, &persistent, 10, key), 0u);
    EXPECT_STREQ(reinterpret_cast<char*>(key), "goodpass1");
    EXPECT_TRUE(passPhrase);
    EXPECT_TRUE(persistent);
    gHostedNetwork.Close();
}

TEST_F(NativeWifi, HostedNetworkStatusAfterAStart)
{
    ASSERT_EQ(gHostedNetwork.Open(), 0u);
    // Starting from true shows that the call really writes its answer for a network that is not
    // running.
    bool active = true;
    EXPECT_EQ(gHostedNetwork.IsActive(&active), 0u);
    EXPECT_FALSE(active);
    ASSERT_EQ(gHostedNetwork.ForceStart(), 0u);
    EXPECT_EQ(gHostedNetwork.IsActive(&active), 0u);
    EXPECT_TRUE(active);
    BYTE bssid[6] = {};
    EXPECT_EQ(gHostedNetwork.GetBSSID(bssid), 0u);
    EXPECT_EQ(std::vector<BYTE>(bssid, bssid + 6), (std::vector<BYTE>{0x02, 0x0C, 0x43, 0x30, 0x52, 0x71}));
    DWORD channel = 0;
    EXPECT_EQ(gHostedNetwork.GetChannelFrequency(&channel), 0u);
    // Despite the method's name, the value is a channel number, not a frequency in MHz.
    EXPECT_EQ(channel, 11u);
    EXPECT_EQ(gHostedNetwork.ForceStop(), 0u);
    gHostedNetwork.Close();
}

TEST_F(NativeWifi, EditProfileAnswersForTheProfileAsked)
{
    CWlanClient client;
    ASSERT_EQ(client.SetProfile(Device(), L"Net", L"12345678"), 0u);
    EXPECT_EQ(client.EditProfile(Device(), L"Net", nullptr), 0u);
    EXPECT_EQ(client.EditProfile(Device(), L"Missing", nullptr), 1168u);
    // The first recorded call is the one for the existing profile; it must carry that profile's
    // name and the port asked for.
    EXPECT_EQ(RecordedCalls("WlanUIEditProfile(").front(),
              std::string("WlanUIEditProfile(1,\"Net\",") + kDevicePort + ",NULL,1)");
}

class NativeWifiServiceStopped : public NativeWifi
{
    std::string Changes() const override { return "[Wlan]\nService=0\n"; }
};

TEST_F(NativeWifiServiceStopped, ASnapshotIsEmptyWithTheOpenError)
{
    CWlanInterfaceList list;
    // A failed open yields an empty list instead of an exception: the reason, 1062 for a service
    // that is not running, is kept in LastResult, and a search answers -1.
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.LastResult, 1062u);
    EXPECT_EQ(list.FindInterface(Device()), -1);
    CWlanClient client;
    EXPECT_EQ(client.Handle, nullptr);
    // A client without a handle can still be used: its operations return an error.
    EXPECT_NE(client.SetProfile(Device(), L"Net", L"12345678"), 0u);
}

TEST_F(NativeWifi, ASnapshotListsTheInterfacesInOrder)
{
    CWlanInterfaceList list;
    ASSERT_EQ(list.Count(), 3u);
    // The position follows the service's order, in which the client port is the third of three.
    EXPECT_EQ(list.FindInterface(Guid(kClientPort)), 2);
    EXPECT_EQ(list.Descriptions[0], L"Tandrel USB Wireless LAN Adapter");
    EXPECT_EQ(list.States[1], static_cast<DWORD>(wlan_interface_state_disconnected));
    DWORD channel = 77;
    // Only a connected interface has a channel to tell. The call fails with 5023,
    // ERROR_INVALID_STATE, and leaves the caller's 77 in place.
    EXPECT_EQ(list.GetChannel(&channel, Device()), 5023u);  // not connected
    EXPECT_EQ(channel, 77u);
}

}  // namespace

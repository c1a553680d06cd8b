// The profile record's layout and flags, its repair, the stored-value framing and the
// list operations (portable: also built natively with sanitizers).
#include "engine/ProfileRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {
// Views the record as raw bytes, which lets the tests check offsets, gaps between fields and
// untouched memory. The pointer is valid only while the record lives.
const uint8_t* Bytes(const ProfileRecord& r)
{
    return reinterpret_cast<const uint8_t*>(&r);
}

// memset also clears the bytes between fields, which the layout test needs: there, a nonzero byte
// outside the field under test counts as a failure.
ProfileRecord Zeroed()
{
    ProfileRecord r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// A filled record whose parts agree: the passphrase has 13 characters and PassphraseLength says
// 13, and key slot 1 holds 13 bytes and is the default. Its texts are terminated, so decoding
// leaves them as they are and whole records can be compared with memcmp.
ProfileRecord Sample()
{
    ProfileRecord r = Zeroed();
    std::strcpy(r.ProfileName, "Home");
    std::strcpy(r.Ssid, "HomeNet");
    std::strcpy(r.Passphrase, "correct horse");
    r.PassphraseLength = 13;
    r.WepKeyLength[1] = 13;
    // Key material is counted bytes, not text: 13 of the slot's 16 bytes are used, and
    // WepKeyLength[1] carries the length.
    std::memcpy(r.WepKey[1], "ABCDEFGHIJKLM", 13);
    r.DefaultKeyId = 1;
    r.Channel = kChannelAuto;
    r.SetInfrastructure(1);
    r.SetAuthMode(kAuthWpa2);
    r.OfferedCombos = 0x40;  // WPA2 with AES
    return r;
}

// Plain XOR stands in for the platform's sealing.
std::vector<uint8_t> FakeSeal(const ProfileRecord& r)
{
    // XOR with a constant is its own inverse and keeps the size, so FakeUnseal restores these
    // bytes exactly and a body cut by one byte unseals to a record one byte short.
    std::vector<uint8_t> v(Bytes(r), Bytes(r) + sizeof r);
    for (auto& b : v)
        b ^= 0x5A;
    return v;
}
// Succeeds for whatever size it is given, which leaves it to DecodeProfileValue to notice that the
// plain bytes don't make up a whole record.
bool FakeUnseal(const uint8_t* data, size_t size, std::vector<uint8_t>& plain)
{
    plain.assign(data, data + size);
    for (auto& b : plain)
        b ^= 0x5A;
    return true;
}
// Reports failure without writing plain. Passed along with a clear value, it also shows that
// decoding such a value doesn't depend on the unsealer.
bool FailingUnseal(const uint8_t*, size_t, std::vector<uint8_t>&)
{
    return false;
}

// Puts the 6-byte header before the 1776 record bytes, giving the 1782 bytes that the length cases
// below vary by one.
std::vector<uint8_t> ClearValue(const ProfileRecord& r, bool last)
{
    return EncodeProfileValue(kProfileVersionClear, last, Bytes(r), sizeof r);
}
}  // namespace

// Each field written alone lands exactly on its bytes, little-endian, and nowhere else.
TEST(ProfileRecordLayout, EveryFieldOccupiesItsOwnBytes)
{
    // The expected place of a field, with a function that sets its bytes to nonzero values. A zero
    // byte inside the span would look like an unwritten one.
    struct Case
    {
        const char* name;
        size_t offset, width;
        std::function<void(ProfileRecord&)> fill;
    };
    auto text = [](char* field, size_t size) { std::memset(field, 'x', size); };
    const Case cases[] = {
        {"ProfileName", 0, 50, [&](ProfileRecord& r) { text(r.ProfileName, 50); }},
        {"Ssid", 50, 36, [&](ProfileRecord& r) { text(r.Ssid, 36); }},
        {"Bssid", 86, 6, [](ProfileRecord& r) { std::memset(r.Bssid, 0xEE, 6); }},
        {"Flags", 92, 4, [](ProfileRecord& r) { r.Flags = 0xFFFFFFFF; }},
        {"Channel", 96, 2, [](ProfileRecord& r) { r.Channel = 0xFFFF; }},
        {"DefaultKeyId", 98, 2, [](ProfileRecord& r) { r.DefaultKeyId = 0xFFFF; }},
        {"WepKeyLength", 100, 8, [](ProfileRecord& r) { for (auto& l : r.WepKeyLength) l = 0xFFFF; }},
        {"WepKey", 108, 64, [](ProfileRecord& r) { std::memset(r.WepKey, 0xEE, 64); }},
        {"SecurityInfo", 172, 4, [](ProfileRecord& r) { r.SecurityInfo = -1; }},
        {"GroupCipher", 176, 4, [](ProfileRecord& r) { r.GroupCipher = -1; }},
        {"PairwiseCipher", 180, 4, [](ProfileRecord& r) { r.PairwiseCipher = -1; }},
        {"KeyManagement", 184, 4, [](ProfileRecord& r) { r.KeyManagement = -1; }},
        {"Passphrase", 188, 256, [&](ProfileRecord& r) { text(r.Passphrase, 256); }},
        {"PassphraseLength", 444, 4, [](ProfileRecord& r) { r.PassphraseLength = -1; }},
        {"Psk", 448, 32, [](ProfileRecord& r) { std::memset(r.Psk, 0xEE, 32); }},
        {"Identity", 480, 50, [&](ProfileRecord& r) { text(r.Identity, 50); }},
        {"Password", 530, 100, [&](ProfileRecord& r) { text(r.Password, 100); }},
        {"UserCertificate", 630, 256, [&](ProfileRecord& r) { text(r.UserCertificate, 256); }},
        {"UserCertText1", 886, 50, [&](ProfileRecord& r) { text(r.UserCertText1, 50); }},
        {"UserCertText2", 936, 50, [&](ProfileRecord& r) { text(r.UserCertText2, 50); }},
        {"CertIndex", 988, 4, [](ProfileRecord& r) { r.CertIndex = -1; }},
        {"UserName", 992, 50, [&](ProfileRecord& r) { text(r.UserName, 50); }},
        {"EapFastFlag", 1044, 4, [](ProfileRecord& r) { r.EapFastFlag = 0xFFFFFFFF; }},
        {"CredentialSource", 1048, 4, [](ProfileRecord& r) { r.CredentialSource = 0xFFFFFFFF; }},
        {"Domain", 1052, 50, [&](ProfileRecord& r) { text(r.Domain, 50); }},
        {"LogonUser", 1102, 100, [&](ProfileRecord& r) { text(r.LogonUser, 100); }},
        {"LogonDomain", 1202, 100, [&](ProfileRecord& r) { text(r.LogonDomain, 100); }},
        {"LogonPassword", 1302, 100, [&](ProfileRecord& r) { text(r.LogonPassword, 100); }},
        {"PacIndex", 1408, 4, [](ProfileRecord& r) { r.PacIndex = -1; }},
        {"PacIndexUnset", 1412, 4, [](ProfileRecord& r) { r.PacIndexUnset = -1; }},
        {"MeshId", 1416, 36, [&](ProfileRecord& r) { text(r.MeshId, 36); }},
        {"ValidateServer", 1452, 1, [](ProfileRecord& r) { r.ValidateServer = 0xFF; }},
        {"ServerVerifyReserved1", 1456, 4, [](ProfileRecord& r) { r.ServerVerifyReserved1 = -1; }},
        {"CaUrl", 1460, 100, [&](ProfileRecord& r) { text(r.CaUrl, 100); }},
        {"ServerVerifyReserved2", 1560, 100, [](ProfileRecord& r) { std::memset(r.ServerVerifyReserved2, 0xEE, 100); }},
        {"ServerVerifyReserved3", 1660, 4, [](ProfileRecord& r) { r.ServerVerifyReserved3 = -1; }},
        {"ServerNames", 1664, 100, [&](ProfileRecord& r) { text(r.ServerNames, 100); }},
        {"ServerVerifyReserved4", 1764, 4, [](ProfileRecord& r) { r.ServerVerifyReserved4 = -1; }},
        {"CcxRadioMeasurement", 1768, 1, [](ProfileRecord& r) { r.CcxRadioMeasurement = 0xFF; }},
        {"OfferedCombos", 1772, 4, [](ProfileRecord& r) { r.OfferedCombos = -1; }},
    };
    // The last field starts at 1772 and is 4 bytes wide, which gives 1776. Stored values contain
    // the record as raw bytes, so a change of size or offset would make existing values
    // unreadable.
    EXPECT_EQ(sizeof(ProfileRecord), 1776u);
    for (const Case& c : cases) {
        // A fresh record for each case keeps the bytes of the previous field from showing up as
        // stray writes.
        ProfileRecord r = Zeroed();
        c.fill(r);
        for (size_t i = 0; i < sizeof r; ++i) {
            // The span is half open. For Channel, at 96 with width 2, bytes 96 and 97 must be
            // nonzero and the other 1774 must be zero.
            const bool inside = i >= c.offset && i < c.offset + c.width;
            ASSERT_EQ(Bytes(r)[i] != 0, inside) << c.name << " at byte " << i;
        }
    }
}

TEST(ProfileRecordLayout, IntegersAreLittleEndianAndTheVerifyBlockIsItsSpan)
{
    ProfileRecord r = Zeroed();
    // The two bytes differ, so their order shows: the low byte 0x02 lands at 96 and the high byte
    // 0x01 at 97.
    r.Channel = 0x0102;
    r.Flags = 0x0A0B0C0D;
    EXPECT_EQ(Bytes(r)[96], 0x02);
    EXPECT_EQ(Bytes(r)[97], 0x01);
    EXPECT_EQ(Bytes(r)[92], 0x0D);
    EXPECT_EQ(Bytes(r)[95], 0x0A);
    EXPECT_EQ(r.ServerVerifyBlock(), Bytes(r) + 1456);
    // The block has to end exactly where CcxRadioMeasurement begins, at 1768, so its size is 1768
    // - 1456 = 312 bytes.
    EXPECT_EQ(Bytes(r) + 1456 + kServerVerifyBlockSize, &r.CcxRadioMeasurement);
}

TEST(ProfileFlags, EachFieldHasItsBitsAndLeavesTheOthersAlone)
{
    // Member pointers let one loop run the same checks on each setter and getter pair, with the
    // mask naming the bits the pair owns.
    struct Case
    {
        const char* name;
        uint32_t mask;
        void (ProfileRecord::*set)(unsigned);
        unsigned (ProfileRecord::*get)() const;
    };
    // The masks don't overlap. Bit 0x100 and the top two bits belong to none of these fields, so
    // the setters must leave them alone too.
    const Case cases[] = {
        {"Privacy", 0x1, &ProfileRecord::SetPrivacy, &ProfileRecord::Privacy},
        {"AuthMode", 0x6, &ProfileRecord::SetAuthMode, &ProfileRecord::AuthMode},
        {"Infrastructure", 0x8, &ProfileRecord::SetInfrastructure, &ProfileRecord::Infrastructure},
        {"Use8021X", 0x10, &ProfileRecord::SetUse8021X, &ProfileRecord::Use8021X},
        {"Kind8021X", 0xE0, &ProfileRecord::SetKind8021X, &ProfileRecord::Kind8021X},
        {"Default", 0x200, &ProfileRecord::SetDefault, &ProfileRecord::Default},
        {"Cipher", 0xC00, &ProfileRecord::SetCipher, &ProfileRecord::Cipher},
        {"EapMethod", 0xF000, &ProfileRecord::SetEapMethod, &ProfileRecord::EapMethod},
        {"TtlsInner", 0xF0000, &ProfileRecord::SetTtlsInner, &ProfileRecord::TtlsInner},
        {"PeapInner", 0xF00000, &ProfileRecord::SetPeapInner, &ProfileRecord::PeapInner},
        {"FastInner", 0xF000000, &ProfileRecord::SetFastInner, &ProfileRecord::FastInner},
        {"PromptKind", 0x30000000, &ProfileRecord::SetPromptKind, &ProfileRecord::PromptKind},
    };
    for (const Case& c : cases) {
        ProfileRecord r = Zeroed();
        (r.*c.set)(0xFFFFFFFF);  // cut to the field's width
        // Starting from zero flags, an oversized argument must fill the field's own bits and spill
        // into no neighbour.
        EXPECT_EQ(r.Flags, c.mask) << c.name;
        // A number ANDed with its two's complement leaves its lowest set bit. For Cipher, 0xC00
        // gives 0x400, and 0xC00 / 0x400 = 3 is the largest value the getter can return, already
        // shifted down.
        const unsigned lowest = c.mask & (~c.mask + 1);
        EXPECT_EQ((r.*c.get)(), c.mask / lowest) << c.name;

        // The reverse start, with the bits outside the field set, catches a setter that clears too
        // much. Writing 1 and then 0 also shows that old field bits are replaced and not merely
        // ORed in.
        r.Flags = ~c.mask;
        (r.*c.set)(1);
        EXPECT_EQ((r.*c.get)(), 1u) << c.name;
        EXPECT_EQ(r.Flags & ~c.mask, ~c.mask) << c.name << " touched other bits";
        (r.*c.set)(0);
        EXPECT_EQ(r.Flags, ~c.mask) << c.name;
    }
    ProfileRecord r = Zeroed();
    r.SetDefault(1);
    EXPECT_EQ(r.Flags, kFlagDefault);
}

TEST(ProfileTexts, EveryTextFieldEndsWithAZeroAndNothingElseChanges)
{
    ProfileRecord r;
    // With the same nonzero byte everywhere, whatever TerminateProfileTexts writes stands out,
    // including a write into a number or a key.
    std::memset(&r, 'A', sizeof r);  // no terminator anywhere
    TerminateProfileTexts(r);
    // The number beside a field is the index of its last byte, one less than its size: the 50
    // bytes of ProfileName end at index 49.
    const std::pair<const char*, size_t> texts[] = {
        {r.ProfileName, 49}, {r.Ssid, 35}, {r.Passphrase, 255}, {r.Identity, 49}, {r.Password, 99},
        {r.UserCertificate, 255}, {r.UserCertText1, 49}, {r.UserCertText2, 49}, {r.UserName, 49},
        {r.Domain, 49}, {r.LogonUser, 99}, {r.LogonDomain, 99}, {r.LogonPassword, 99}, {r.MeshId, 35},
        {r.CaUrl, 99}, {r.ServerNames, 99},
    };
    size_t zeros = 0;
    for (const auto& [field, length] : texts) {
        // The bound is the full field size, so the scan stays inside the field even when no zero
        // was written. A result equal to length means that the zero sits in the last byte and
        // nothing before it was cut.
        EXPECT_EQ(strnlen(field, length + 1), length);
        zeros += field[length] == '\0';
    }
    // Counting changed bytes over the whole record and matching them with the zeros found at the
    // text ends proves that there were no other writes: 16 texts, 16 changed bytes.
    size_t changed = 0;
    for (size_t i = 0; i < sizeof r; ++i)
        changed += Bytes(r)[i] != 'A';
    EXPECT_EQ(changed, zeros) << "a byte outside the text ends changed";
    EXPECT_EQ(changed, std::size(texts));
}

// Numbers come back as stored, also outside their usual range; their users check them.
TEST(ProfileTexts, NumbersReadBackAsStored)
{
    struct Case
    {
        int32_t passphraseLength;
        uint16_t keyLength, keyId;
    };
    // The last three rows go past what the record can hold: a length of 300 or -4 for a 256-byte
    // passphrase, 17 or 0xFFFF for a 16-byte key, and key id 4 or 0xFFFE where the slots are 0 to
    // 3. Code that indexes or copies with these numbers must check them first, since decoding
    // doesn't.
    const Case cases[] = {
        {13, 13, 1},
        {5, 5, 3},
        {300, 16, kKeyIdNotChosen},
        {-4, 17, 4},
        {14, 0xFFFF, 0xFFFE},
    };
    for (const Case& c : cases) {
        ProfileRecord stored = Sample();  // passphrase of 13 characters
        stored.PassphraseLength = c.passphraseLength;
        stored.WepKeyLength[2] = c.keyLength;
        stored.DefaultKeyId = c.keyId;
        const std::vector<uint8_t> v = ClearValue(stored, true);
        ProfileRecord r = Zeroed();
        bool last = false;
        // A clear value needs no unsealer, so a null one is accepted here.
        ASSERT_EQ(DecodeProfileValue(v.data(), v.size(), nullptr, r, last), ProfileValueStatus::Ok);
        EXPECT_EQ(std::memcmp(&r, &stored, sizeof r), 0) << c.passphraseLength << " " << c.keyLength << " " << c.keyId;
    }
}

TEST(ProfileValue, HeaderLayout)
{
    const uint8_t body[3] = {7, 8, 9};
    const std::vector<uint8_t> v = EncodeProfileValue(kProfileVersionSealed, true, body, 3);
    // The header is four magic letters, the version byte and the last mark, followed by the body
    // unchanged.
    EXPECT_EQ(v, (std::vector<uint8_t>{'V', 'e', 'm', 'k', 5, 1, 7, 8, 9}));
    // A body of size 0 yields the bare header. The encoder doesn't refuse it; the decoder does, as
    // the header-only cases below show.
    EXPECT_EQ(EncodeProfileValue(4, false, body, 0), (std::vector<uint8_t>{'V', 'e', 'm', 'k', 4, 0}));
}

TEST(ProfileValue, VersionFourInTheClearReadsBackWithTextsTerminated)
{
    ProfileRecord stored = Sample();
    // Fills all 36 bytes. Decoding must give up the last one for the terminator, which is why 35
    // letters are expected back.
    std::memset(stored.Ssid, 'S', sizeof stored.Ssid);  // unterminated, as a damaged value may be
    for (bool lastMark : {false, true}) {
        const std::vector<uint8_t> v = ClearValue(stored, lastMark);
        ASSERT_EQ(v.size(), kClearProfileValueSize);
        ProfileRecord r = Zeroed();
        // Starts as the opposite of the expected mark, so the check fails if the decoder doesn't
        // write it.
        bool last = !lastMark;
        ASSERT_EQ(DecodeProfileValue(v.data(), v.size(), FailingUnseal, r, last), ProfileValueStatus::Ok);
        EXPECT_EQ(last, lastMark);
        EXPECT_STREQ(r.ProfileName, "Home");
        EXPECT_EQ(std::string(r.Ssid), std::string(35, 'S'));
        EXPECT_STREQ(r.Passphrase, "correct horse");
        EXPECT_EQ(r.AuthMode(), kAuthWpa2);
        EXPECT_EQ(std::memcmp(r.WepKey, stored.WepKey, sizeof r.WepKey), 0);
    }
}

TEST(ProfileValue, SealedValueGoesThroughTheUnsealer)
{
    const ProfileRecord stored = Sample();
    const std::vector<uint8_t> sealed = FakeSeal(stored);
    const std::vector<uint8_t> v = EncodeProfileValue(kProfileVersionSealed, true, sealed.data(), sealed.size());
    ProfileRecord r = Zeroed();
    bool last = false;
    ASSERT_EQ(DecodeProfileValue(v.data(), v.size(), FakeUnseal, r, last), ProfileValueStatus::Ok);
    EXPECT_TRUE(last);
    // The whole record must match, so the unsealed bytes have to arrive complete and in place,
    // number fields and keys included.
    EXPECT_EQ(std::memcmp(&r, &stored, sizeof r), 0);
}

TEST(ProfileValue, DamagedValuesAreRefusedAndTheRecordIsUntouched)
{
    const ProfileRecord stored = Sample();
    const std::vector<uint8_t> clear = ClearValue(stored, true);
    const std::vector<uint8_t> sealedBody = FakeSeal(stored);
    const std::vector<uint8_t> sealed =
        EncodeProfileValue(kProfileVersionSealed, true, sealedBody.data(), sealedBody.size());
    // Both helpers take the vector by value and return the altered copy, so clear and sealed stay
    // intact for the cases that follow. Growing a value pads it with zeros.
    auto changed = [](std::vector<uint8_t> v, size_t at, uint8_t to) { v[at] = to; return v; };
    auto resized = [](std::vector<uint8_t> v, size_t size) { v.resize(size, 0); return v; };

    struct Case
    {
        const char* name;
        std::vector<uint8_t> value;
        ProfileUnsealer unseal;
        ProfileValueStatus want;
        // The mark expected in last. A value with a good header but a bad body still reports its
        // mark, so a caller can see the end of the list even at a damaged entry.
        bool headerMarksLast;
    };
    // The order of the checks shows in the results: header first, then length, then unsealing. The
    // oversized sealed value gives BadLength although FakeUnseal would accept it, so the size
    // limit applies before the unsealer runs. A sealed body one byte off passes the length check,
    // and fails because its 1775 or 1777 plain bytes aren't a record.
    const std::vector<Case> cases = {
        {"empty", {}, FakeUnseal, ProfileValueStatus::BadHeader, false},
        {"header cut", resized(clear, 5), FakeUnseal, ProfileValueStatus::BadHeader, false},
        {"wrong magic", changed(clear, 0, 'v'), FakeUnseal, ProfileValueStatus::BadHeader, false},
        {"version 3", changed(clear, 4, 3), FakeUnseal, ProfileValueStatus::BadHeader, false},
        {"version 6", changed(sealed, 4, 6), FakeUnseal, ProfileValueStatus::BadHeader, false},
        {"v4 one byte short", resized(clear, 1781), FakeUnseal, ProfileValueStatus::BadLength, true},
        {"v4 one byte long", resized(clear, 1783), FakeUnseal, ProfileValueStatus::BadLength, true},
        {"v4 header only", resized(clear, 6), FakeUnseal, ProfileValueStatus::BadLength, true},
        {"sealed header only", resized(sealed, 6), FakeUnseal, ProfileValueStatus::BadLength, true},
        {"sealed oversized", resized(sealed, kProfileValueMaxSize + 1), FakeUnseal, ProfileValueStatus::BadLength, true},
        {"does not unseal", sealed, FailingUnseal, ProfileValueStatus::UnsealFailed, true},
        {"no unsealer", sealed, nullptr, ProfileValueStatus::UnsealFailed, true},
        {"unseals short", resized(sealed, sealed.size() - 1), FakeUnseal, ProfileValueStatus::UnsealFailed, true},
        {"unseals long", resized(sealed, sealed.size() + 1), FakeUnseal, ProfileValueStatus::UnsealFailed, true},
    };
    for (const Case& c : cases) {
        ProfileRecord r;
        // A known pattern in the output record makes even a partial write visible. On failure a
        // caller keeps what it had in the record.
        std::memset(&r, 0xCC, sizeof r);
        bool last = false;
        EXPECT_EQ(DecodeProfileValue(c.value.data(), c.value.size(), c.unseal, r, last), c.want) << c.name;
        for (size_t i = 0; i < sizeof r; ++i)
            ASSERT_EQ(Bytes(r)[i], 0xCC) << c.name << " touched byte " << i;
        EXPECT_EQ(last, c.headerMarksLast) << c.name;
    }
    ProfileRecord r;
    bool last = false;
    // A null pointer is refused as a bad header even when the size given is that of a proper clear
    // value.
    EXPECT_EQ(DecodeProfileValue(nullptr, 1782, FakeUnseal, r, last), ProfileValueStatus::BadHeader);
}

TEST(ProfileValue, OnlyTheMarkOneMeansLast)
{
    const ProfileRecord stored = Sample();
    std::vector<uint8_t> v = ClearValue(stored, false);
    // Byte 5 is the last mark. A value other than 1 doesn't make the decoder refuse the record; it
    // just doesn't end the list.
    v[5] = 2;
    ProfileRecord r;
    bool last = true;
    ASSERT_EQ(DecodeProfileValue(v.data(), v.size(), nullptr, r, last), ProfileValueStatus::Ok);
    EXPECT_FALSE(last);
}

namespace {
// Builds records that are alike except for their names. They carry the flags of Sample, which lets
// the default tests check that other flag bits survive.
std::vector<ProfileRecord> Named(std::initializer_list<const char*> names)
{
    std::vector<ProfileRecord> list;
    for (const char* n : names) {
        ProfileRecord r = Sample();
        std::strcpy(r.ProfileName, n);
        list.push_back(r);
    }
    return list;
}
}  // namespace

TEST(ProfileList, FindIsExactAndTakesTheFirstMatch)
{
    // "home" differs from "Home" in case alone, and the second "Home" at index 3 must stay hidden
    // behind the one at index 0.
    auto list = Named({"Home", "home", "Office", "Home"});
    EXPECT_EQ(FindProfile(list.data(), 4, "Home"), 0);
    EXPECT_EQ(FindProfile(list.data(), 4, "home"), 1);
    EXPECT_EQ(FindProfile(list.data(), 4, "Office"), 2);
    EXPECT_EQ(FindProfile(list.data(), 4, "Offic"), -1);
    // "Office" does exist at index 2, but a count of 2 ends the search at index 1. Slots past the
    // count aren't part of the list.
    EXPECT_EQ(FindProfile(list.data(), 2, "Office"), -1) << "looked beyond the count";
    EXPECT_EQ(FindProfile(list.data(), 0, "Home"), -1);
}

TEST(ProfileList, SetDefaultMarksOneAndClearsTheRest)
{
    auto list = Named({"A", "B", "C"});
    // Two records are marked at once, so the call has to clear marks both before and after the one
    // it sets.
    list[0].SetDefault(1);
    list[2].SetDefault(1);
    SetDefaultProfile(3, list.data(), "B");
    EXPECT_EQ(FindDefaultProfile(list.data(), 3), 1);
    // Default() returns 0 or 1, so the sum counts the marked records.
    EXPECT_EQ(list[0].Default() + list[1].Default() + list[2].Default(), 1u);
    EXPECT_EQ(list[1].AuthMode(), kAuthWpa2) << "other flag bits must stay";

    // A name without a match still clears the old mark, so the list ends up with no default at
    // all.
    SetDefaultProfile(3, list.data(), "nobody");
    EXPECT_EQ(FindDefaultProfile(list.data(), 3), -1);
}

TEST(ProfileList, RemoveMovesTheRestForwardAndZeroesTheFreedSlot)
{
    auto list = Named({"A", "B", "C", "D"});
    // The result is the new count. The array keeps its size, and the caller has to go on with the
    // returned number.
    EXPECT_EQ(RemoveProfile("B", list.data(), 4), 3);
    EXPECT_STREQ(list[0].ProfileName, "A");
    EXPECT_STREQ(list[1].ProfileName, "C");
    EXPECT_STREQ(list[2].ProfileName, "D");
    // The moved records leave a stale copy of D in slot 3. The whole slot must be zeroed, not just
    // its name, because a record holds passphrases and keys.
    for (size_t i = 0; i < sizeof list[3]; ++i)
        ASSERT_EQ(Bytes(list[3])[i], 0) << "freed slot keeps byte " << i;

    // D is now at index 2 of 3, so nothing moves and its own slot is the one cleared.
    EXPECT_EQ(RemoveProfile("D", list.data(), 3), 2) << "the last record";
    EXPECT_STREQ(list[1].ProfileName, "C");
    EXPECT_EQ(list[2].ProfileName[0], '\0');
    // A name that isn't found leaves the list alone and returns the count it was given.
    EXPECT_EQ(RemoveProfile("X", list.data(), 2), 2);
    EXPECT_STREQ(list[1].ProfileName, "C");
    EXPECT_EQ(RemoveProfile("A", list.data(), 1), 0);
}

TEST(ProfileList, RemovingTheDefaultLeavesNone)
{
    // The mark is a flag inside the record, so it goes away with B, and no other record is
    // promoted in its place.
    auto list = Named({"A", "B", "C"});
    SetDefaultProfile(3, list.data(), "B");
    const int count = RemoveProfile("B", list.data(), 3);
    EXPECT_EQ(FindDefaultProfile(list.data(), count), -1);
}

TEST(ProfileEapName, ByMethodOnlyWith8021X)
{
    // Indexed by the loop counter, not strictly by method: the last entry stands for method 15.
    // Methods 7 and 15 both show the general name for values without one of their own.
    const char* const names[] = {"EAP-MD5", "EAP-GTC", "EAP-TLS", "EAP-LEAP", "EAP-TTLS", "EAP-PEAP",
                                 "EAP-FAST", "802.1x", "802.1x"};
    for (unsigned method = 0; method < 9; ++method) {
        ProfileRecord r = Zeroed();
        // The ninth pass tests 15, the largest value the four-bit field can hold.
        r.SetEapMethod(method == 8 ? 15 : method);
        // The method is already set here, yet the name stays empty until Use8021X is set as well.
        EXPECT_STREQ(GetProfileEapName(&r), "") << method;
        r.SetUse8021X(1);
        EXPECT_STREQ(GetProfileEapName(&r), names[method]) << method;
    }
    EXPECT_STREQ(GetProfileEapName(nullptr), "");
}

TEST(DefaultSsid, StaysWithin32Characters)
{
    struct Case
    {
        const char* prefix;
        std::string name;
        const char* suffix;
        std::string want;
    };
    const std::string forty(40, 'H');
    // The name alone is shortened; prefix and suffix stay whole. With "_AP" 32 - 3 = 29 characters
    // are left for it, with "_MSTA" 27, and with the eight-character prefix and "_SP" 32 - 8 - 3 =
    // 21. In the last row 28 letters leave room for half of a two-byte character, so the result
    // ends up at 31.
    const Case cases[] = {
        {"", "PC1", "_AP", "PC1_AP"},
        {"", forty, "_AP", std::string(29, 'H') + "_AP"},
        {"", forty, "_MSTA", std::string(27, 'H') + "_MSTA"},
        {"Lumetra_", "00:0C:43:30:52:70", "_SP", "Lumetra_00:0C:43:30:52:70_SP"},
        {"Lumetra_", forty, "_SP", "Lumetra_" + std::string(21, 'H') + "_SP"},
        {"", std::string(29, 'a'), "_AP", std::string(29, 'a') + "_AP"},
        {"", "", "_MP", "_MP"},
        // A double-byte character is kept whole when it fits and dropped when it would not.
        {"", std::string(27, 'a') + "\xB0\xA1" + "b", "_AP", std::string(27, 'a') + "\xB0\xA1" + "_AP"},
        {"", std::string(28, 'a') + "\xB0\xA1", "_AP", std::string(28, 'a') + "_AP"},
    };
    for (const Case& c : cases) {
        // The field is 36 bytes, and the 37th is a guard. The nonzero fill makes an overrun
        // visible there and shows whether the bytes after the text were really written.
        char out[37];
        std::memset(out, 0x7F, sizeof out);
        ComposeDefaultSsid(out, c.prefix, c.name.c_str(), c.suffix);
        EXPECT_EQ(std::string(out), c.want) << c.name;
        EXPECT_LE(std::strlen(out), 32u);
        EXPECT_EQ(out[36], 0x7F) << "wrote past the field";
        // Checks the tail from the terminator to the end of the field, so no old bytes remain
        // behind the text.
        for (size_t i = std::strlen(out); i < 36; ++i)
            ASSERT_EQ(out[i], 0) << "field not zero-filled at " << i;
    }
}

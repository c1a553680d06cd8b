// Tests for the SHA-1, HMAC-SHA1 and passphrase-to-PSK routines against published vectors
// and a plain PBKDF2 written from the definition.
#include "pages/WpaPsk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes two hex digits at a time, high digit first, so "0102" becomes the bytes 1 and 2. The
// bound i + 1 < size makes an empty string give no bytes and leaves out an unpaired last digit.
Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Writes the high four bits before the low four, in lowercase: 0xa9 becomes "a9". Expected digests
// must therefore be spelled in lowercase too, since the tests compare the strings exactly.
std::string ToHex(const uint8_t* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i)
    {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Copies by the string's own length, so a zero byte inside it would be kept and no terminator is
// added.
Bytes FromText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Runs Reset, Input and Result in the order a context requires. The checks are EXPECT rather than
// ASSERT because an ASSERT returns without a value, which a function returning a string cannot do.
std::string Sha1Hex(const Bytes& message)
{
    Sha1Context context;
    EXPECT_EQ(Sha1Reset(&context), kSha1Success);
    // An empty vector may hand out a null data pointer, so the empty message is hashed by calling
    // Result straight after Reset.
    if (!message.empty())
    {
        EXPECT_EQ(Sha1Input(&context, message.data(), message.size()), kSha1Success);
    }
    uint8_t digest[kSha1DigestSize];
    EXPECT_EQ(Sha1Result(&context, digest), kSha1Success);
    return ToHex(digest, sizeof digest);
}

// Passes pointer and length through unguarded, so an empty key or text may reach HmacSha1 as a
// null pointer with length 0.
std::string HmacHex(const Bytes& key, const Bytes& text)
{
    uint8_t digest[kSha1DigestSize];
    HmacSha1(key.data(), key.size(), text.data(), text.size(), digest);
    return ToHex(digest, sizeof digest);
}

// Derives the full output but returns only its first bytes as hex, which lets one helper check a
// 16-byte vector, a 32-byte key or the whole buffer. The bytes argument must not exceed
// kWpaPskOutputSize. Lengths come from size(), so zero bytes inside a passphrase or SSID count.
std::string DeriveHex(const std::string& passphrase, const std::string& ssid, size_t bytes,
                      Sha1Engine engine = Sha1Engine::Auto)
{
    uint8_t out[kWpaPskOutputSize];
    EXPECT_EQ(DeriveWpaPskWith(engine, out, passphrase.data(), passphrase.size(),
                               reinterpret_cast<const uint8_t*>(ssid.data()), ssid.size()),
              1);
    return ToHex(out, bytes);
}

// PBKDF2-HMAC-SHA1 block straight from the definition, on top of HmacSha1.
Bytes ReferenceBlock(const std::string& passphrase, const Bytes& ssid, uint32_t index)
{
    const auto* key = reinterpret_cast<const uint8_t*>(passphrase.data());
    Bytes salt = ssid;
    // Appends the block index to the salt as four bytes, most significant first, as PBKDF2 defines
    // it: index 1 adds 00 00 00 01.
    for (int shift = 24; shift >= 0; shift -= 8)
        salt.push_back(uint8_t(index >> shift));
    uint8_t u[kSha1DigestSize];
    HmacSha1(key, passphrase.size(), salt.data(), salt.size(), u);
    Bytes result(u, u + kSha1DigestSize);
    // Starts at 1 because the first HMAC, over salt and index, is already in u and result.
    // Together that makes 4096 HMACs, each later one taking the previous output as its text and
    // being XORed into result.
    for (int i = 1; i < 4096; ++i)
    {
        // A separate buffer keeps the digest being written apart from u, which is the text of the
        // same call.
        uint8_t next[kSha1DigestSize];
        HmacSha1(key, passphrase.size(), u, kSha1DigestSize, next);
        std::memcpy(u, next, kSha1DigestSize);
        for (size_t j = 0; j < kSha1DigestSize; ++j)
            result[j] ^= u[j];
    }
    return result;
}

// Lists the engines this machine can run. Without hardware support the tests that loop over this
// list still pass, but they have then exercised the portable code alone.
std::vector<Sha1Engine> EnginesToTest()
{
    std::vector<Sha1Engine> engines{Sha1Engine::Portable};
    if (Sha1HardwareAvailable())
        engines.push_back(Sha1Engine::Hardware);
    return engines;
}

// ---- SHA-1 -----------------------------------------------------------------------

TEST(Sha1, PublishedDigests)
{
    // The three messages take different paths: "abc" fits one block with its padding, the 56-byte
    // text spills its padding into a second block, and a million bytes are exactly 15625 blocks,
    // so the padding forms a block of its own.
    EXPECT_EQ(Sha1Hex(FromText("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex(FromText("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Sha1Hex(Bytes(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// Lengths around the point where the padding needs a second block.
TEST(Sha1, PaddingBoundaries)
{
    // Padding needs one marker byte and eight length bytes. With 55 bytes that gives 55 + 9 = 64,
    // exactly one block, while 56 needs a second. The same edge returns at 119 + 9 = 128 against
    // 120, and 63, 64 and 65 surround a full data block.
    const struct
    {
        size_t length;
        const char* digest;
    } cases[] = {
        {0, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},   {55, "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {56, "c2db330f6083854c99d4b5bfb6e8f29f201be699"},  {63, "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {64, "0098ba824b5c16427bd7a1122a5a442a25ec644d"},  {65, "11655326c708d70319be2610e8a57d9a5b959d3b"},
        {119, "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"}, {120, "f34c1488385346a55709ba056ddd08280dd4c6d6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sha1Hex(Bytes(c.length, 'a')), c.digest) << "length " << c.length;
}

// Checks that splitting a message over several Input calls does not change the digest, which
// depends on the context carrying a partly filled block from one call to the next.
TEST(Sha1, InputInPiecesMatchesOneCall)
{
    Bytes message(300);
    // Multiplying by an odd number makes the byte values repeat only after 256 positions, so bytes
    // within a block all differ and a lost or misplaced one changes the message.
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = uint8_t(i * 7 + 1);
    const std::string whole = Sha1Hex(message);
    // Pieces of 64 end on block edges, 1 and 63 fill a block gradually, and 3, 65 and 100 cross an
    // edge within a call. The last piece can be shorter: 300 bytes in pieces of 65 leave 40.
    for (size_t piece : {1u, 3u, 63u, 64u, 65u, 100u})
    {
        Sha1Context context;
        Sha1Reset(&context);
        for (size_t at = 0; at < message.size(); at += piece)
        {
            const size_t n = std::min(piece, message.size() - at);
            ASSERT_EQ(Sha1Input(&context, message.data() + at, n), kSha1Success);
        }
        uint8_t digest[kSha1DigestSize];
        ASSERT_EQ(Sha1Result(&context, digest), kSha1Success);
        EXPECT_EQ(ToHex(digest, sizeof digest), whole) << "piece " << piece;
    }
}

// Result pads the message and finishes the hash the first time only. A second call has to return
// the stored hash, because padding again would process another block and change the digest.
TEST(Sha1, ResultTwiceGivesSameDigest)
{
    Sha1Context context;
    Sha1Reset(&context);
    Sha1Input(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    uint8_t first[kSha1DigestSize];
    uint8_t second[kSha1DigestSize];
    ASSERT_EQ(Sha1Result(&context, first), kSha1Success);
    ASSERT_EQ(Sha1Result(&context, second), kSha1Success);
    EXPECT_EQ(ToHex(second, sizeof second), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(std::memcmp(first, second, sizeof first), 0);
    // These fields pin the finished state: the flag is set and the bit count, 24 for three bytes,
    // has been cleared.
    EXPECT_EQ(context.Computed, 1u);
    EXPECT_EQ(context.LengthLow, 0u);
    EXPECT_EQ(context.LengthHigh, 0u);
}

// Once Result has run, more input is refused, and that error stays in the context: later Input and
// Result calls return it as well until Reset clears it.
TEST(Sha1, InputAfterResultIsStateErrorUntilReset)
{
    Sha1Context context;
    Sha1Reset(&context);
    const uint8_t data[] = {'a', 'b', 'c'};
    uint8_t digest[kSha1DigestSize];
    ASSERT_EQ(Sha1Result(&context, digest), kSha1Success);

    EXPECT_EQ(Sha1Input(&context, data, sizeof data), kSha1StateError);
    EXPECT_EQ(context.Corrupted, uint32_t(kSha1StateError));
    // The fill pattern shows that a failing Result leaves the caller's buffer as it was, so
    // callers must check the return code before using the digest.
    uint8_t untouched[kSha1DigestSize];
    std::memset(untouched, 0xA5, sizeof untouched);
    EXPECT_EQ(Sha1Result(&context, untouched), kSha1StateError);
    for (uint8_t byte : untouched)
        EXPECT_EQ(byte, 0xA5);
    EXPECT_EQ(Sha1Input(&context, data, sizeof data), kSha1StateError);

    // Reset alone makes the spoiled context usable again, and the correct digest of "abc" proves
    // that nothing of the earlier state remains.
    ASSERT_EQ(Sha1Reset(&context), kSha1Success);
    ASSERT_EQ(Sha1Input(&context, data, sizeof data), kSha1Success);
    ASSERT_EQ(Sha1Result(&context, digest), kSha1Success);
    EXPECT_EQ(ToHex(digest, sizeof digest), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Sha1, NullPointersReturnOne)
{
    Sha1Context context;
    Sha1Reset(&context);
    const uint8_t data[1] = {0};
    uint8_t digest[kSha1DigestSize];
    EXPECT_EQ(Sha1Reset(nullptr), kSha1Null);
    EXPECT_EQ(Sha1Input(nullptr, data, 1), kSha1Null);
    EXPECT_EQ(Sha1Input(&context, nullptr, 1), kSha1Null);
    EXPECT_EQ(Sha1Result(nullptr, digest), kSha1Null);
    EXPECT_EQ(Sha1Result(&context, nullptr), kSha1Null);
    EXPECT_EQ(context.Corrupted, 0u);  // a null argument does not spoil the context
}

// Empty inputs before and after the real data must neither alter the digest nor put the context
// into an error state.
TEST(Sha1, ZeroLengthInputAddsNothing)
{
    Sha1Context context;
    Sha1Reset(&context);
    const uint8_t data[] = {'a', 'b', 'c'};
    ASSERT_EQ(Sha1Input(&context, data, 0), kSha1Success);
    ASSERT_EQ(Sha1Input(&context, data, 3), kSha1Success);
    ASSERT_EQ(Sha1Input(&context, data, 0), kSha1Success);
    uint8_t digest[kSha1DigestSize];
    ASSERT_EQ(Sha1Result(&context, digest), kSha1Success);
    EXPECT_EQ(ToHex(digest, sizeof digest), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// The length is counted in bits across two 32-bit words. The test sets the counters directly,
// since reaching the limit with real input would take 2^61 bytes.
TEST(Sha1, MessageLongerThanTwoToThe64BitsCorruptsContext)
{
    Sha1Context context;
    Sha1Reset(&context);
    context.LengthHigh = 0xFFFFFFFFu;
    context.LengthLow = 0xFFFFFFF0u;  // room for exactly one more byte
    const uint8_t data[2] = {1, 2};
    ASSERT_EQ(Sha1Input(&context, data, 1), kSha1Success);
    EXPECT_EQ(context.LengthLow, 0xFFFFFFF8u);
    // The first byte raised the low word from 0xFFFFFFF0 to 0xFFFFFFF8. Another 8 bits wrap it to
    // 0 and carry into the high word, which is already full. Overflow is reported with the same
    // code as a null argument, but unlike a null argument it is recorded in Corrupted and makes
    // later calls fail.
    EXPECT_EQ(Sha1Input(&context, data, 1), kSha1Null);
    EXPECT_EQ(context.Corrupted, uint32_t(kSha1Null));
    EXPECT_EQ(Sha1Input(&context, data, 1), kSha1Null);
    uint8_t digest[kSha1DigestSize];
    EXPECT_EQ(Sha1Result(&context, digest), kSha1Null);
}

// ---- HMAC-SHA1 -------------------------------------------------------------------

TEST(HmacSha1, Rfc2202Cases)
{
    // The 80-byte keys exceed the 64-byte block and so are hashed before use, while the shorter
    // keys are padded with zeros. The last text is itself longer than one block.
    const struct
    {
        Bytes key;
        Bytes text;
        const char* digest;
    } cases[] = {
        {Bytes(20, 0x0b), FromText("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {FromText("Jefe"), FromText("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {Bytes(20, 0xaa), Bytes(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), Bytes(50, 0xcd),
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {Bytes(20, 0x0c), FromText("Test With Truncation"), "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {Bytes(80, 0xaa), FromText("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {Bytes(80, 0xaa), FromText("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    int number = 1;
    for (const auto& c : cases)
        EXPECT_EQ(HmacHex(c.key, c.text), c.digest) << "case " << number++;
}

// Uses 65 bytes, the shortest key that must be replaced by its SHA-1 digest, and expects the same
// HMAC as when the digest is passed as the key. The 64-byte prefix covers the other side of the
// limit.
TEST(HmacSha1, KeyOverOneBlockEqualsItsDigestAsKey)
{
    Bytes key(65);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = uint8_t(0x30 + i);
    Sha1Context context;
    Sha1Reset(&context);
    Sha1Input(&context, key.data(), key.size());
    uint8_t keyDigest[kSha1DigestSize];
    Sha1Result(&context, keyDigest);

    const Bytes text = FromText("message");
    EXPECT_EQ(HmacHex(key, text), HmacHex(Bytes(keyDigest, keyDigest + kSha1DigestSize), text));
    // 64 bytes is still used as it is
    const Bytes key64(key.begin(), key.begin() + 64);
    EXPECT_NE(HmacHex(key64, text), HmacHex(key, text));
}

// A null text with length 0 must equal an empty text. The literal digest is needed as well, since
// two equally wrong results would still match each other.
TEST(HmacSha1, EmptyTextNeedsNoPointer)
{
    uint8_t withNull[kSha1DigestSize];
    HmacSha1(reinterpret_cast<const uint8_t*>("key"), 3, nullptr, 0, withNull);
    EXPECT_EQ(HmacHex(FromText("key"), Bytes()), ToHex(withNull, sizeof withNull));
    EXPECT_EQ(ToHex(withNull, sizeof withNull), "f42bb0eeb018ebbd4597ae7213711ec60760843f");
}

// ---- PBKDF2 and the passphrase-to-PSK mapping ------------------------------------

// RFC 6070 vectors with 4096 iterations whose salt fits an SSID.
TEST(DeriveWpaPsk, Rfc6070Vectors)
{
    for (Sha1Engine engine : EnginesToTest())
    {
        EXPECT_EQ(DeriveHex("password", "salt", 20, engine), "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633");
        // The explicit lengths 9 and 5 keep the zero bytes inside the strings; without them
        // construction would stop at "pass" and "sa". This vector defines 16 bytes, so only that
        // much of the output is compared.
        EXPECT_EQ(DeriveHex(std::string("pass\0word", 9), std::string("sa\0lt", 5), 16, engine),
                  "56fa6aa75548099dcc37d7f03425e0c3");
    }
    uint8_t block[kSha1DigestSize];
    ASSERT_TRUE(Pbkdf2Block(1, "password", 8, reinterpret_cast<const uint8_t*>("salt"), 4, block));
    EXPECT_EQ(ToHex(block, sizeof block), "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633");
}

// A 32-byte key takes all 20 bytes of block 1 and the first 12 of block 2, so these vectors cover
// both blocks. The last case uses the longest accepted passphrase and SSID, 63 and 32 bytes.
TEST(DeriveWpaPsk, Ieee80211iVectors)
{
    const struct
    {
        std::string passphrase;
        std::string ssid;
        const char* psk;
    } cases[] = {
        {"password", "IEEE", "f4283b8e6940bc1d97d04814799eeff98ed1b904ac01079fbff2591de6862e91"},
        {"ThisIsAPassword", "ThisIsASSID", "0dc6e368c20ad8b091d39484626366da2481302443ee8419b473201c1b64a0b6"},
        {std::string(63, 'a'), std::string(32, 'Z'), "2d43d0dabfdd635377172efa1fc4b4b87dbfc4219193909ded9a7cfb89a3097b"},
    };
    for (Sha1Engine engine : EnginesToTest())
        for (const auto& c : cases)
            EXPECT_EQ(DeriveHex(c.passphrase, c.ssid, kWpaPskKeySize, engine), c.psk)
                << c.passphrase << " / " << c.ssid;
}

// Zero lengths are valid input, not errors. Comparing the whole output also covers the last 8
// bytes, which the 32-byte key vectors do not reach.
TEST(DeriveWpaPsk, EmptyPassphraseAndEmptySsid)
{
    const struct
    {
        std::string passphrase;
        std::string ssid;
        const char* output;
    } cases[] = {
        {"", "", "5c622913020b8e2ddd9a58552396ccebd10eb57121a346f127d13c9006434cc0655672e14c818025"},
        {"password", "", "546859379bd7134b44398f2f1375f8aedb8a7f07199d0fed884c6b3b42f59fed8904f439531764fa"},
        {"", "IEEE", "17eecc38ea2a55a6ca1f40b11a915bf8262b9014219b88565b652c7c629d6bd0f74e1f4decd5d276"},
    };
    for (Sha1Engine engine : EnginesToTest())
        for (const auto& c : cases)
            EXPECT_EQ(DeriveHex(c.passphrase, c.ssid, kWpaPskOutputSize, engine), c.output)
                << "'" << c.passphrase << "' / '" << c.ssid << "'";

    uint8_t out[kWpaPskOutputSize];
    // With length 0 both pointers may be null, and the result must equal that of two empty
    // strings.
    EXPECT_EQ(DeriveWpaPsk(out, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(ToHex(out, sizeof out), cases[0].output);
}

// The limits are 63 passphrase bytes and 32 SSID bytes, both inclusive. One byte more in either
// makes the call return 0.
TEST(DeriveWpaPsk, LengthLimits)
{
    const std::string ssid32(32, 'S');
    const std::string ssid33(33, 'S');
    const std::string pass63(63, 'p');
    const std::string pass64(64, 'p');
    // The cases hold references, so the four strings above must outlive the array.
    const struct
    {
        const std::string& passphrase;
        const std::string& ssid;
        int result;
    } cases[] = {
        {pass63, ssid32, 1},
        {pass64, ssid32, 0},
        {pass63, ssid33, 0},
        {pass64, ssid33, 0},
    };
    for (const auto& c : cases)
    {
        uint8_t out[kWpaPskOutputSize];
        std::memset(out, 0xA5, sizeof out);
        const int result = DeriveWpaPsk(out, c.passphrase.data(), c.passphrase.size(),
                                        reinterpret_cast<const uint8_t*>(c.ssid.data()), c.ssid.size());
        EXPECT_EQ(result, c.result) << c.passphrase.size() << " / " << c.ssid.size();
        const Bytes filled(kWpaPskOutputSize, 0xA5);
        // Ties the buffer to the return value in both directions: it still holds the fill pattern
        // on refusal and must have changed on success.
        EXPECT_EQ(Bytes(out, out + sizeof out) == filled, c.result == 0)
            << c.passphrase.size() << " / " << c.ssid.size();
    }
    uint8_t out[kWpaPskOutputSize];
    // A null output is refused, and so is a null passphrase once its length is not 0.
    EXPECT_EQ(DeriveWpaPsk(nullptr, "password", 8, nullptr, 0), 0);
    EXPECT_EQ(DeriveWpaPsk(out, nullptr, 8, nullptr, 0), 0);
}

// Pbkdf2Block with index 1 must give the first 20 bytes of the full derivation and index 2 the
// next 20. This keeps the single-block path and the combined one in agreement.
TEST(DeriveWpaPsk, BlocksOneAndTwoAreTheHalves)
{
    const std::string passphrase = "ThisIsAPassword";
    const auto* ssid = reinterpret_cast<const uint8_t*>("ThisIsASSID");
    uint8_t whole[kWpaPskOutputSize];
    ASSERT_EQ(DeriveWpaPsk(whole, passphrase.data(), passphrase.size(), ssid, 11), 1);
    uint8_t halves[kWpaPskOutputSize];
    ASSERT_TRUE(Pbkdf2Block(1, passphrase.data(), passphrase.size(), ssid, 11, halves));
    ASSERT_TRUE(Pbkdf2Block(2, passphrase.data(), passphrase.size(), ssid, 11, halves + kSha1DigestSize));
    EXPECT_EQ(ToHex(halves, sizeof halves), ToHex(whole, sizeof whole));

    uint8_t block[kSha1DigestSize];
    std::memset(block, 0xA5, sizeof block);
    // The temporary string lives until the end of this whole expression, so its data stays valid
    // during the call. An SSID of 33 bytes is refused here too, and the first byte of the block
    // shows it was not written.
    EXPECT_FALSE(Pbkdf2Block(1, "password", 8, reinterpret_cast<const uint8_t*>(std::string(33, 'S').data()), 33,
                             block));
    EXPECT_EQ(block[0], 0xA5);
}

// Random passphrases and SSIDs of every length against PBKDF2 written from its definition.
TEST(DeriveWpaPsk, MatchesPlainPbkdf2OnRandomInputs)
{
    // A fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 random(2024);
    for (int round = 0; round < 6; ++round)
    {
        // The remainders give lengths 0 to 63 here and 0 to 32 for the SSID, exactly the accepted
        // ranges. The contents are arbitrary bytes, including zero and values above 127.
        std::string passphrase(random() % 64, '\0');
        for (char& ch : passphrase)
            ch = char(random());
        Bytes ssid(random() % 33);
        for (uint8_t& byte : ssid)
            byte = uint8_t(random());

        // Block 1 comes first and block 2 is appended, matching the order in the derived output.
        Bytes expected = ReferenceBlock(passphrase, ssid, 1);
        const Bytes second = ReferenceBlock(passphrase, ssid, 2);
        expected.insert(expected.end(), second.begin(), second.end());
        for (Sha1Engine engine : EnginesToTest())
        {
            uint8_t out[kWpaPskOutputSize];
            ASSERT_EQ(DeriveWpaPskWith(engine, out, passphrase.data(), passphrase.size(), ssid.data(), ssid.size()),
                      1);
            EXPECT_EQ(ToHex(out, sizeof out), ToHex(expected.data(), expected.size()))
                << "lengths " << passphrase.size() << " / " << ssid.size();
        }
        uint8_t block[kSha1DigestSize];
        ASSERT_TRUE(Pbkdf2Block(2, passphrase.data(), passphrase.size(), ssid.data(), ssid.size(), block));
        EXPECT_EQ(ToHex(block, sizeof block), ToHex(second.data(), second.size()));
    }
}

// ---- no key material left in released stack memory ----
constexpr size_t kStackScan = 16384;
uint8_t g_stackCopy[kStackScan];  // not on the stack itself

// Reverses the byte order of a word, 0x11223344 to 0x44332211, so that a secret can be searched
// for in both orders.
uint32_t Swapped(uint32_t w)
{
    return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}

#if defined(__GNUC__)
// The stack helpers need frames of their own. If they were inlined, the scanned area would no
// longer line up with the frames that the tested call has just released.
#define NOINLINE __attribute__((noinline))
#else
#define NOINLINE
#endif

// Copies the stack just below the caller's frame, where the frames of its last call lay.
NOINLINE void CopyReleasedStack()
{
    // The array must stay without an initializer: filling it would overwrite the very bytes to be
    // examined.
    uint8_t area[kStackScan];
    volatile const uint8_t* left = area;  // read as the calls before left it
    for (size_t i = 0; i < kStackScan; ++i)
        g_stackCopy[i] = left[i];
}

// Nothing may be called between these two steps, because the frames of another call would
// overwrite what run left behind.
NOINLINE void RunThenCopyReleasedStack(const std::function<void()>& run)
{
    run();
    CopyReleasedStack();
}

// True when two neighbouring words of the copied stack are both secret words: a hash state
// or a key kept as words, in either byte order.
bool StackCopyHolds(const std::vector<uint32_t>& secrets)
{
    // memcpy reads the word without relying on the alignment of the byte array.
    auto secret = [&](size_t at) {
        uint32_t w;
        std::memcpy(&w, g_stackCopy + at, 4);
        return std::find(secrets.begin(), secrets.end(), w) != secrets.end();
    };
    // Looks at each pair of adjacent words in steps of 4 bytes; at + 8 keeps the second word
    // inside the copy. Requiring two in a row means that one stack word equal to a secret by
    // chance does not fail the test.
    for (size_t at = 0; at + 8 <= kStackScan; at += 4)
        if (secret(at) && secret(at + 4))
            return true;
    return false;
}

// The words of the passphrase's HMAC pad states.
std::vector<uint32_t> PadStateWords(const std::string& passphrase)
{
    // Collects ten words, five for the inner pad 0x36 and five for the outer pad 0x5c. Passphrase
    // bytes past 64 would be ignored here, whereas HMAC hashes such keys first, so this suits
    // passphrases of up to one block.
    std::vector<uint32_t> words;
    for (uint8_t pad : {uint8_t(0x36), uint8_t(0x5c)})
    {
        uint8_t block[64];
        for (size_t i = 0; i < sizeof block; ++i)
            block[i] = uint8_t((i < passphrase.size() ? uint8_t(passphrase[i]) : 0) ^ pad);
        Sha1Context context;
        Sha1Reset(&context);
        Sha1Input(&context, block, sizeof block);
        // Exactly one full block has been fed, so IntermediateHash is the state HMAC continues
        // from. Calling Result first would add padding and give different words.
        words.insert(words.end(), context.IntermediateHash, context.IntermediateHash + 5);
    }
    return words;
}

// After each entry point returns, the stack it used and released holds neither the key
// (T1 and T2) nor the passphrase's pad states, on every engine.
TEST(DeriveWpaPsk, NoKeyMaterialIsLeftOnTheStack)
{
    const std::string passphrase = "correct horse battery";
    const Bytes ssid = FromText("HomeNet");
    uint8_t out[kWpaPskOutputSize] = {};
    struct Case
    {
        std::string title;
        std::function<void()> run;
    };
    std::vector<Case> cases;
    // The engine is captured by value because the loop variable is gone when the case runs; the
    // buffers and inputs outlive the cases and are captured by reference.
    for (Sha1Engine engine : EnginesToTest())
        cases.push_back({engine == Sha1Engine::Portable ? "portable key loop" : "hardware key loop", [&, engine] {
                             DeriveWpaPskWith(engine, out, passphrase.data(), passphrase.size(), ssid.data(),
                                              ssid.size());
                         }});
    cases.push_back({"one PBKDF2 block",
                     [&] { Pbkdf2Block(1, passphrase.data(), passphrase.size(), ssid.data(), ssid.size(), out); }});
    cases.push_back({"one HMAC", [&] {
                         HmacSha1(reinterpret_cast<const uint8_t*>(passphrase.data()), passphrase.size(), ssid.data(),
                                  ssid.size(), out);
                     }});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        // The single block and the single HMAC fill only the first 20 bytes, so clearing out stops
        // the rest from carrying over an earlier case's key.
        std::memset(out, 0, sizeof out);
        RunThenCopyReleasedStack(c.run);
        // Runs after the stack has been copied, because this helper hashes the same pads and could
        // otherwise place the searched states in this case's copy itself.
        std::vector<uint32_t> secrets = PadStateWords(passphrase);
        for (size_t j = 0; j < kWpaPskOutputSize; j += 4)
        {
            uint32_t w;
            std::memcpy(&w, out + j, 4);
            // Zero words are common on any stack, so counting zero as a secret would report a leak
            // wherever two of them meet.
            if (w)
                secrets.push_back(w);
        }
        // n is fixed before the loop since the vector grows inside it; without that the loop would
        // go on swapping its own additions.
        for (size_t i = 0, n = secrets.size(); i < n; ++i)
            secrets.push_back(Swapped(secrets[i]));
        EXPECT_FALSE(StackCopyHolds(secrets));
    }
}

TEST(DeriveProfilePsk, WritesFirst32BytesOrNothing)
{
    // One byte more than the key serves as a guard. The derivation produces 40 bytes, so copying
    // all of it instead of the first 32 would overwrite this byte.
    uint8_t psk[kWpaPskKeySize + 1];
    std::memset(psk, 0xA5, sizeof psk);
    ASSERT_TRUE(DeriveProfilePsk(psk, "password", 8, reinterpret_cast<const uint8_t*>("IEEE"), 4));
    EXPECT_EQ(ToHex(psk, kWpaPskKeySize), "f4283b8e6940bc1d97d04814799eeff98ed1b904ac01079fbff2591de6862e91");
    EXPECT_EQ(psk[kWpaPskKeySize], 0xA5);  // nothing past the field

    uint8_t refused[kWpaPskKeySize];
    std::memset(refused, 0xA5, sizeof refused);
    const std::string pass64(64, 'p');
    EXPECT_FALSE(DeriveProfilePsk(refused, pass64.data(), pass64.size(), reinterpret_cast<const uint8_t*>("IEEE"), 4));
    const std::string ssid33(33, 'S');
    EXPECT_FALSE(
        DeriveProfilePsk(refused, "password", 8, reinterpret_cast<const uint8_t*>(ssid33.data()), ssid33.size()));
    // One check covers both refusals above: neither the 64-byte passphrase nor the 33-byte SSID
    // may have written anything to the buffer.
    EXPECT_EQ(Bytes(refused, refused + sizeof refused), Bytes(kWpaPskKeySize, 0xA5));
    EXPECT_FALSE(DeriveProfilePsk(nullptr, "password", 8, nullptr, 0));
}

}  // namespace

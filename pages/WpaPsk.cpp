// SHA-1, HMAC-SHA1 and the PBKDF2 passphrase-to-PSK mapping used by WPA personal profiles.
// The key loop runs both PBKDF2 blocks side by side, on the CPU's SHA instructions when present.
#include "WpaPsk.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define WPAPSK_HAVE_SHA_NI 1
#include <cpuid.h>
#include <immintrin.h>
#define SHA_TARGET __attribute__((target("sha,sse2")))
#else
#define WPAPSK_HAVE_SHA_NI 0
#endif

#if defined(__GNUC__)
#define ALWAYS_INLINE inline __attribute__((always_inline))
#define UNROLLED _Pragma("GCC unroll 80")
#else
#define ALWAYS_INLINE inline
#define UNROLLED
#endif

namespace {

constexpr uint32_t kInitialHash[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
constexpr uint32_t kRoundConstant[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
constexpr int kIterations = 4096;
constexpr size_t kBlockSize = 64;
constexpr uint32_t kHmacBlockBits = (64 + 20) * 8;  // pad block plus one digest

ALWAYS_INLINE uint32_t Rol(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

uint32_t LoadBigEndian(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void StoreBigEndian(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void CopyBytes(uint8_t* to, const uint8_t* from, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        to[i] = from[i];
}

// Volatile stores so that wiping key material is not optimised away.
void Wipe(void* buffer, size_t count)
{
    volatile uint8_t* p = static_cast<volatile uint8_t*>(buffer);
    for (size_t i = 0; i < count; ++i)
        p[i] = 0;
}

// Deeper than the frames below any entry point (the SHA-1, HMAC and key-loop locals, the
// hardware path's state arrays, spilled registers): about 1 KB in optimised builds, up to
// 8 KB unoptimised with sanitizers.
constexpr size_t kScrubWords = 2048;  // 16 KB

// Called by each entry point that handled key material, just before it returns: clears the
// released stack below it, where the frames of the routines it called lay.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void ScrubStack()
{
    uint64_t area[kScrubWords];
    volatile uint64_t* p = area;
    for (size_t i = 0; i < kScrubWords; ++i)
        p[i] = 0;
}

// ---- Portable compression ------------------------------------------------------------

ALWAYS_INLINE uint32_t RoundMix(int t, uint32_t b, uint32_t c, uint32_t d)
{
    if (t < 20)
        return ((b & c) | (~b & d)) + kRoundConstant[0];
    if (t < 40)
        return (b ^ c ^ d) + kRoundConstant[1];
    if (t < 60)
        return ((b & c) | (b & d) | (c & d)) + kRoundConstant[2];
    return (b ^ c ^ d) + kRoundConstant[3];
}

// Word t of the message schedule, kept in a 16-word ring.
ALWAYS_INLINE uint32_t ScheduleWord(uint32_t w[16], int t)
{
    if (t >= 16)
        w[t & 15] = Rol(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
    return w[t & 15];
}

ALWAYS_INLINE void Compress(uint32_t (&state)[5], const uint32_t (&block)[16])
{
    uint32_t w[16];
    UNROLLED for (int i = 0; i < 16; ++i)
        w[i] = block[i];
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    UNROLLED for (int t = 0; t < 80; ++t)
    {
        const uint32_t next = Rol(a, 5) + RoundMix(t, b, c, d) + e + ScheduleWord(w, t);
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

// ---- PBKDF2 key loop -----------------------------------------------------------------

// One PBKDF2 block in progress: the last U and the running XOR of all U, as hash words.
struct Lane
{
    uint32_t u[5];
    uint32_t t[5];
};

// One HMAC half: `state` starts from a pad state and absorbs `digest` padded as the second
// block of an 84-byte message. The padding words are constants here, so the compiler
// folds them into the rounds.
ALWAYS_INLINE void CompressDigest(uint32_t (&state)[5], const uint32_t (&start)[5], const uint32_t (&digest)[5])
{
    const uint32_t block[16] = {digest[0], digest[1], digest[2], digest[3], digest[4], 0x80000000u, 0, 0,
                                0,         0,         0,         0,         0,         0,           0, kHmacBlockBits};
    UNROLLED for (int j = 0; j < 5; ++j)
        state[j] = start[j];
    Compress(state, block);
}

// Runs `count` iterations U := HMAC(key, U), T ^= U on one lane. inner and outer are the
// hash states after the key's 0x36 and 0x5c pad blocks, so each HMAC costs two compressions.
// Scalar code runs the lanes one after the other: two lanes' schedules do not fit in the
// registers and interleaving them is slower.
void IteratePortable(const uint32_t (&innerState)[5], const uint32_t (&outerState)[5], Lane& lane, int count)
{
    uint32_t inner[5], outer[5], u[5], t[5], mid[5];  // locals, free of aliasing with lane
    for (int j = 0; j < 5; ++j)
    {
        inner[j] = innerState[j];
        outer[j] = outerState[j];
        u[j] = lane.u[j];
        t[j] = lane.t[j];
    }
    for (int i = 0; i < count; ++i)
    {
        CompressDigest(mid, inner, u);
        CompressDigest(u, outer, mid);
        UNROLLED for (int j = 0; j < 5; ++j)
            t[j] ^= u[j];
    }
    for (int j = 0; j < 5; ++j)
    {
        lane.u[j] = u[j];
        lane.t[j] = t[j];
    }
}

#if WPAPSK_HAVE_SHA_NI

// Loop over the N interleaved lanes, unrolled so that each lane's state stays in registers.
#define FOR_EACH_LANE(l) UNROLLED for (int l = 0; l < N; ++l)

// SHA instruction state: A..D in one register (A in the top lane), E in the top lane of
// another with zeros below, which is also the layout of message words 0..3 and 4..7.
struct HwState
{
    __m128i abcd;
    __m128i e;
};

// Rounds 4G..4G+3, message schedule included. e[] alternates between the E value for
// this group and the saved ABCD that becomes the next group's E.
template <int G>
SHA_TARGET ALWAYS_INLINE void HwRounds4(__m128i& abcd, __m128i (&e)[2], __m128i (&m)[4])
{
    if constexpr (G == 0)
        e[0] = _mm_add_epi32(e[0], m[0]);
    else
        e[G % 2] = _mm_sha1nexte_epu32(e[G % 2], m[G % 4]);
    e[(G + 1) % 2] = abcd;
    if constexpr (G >= 3 && G <= 18)
        m[(G + 1) % 4] = _mm_sha1msg2_epu32(m[(G + 1) % 4], m[G % 4]);
    abcd = _mm_sha1rnds4_epu32(abcd, e[G % 2], G / 5);
    if constexpr (G >= 1 && G <= 16)
        m[(G + 3) % 4] = _mm_sha1msg1_epu32(m[(G + 3) % 4], m[G % 4]);
    if constexpr (G >= 2 && G <= 17)
        m[(G + 2) % 4] = _mm_xor_si128(m[(G + 2) % 4], m[G % 4]);
}

template <int G, int N>
SHA_TARGET ALWAYS_INLINE void HwRoundsFrom(__m128i (&abcd)[N], __m128i (&e)[N][2], __m128i (&m)[N][4])
{
    FOR_EACH_LANE(l)
        HwRounds4<G>(abcd[l], e[l], m[l]);
    if constexpr (G < 19)
        HwRoundsFrom<G + 1, N>(abcd, e, m);
}

// Compresses N blocks, interleaved group by group. m holds each lane's message and is
// consumed.
template <int N>
SHA_TARGET ALWAYS_INLINE void HwCompress(HwState (&state)[N], __m128i (&m)[N][4])
{
    __m128i abcd[N];
    __m128i e[N][2];
    FOR_EACH_LANE(l)
    {
        abcd[l] = state[l].abcd;
        e[l][0] = state[l].e;
        e[l][1] = _mm_setzero_si128();
    }
    HwRoundsFrom<0, N>(abcd, e, m);
    FOR_EACH_LANE(l)
    {
        state[l].e = _mm_sha1nexte_epu32(e[l][0], state[l].e);
        state[l].abcd = _mm_add_epi32(abcd[l], state[l].abcd);
    }
}

SHA_TARGET ALWAYS_INLINE HwState HwLoad(const uint32_t (&h)[5])
{
    return {_mm_set_epi32(int(h[0]), int(h[1]), int(h[2]), int(h[3])), _mm_set_epi32(int(h[4]), 0, 0, 0)};
}

SHA_TARGET ALWAYS_INLINE void HwStore(const HwState& s, uint32_t (&h)[5])
{
    alignas(16) uint32_t abcd[4];
    alignas(16) uint32_t e[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(abcd), s.abcd);
    _mm_store_si128(reinterpret_cast<__m128i*>(e), s.e);
    h[0] = abcd[3];
    h[1] = abcd[2];
    h[2] = abcd[1];
    h[3] = abcd[0];
    h[4] = e[3];
}

// The digest in `s` as the message of the next HMAC half: words 0..4, then the
// fixed padding of an 84-byte message.
template <int N>
SHA_TARGET ALWAYS_INLINE void HwDigestMessage(const HwState (&s)[N], __m128i (&m)[N][4])
{
    const __m128i pad = _mm_set_epi32(0, int(0x80000000u), 0, 0);
    const __m128i length = _mm_set_epi32(0, 0, 0, int(kHmacBlockBits));
    FOR_EACH_LANE(l)
    {
        m[l][0] = s[l].abcd;
        m[l][1] = _mm_or_si128(s[l].e, pad);
        m[l][2] = _mm_setzero_si128();
        m[l][3] = length;
    }
}

template <int N>
SHA_TARGET void IterateHardware(const uint32_t (&inner)[5], const uint32_t (&outer)[5], Lane (&lanes)[N],
                                int count)
{
    const HwState innerStart = HwLoad(inner);
    const HwState outerStart = HwLoad(outer);
    HwState u[N];
    HwState t[N];
    FOR_EACH_LANE(l)
        u[l] = t[l] = HwLoad(lanes[l].u);

    for (int i = 0; i < count; ++i)
    {
        HwState s[N];
        __m128i m[N][4];
        HwDigestMessage<N>(u, m);
        FOR_EACH_LANE(l)
            s[l] = innerStart;
        HwCompress<N>(s, m);
        HwDigestMessage<N>(s, m);
        FOR_EACH_LANE(l)
            s[l] = outerStart;
        HwCompress<N>(s, m);
        FOR_EACH_LANE(l)
        {
            u[l] = s[l];
            t[l].abcd = _mm_xor_si128(t[l].abcd, s[l].abcd);
            t[l].e = _mm_xor_si128(t[l].e, s[l].e);
        }
    }
    FOR_EACH_LANE(l)
    {
        HwStore(u[l], lanes[l].u);
        HwStore(t[l], lanes[l].t);
    }
}

#endif  // WPAPSK_HAVE_SHA_NI

// Contexts that have absorbed the key's inner and outer pad blocks.
struct PadStates
{
    Sha1Context inner;
    Sha1Context outer;
};

// The 0x36 and 0x5c pads of a key; a key longer than one block is replaced by its digest.
void MakePads(const uint8_t* key, size_t keyLength, uint8_t (&innerPad)[65], uint8_t (&outerPad)[65])
{
    uint8_t keyDigest[kSha1DigestSize];
    if (keyLength > kBlockSize)
    {
        Sha1Context context;
        Sha1Reset(&context);
        Sha1Input(&context, key, keyLength);
        Sha1Result(&context, keyDigest);
        key = keyDigest;
        keyLength = kSha1DigestSize;
    }
    for (size_t i = 0; i < sizeof innerPad; ++i)
        innerPad[i] = outerPad[i] = 0;
    CopyBytes(innerPad, key, keyLength);
    CopyBytes(outerPad, key, keyLength);
    for (size_t i = 0; i < kBlockSize; ++i)
    {
        innerPad[i] ^= 0x36;
        outerPad[i] ^= 0x5c;
    }
    Wipe(keyDigest, sizeof keyDigest);
}

void PreparePads(PadStates& pads, const uint8_t* key, size_t keyLength)
{
    uint8_t innerPad[65];
    uint8_t outerPad[65];
    MakePads(key, keyLength, innerPad, outerPad);
    Sha1Reset(&pads.inner);
    Sha1Input(&pads.inner, innerPad, kBlockSize);
    Sha1Reset(&pads.outer);
    Sha1Input(&pads.outer, outerPad, kBlockSize);
    Wipe(innerPad, sizeof innerPad);
    Wipe(outerPad, sizeof outerPad);
}

// U1 = HMAC(key, ssid || index) for one lane.
void StartLane(Lane& lane, const PadStates& pads, uint32_t index, const uint8_t* ssid, size_t ssidLength)
{
    uint8_t salt[kMaxSsidLength + 4];
    CopyBytes(salt, ssid, ssidLength);
    StoreBigEndian(salt + ssidLength, index);

    uint8_t u[kSha1DigestSize];
    Sha1Context context = pads.inner;
    Sha1Input(&context, salt, ssidLength + 4);
    Sha1Result(&context, u);
    context = pads.outer;
    Sha1Input(&context, u, kSha1DigestSize);
    Sha1Result(&context, u);
    for (int j = 0; j < 5; ++j)
        lane.u[j] = lane.t[j] = LoadBigEndian(u + 4 * j);
    Wipe(u, sizeof u);
    Wipe(&context, sizeof context);
}

template <int N>
void FinishLanes(Sha1Engine engine, const PadStates& pads, Lane (&lanes)[N])
{
    const int count = kIterations - 1;
#if WPAPSK_HAVE_SHA_NI
    if (engine != Sha1Engine::Portable && Sha1HardwareAvailable())
    {
        IterateHardware<N>(pads.inner.IntermediateHash, pads.outer.IntermediateHash, lanes, count);
        return;
    }
#else
    (void)engine;
#endif
    for (Lane& lane : lanes)
        IteratePortable(pads.inner.IntermediateHash, pads.outer.IntermediateHash, lane, count);
}

void StoreLane(const Lane& lane, uint8_t* output)
{
    for (int j = 0; j < 5; ++j)
        StoreBigEndian(output + 4 * j, lane.t[j]);
}

bool LengthsAccepted(const char* passphrase, size_t passphraseLength, const uint8_t* ssid, size_t ssidLength)
{
    return passphraseLength <= kMaxPassphraseLength && ssidLength <= kMaxSsidLength &&
           (passphrase || passphraseLength == 0) && (ssid || ssidLength == 0);
}

const uint8_t* AsBytes(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

// Adds `length` bytes to the bit count; false when the total would pass 2^64 - 1 bits.
bool AddLength(Sha1Context* context, size_t length)
{
    const uint64_t bits = (uint64_t(context->LengthHigh) << 32) | context->LengthLow;
    if (uint64_t(length) > (UINT64_MAX - bits) / 8)
        return false;
    const uint64_t total = bits + uint64_t(length) * 8;
    context->LengthLow = uint32_t(total);
    context->LengthHigh = uint32_t(total >> 32);
    return true;
}

}  // namespace

// ---- SHA-1 -------------------------------------------------------------------------

int Sha1Reset(Sha1Context* context)
{
    if (!context)
        return kSha1Null;
    for (int i = 0; i < 5; ++i)
        context->IntermediateHash[i] = kInitialHash[i];
    context->LengthLow = 0;
    context->LengthHigh = 0;
    context->MessageBlockIndex = 0;
    for (uint8_t& byte : context->MessageBlock)
        byte = 0;
    context->Computed = 0;
    context->Corrupted = 0;
    return kSha1Success;
}

int Sha1Input(Sha1Context* context, const uint8_t* data, size_t length)
{
    if (!context || !data)
        return kSha1Null;
    if (context->Computed)
    {
        context->Corrupted = kSha1StateError;
        return kSha1StateError;
    }
    if (context->Corrupted)
        return int(context->Corrupted);
    if (!AddLength(context, length))
    {
        context->Corrupted = kSha1Null;
        return kSha1Null;
    }
    while (length > 0)
    {
        const size_t room = kBlockSize - context->MessageBlockIndex;
        const size_t take = length < room ? length : room;
        CopyBytes(context->MessageBlock + context->MessageBlockIndex, data, take);
        context->MessageBlockIndex = uint16_t(context->MessageBlockIndex + take);
        data += take;
        length -= take;
        if (context->MessageBlockIndex == kBlockSize)
            Sha1ProcessBlock(context);
    }
    return kSha1Success;
}

int Sha1Result(Sha1Context* context, uint8_t digest[kSha1DigestSize])
{
    if (!context || !digest)
        return kSha1Null;
    if (context->Corrupted)
        return int(context->Corrupted);
    if (!context->Computed)
    {
        Sha1PadMessage(context);
        for (uint8_t& byte : context->MessageBlock)
            byte = 0;
        context->LengthLow = 0;
        context->LengthHigh = 0;
        context->Computed = 1;
    }
    for (int i = 0; i < 5; ++i)
        StoreBigEndian(digest + 4 * i, context->IntermediateHash[i]);
    return kSha1Success;
}

void Sha1ProcessBlock(Sha1Context* context)
{
    uint32_t block[16];
    for (int i = 0; i < 16; ++i)
        block[i] = LoadBigEndian(context->MessageBlock + 4 * i);
    Compress(context->IntermediateHash, block);
    context->MessageBlockIndex = 0;
}

void Sha1PadMessage(Sha1Context* context)
{
    uint16_t index = context->MessageBlockIndex;
    context->MessageBlock[index++] = 0x80;
    if (index > 56)
    {
        while (index < kBlockSize)
            context->MessageBlock[index++] = 0;
        Sha1ProcessBlock(context);
        index = 0;
    }
    while (index < 56)
        context->MessageBlock[index++] = 0;
    StoreBigEndian(context->MessageBlock + 56, context->LengthHigh);
    StoreBigEndian(context->MessageBlock + 60, context->LengthLow);
    Sha1ProcessBlock(context);
}

// ---- HMAC and PBKDF2 ---------------------------------------------------------------

void HmacSha1(const uint8_t* key, size_t keyLength, const uint8_t* text, size_t textLength,
              uint8_t digest[kSha1DigestSize])
{
    if (!digest || (!key && keyLength > 0) || (!text && textLength > 0))
        return;
    uint8_t innerPad[65];
    uint8_t outerPad[65];
    MakePads(key, keyLength, innerPad, outerPad);

    Sha1Context context;
    Sha1Reset(&context);
    Sha1Input(&context, innerPad, kBlockSize);
    if (textLength > 0)
        Sha1Input(&context, text, textLength);
    Sha1Result(&context, digest);  // inner digest, overwritten by the outer hash below

    Sha1Reset(&context);
    Sha1Input(&context, outerPad, kBlockSize);
    Sha1Input(&context, digest, kSha1DigestSize);
    Sha1Result(&context, digest);

    Wipe(innerPad, sizeof innerPad);
    Wipe(outerPad, sizeof outerPad);
    Wipe(&context, sizeof context);
    ScrubStack();
}

bool Pbkdf2Block(uint32_t index, const char* passphrase, size_t passphraseLength, const uint8_t* ssid,
                 size_t ssidLength, uint8_t output[kSha1DigestSize])
{
    if (!output || ssidLength > kMaxSsidLength || (!passphrase && passphraseLength > 0) ||
        (!ssid && ssidLength > 0))
        return false;
    PadStates pads;
    PreparePads(pads, AsBytes(passphrase), passphraseLength);
    Lane lanes[1];
    StartLane(lanes[0], pads, index, ssid, ssidLength);
    FinishLanes<1>(Sha1Engine::Auto, pads, lanes);
    StoreLane(lanes[0], output);
    Wipe(&pads, sizeof pads);
    Wipe(lanes, sizeof lanes);
    ScrubStack();
    return true;
}

int DeriveWpaPskWith(Sha1Engine engine, uint8_t output[kWpaPskOutputSize], const char* passphrase,
                     size_t passphraseLength, const uint8_t* ssid, size_t ssidLength)
{
    if (!output || !LengthsAccepted(passphrase, passphraseLength, ssid, ssidLength))
        return 0;
    PadStates pads;
    PreparePads(pads, AsBytes(passphrase), passphraseLength);
    Lane lanes[2];
    StartLane(lanes[0], pads, 1, ssid, ssidLength);
    StartLane(lanes[1], pads, 2, ssid, ssidLength);
    FinishLanes<2>(engine, pads, lanes);
    StoreLane(lanes[0], output);
    StoreLane(lanes[1], output + kSha1DigestSize);
    Wipe(&pads, sizeof pads);
    Wipe(lanes, sizeof lanes);
    ScrubStack();
    return 1;
}

int DeriveWpaPsk(uint8_t output[kWpaPskOutputSize], const char* passphrase, size_t passphraseLength,
                 const uint8_t* ssid, size_t ssidLength)
{
    return DeriveWpaPskWith(Sha1Engine::Auto, output, passphrase, passphraseLength, ssid, ssidLength);
}

bool DeriveProfilePsk(uint8_t psk[kWpaPskKeySize], const char* passphrase, size_t passphraseLength,
                      const uint8_t* ssid, size_t ssidLength)
{
    if (!psk)
        return false;
    uint8_t derived[kWpaPskOutputSize];
    const bool written = DeriveWpaPsk(derived, passphrase, passphraseLength, ssid, ssidLength) == 1;
    if (written)
        CopyBytes(psk, derived, kWpaPskKeySize);
    Wipe(derived, sizeof derived);
    return written;
}

bool Sha1HardwareAvailable()
{
#if WPAPSK_HAVE_SHA_NI
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(d & bit_SSE2))
        return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return (b & bit_SHA) != 0;
#else
    return false;
#endif
}

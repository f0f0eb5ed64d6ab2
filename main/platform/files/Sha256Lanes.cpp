/*
 * Hashes independent byte streams with SHA-256, interleaving their rounds on the x86 SHA
 * instructions. New bytes first top up a lane's partly filled block, then whole blocks are
 * compressed straight from the caller's memory, and the tail is copied into the lane for the next
 * call. A joint update compresses as many blocks as all lanes have in common, then lets each lane
 * finish its surplus alone. The final padding takes the same path as data. available() must have
 * returned true before bytes are fed in: on other architectures the compression functions abort.
 */
#include "Sha256Lanes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace tsh
{
namespace
{
    constexpr std::array<uint32_t, 8> initialState{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

#if defined(__x86_64__)
// Lets these functions use the instructions without building the whole program for them, so
// nothing marked with it may run before detectInstructions() has said yes.
#define TSH_SHA_TARGET __attribute__ ((target ("sha,sse4.1,ssse3")))

    // Aligned because compress() reads them four at a time with an aligned load, which faults on
    // any other address.
    alignas (16) constexpr uint32_t roundConstants[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
        0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc,
        0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
        0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
        0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
        0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
    };

    /** The state as the round instruction takes it: words A, B, E, F in one register and C, D, G, H in the other. */
    struct RoundState
    {
        __m128i abef, cdgh;
    };

    // The shuffles only reorder words so that one align and one blend can gather the halves. The
    // names here list words from the lowest position up: badc holds B, A, D, C. RoundState's names
    // run from the highest down.
    TSH_SHA_TARGET RoundState loadState (const uint32_t* words)
    {
        const __m128i badc = _mm_shuffle_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (words)), 0xB1);
        const __m128i hgfe = _mm_shuffle_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (words + 4)), 0x1B);
        return {_mm_alignr_epi8 (badc, hgfe, 8), _mm_blend_epi16 (hgfe, badc, 0xF0)};
    }

    // The inverse of loadState, except that feba and dchg are named from the highest word down, so
    // that the blend yields A, B, C, D in memory order.
    TSH_SHA_TARGET void storeState (const RoundState& registers, uint32_t* words)
    {
        const __m128i feba = _mm_shuffle_epi32 (registers.abef, 0x1B);
        const __m128i dchg = _mm_shuffle_epi32 (registers.cdgh, 0xB1);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (words), _mm_blend_epi16 (feba, dchg, 0xF0));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (words + 4), _mm_alignr_epi8 (dchg, feba, 8));
    }

    /**
        Runs whole blocks through the compression function for each lane, the lanes' rounds
        interleaved so that the processor overlaps their latencies.
    */
    template <size_t Lanes>
    TSH_SHA_TARGET void compress (const std::array<uint32_t*, Lanes>& states, const std::array<const uint8_t*, Lanes>& data,
                                  size_t blocks)
    {
        // Reverses the bytes within each 32-bit word, since the message is big-endian and the
        // processor is not: bytes 61 62 63 64 become the word 0x61626364.
        const __m128i bigEndianWords = _mm_set_epi64x (0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
        RoundState lanes[Lanes];
        for (size_t l = 0; l < Lanes; ++l)
            lanes[l] = loadState (states[l]);

        for (size_t block = 0; block < blocks; ++block)
        {
            RoundState saved[Lanes];
            __m128i schedule[Lanes][4]; // the last sixteen message words, four to a register
            for (size_t l = 0; l < Lanes; ++l)
            {
                saved[l] = lanes[l];
                const auto* words = reinterpret_cast<const __m128i*> (data[l] + block * 64);
                for (size_t i = 0; i < 4; ++i)
                    schedule[l][i] = _mm_shuffle_epi8 (_mm_loadu_si128 (words + i), bigEndianWords);
            }

#pragma GCC unroll 16
            for (size_t t = 0; t < 16; ++t) // four rounds each
            {
#pragma GCC unroll 6
                for (size_t l = 0; l < Lanes; ++l)
                {
                    __m128i* w = schedule[l];
                    // The first four passes use the message words as loaded; each later one
                    // overwrites the oldest register. At t = 4, w[0] turns from words 0..3 into
                    // 16..19, using words 1..4 from w[0] and w[1], 9..12 from the align, and 14
                    // and 15 from w[3].
                    if (t >= 4)
                    {
                        // Words 4t..4t+3 from the sixteen before them.
                        const __m128i sum = _mm_add_epi32 (_mm_sha256msg1_epu32 (w[t % 4], w[(t + 1) % 4]),
                                                           _mm_alignr_epi8 (w[(t + 3) % 4], w[(t + 2) % 4], 4));
                        w[t % 4] = _mm_sha256msg2_epu32 (sum, w[(t + 3) % 4]);
                    }
                    const __m128i withConstants =
                        _mm_add_epi32 (w[t % 4], _mm_load_si128 (reinterpret_cast<const __m128i*> (roundConstants + 4 * t)));
                    // Each instruction does two rounds with the low two words of its last operand
                    // and returns the new A, B, E, F; the previous A, B, E, F then serve as C, D,
                    // G, H. So the registers swap roles after the first call and swap back after
                    // the second, and the two lines cannot be reordered. The shuffle brings the
                    // upper two words down for the second.
                    lanes[l].cdgh = _mm_sha256rnds2_epu32 (lanes[l].cdgh, lanes[l].abef, withConstants);
                    lanes[l].abef = _mm_sha256rnds2_epu32 (lanes[l].abef, lanes[l].cdgh, _mm_shuffle_epi32 (withConstants, 0x0E));
                }
            }

            for (size_t l = 0; l < Lanes; ++l)
            {
                // Adding the state from before the block completes the compression function; the
                // sum is the next block's starting state.
                lanes[l].abef = _mm_add_epi32 (lanes[l].abef, saved[l].abef);
                lanes[l].cdgh = _mm_add_epi32 (lanes[l].cdgh, saved[l].cdgh);
            }
        }

        for (size_t l = 0; l < Lanes; ++l)
            storeState (lanes[l], states[l]);
    }

    bool detectInstructions()
    {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid (1, &a, &b, &c, &d) == 0 || (c & bit_SSSE3) == 0 || (c & bit_SSE4_1) == 0)
            return false;
        return __get_cpuid_count (7, 0, &a, &b, &c, &d) != 0 && (b & bit_SHA) != 0;
    }

    void compressOne (uint32_t* state, const uint8_t* data, size_t blocks)
    {
        compress<1> ({state}, {data}, blocks);
    }

    // The lane count is a template argument, so each count needs its own case; raising maxTogether
    // means adding cases here. Both spans must have the same length, and an empty one ends in the
    // abort too.
    void compressTogether (std::span<uint32_t* const> states, std::span<const uint8_t* const> data, size_t blocks)
    {
        switch (states.size())
        {
            case 1:
                return compress<1> ({states[0]}, {data[0]}, blocks);
            case 2:
                return compress<2> ({states[0], states[1]}, {data[0], data[1]}, blocks);
            case 3:
                return compress<3> ({states[0], states[1], states[2]}, {data[0], data[1], data[2]}, blocks);
            case 4:
                return compress<4> ({states[0], states[1], states[2], states[3]}, {data[0], data[1], data[2], data[3]}, blocks);
            case 5:
                return compress<5> ({states[0], states[1], states[2], states[3], states[4]},
                                    {data[0], data[1], data[2], data[3], data[4]}, blocks);
            case 6:
                return compress<6> ({states[0], states[1], states[2], states[3], states[4], states[5]},
                                    {data[0], data[1], data[2], data[3], data[4], data[5]}, blocks);
            default:
                std::abort(); // callers never pass more than maxTogether
        }
    }
#else
    bool detectInstructions()
    {
        return false;
    }

    // Never reached: callers check available() first.
    void compressOne (uint32_t*, const uint8_t*, size_t)
    {
        std::abort();
    }
    void compressTogether (std::span<uint32_t* const>, std::span<const uint8_t* const>, size_t)
    {
        std::abort();
    }
#endif
} // namespace

bool Sha256Lane::available()
{
    // Detected once, on the first call; initialization of a local static is thread-safe.
    static const bool present = detectInstructions();
    return present;
}

Sha256Lane::Sha256Lane()
    : state (initialState)
{
}

// Either the pending block ends up empty or all the bytes were taken. With 60 pending and 100
// given, 4 complete the block and 96 are returned; with 60 pending and 3 given, 63 are pending and
// nothing is returned.
std::span<const uint8_t> Sha256Lane::fillPending (std::span<const uint8_t> bytes)
{
    if (pendingSize == 0)
        return bytes;
    const size_t taken = std::min (blockSize - pendingSize, bytes.size());
    std::memcpy (pending.data() + pendingSize, bytes.data(), taken);
    pendingSize += taken;
    if (pendingSize == blockSize)
    {
        compressOne (state.data(), pending.data(), 1);
        pendingSize = 0;
    }
    return bytes.subspan (taken);
}

// Takes only what fillPending returned: if bytes remain, the pending block is empty, so hashing
// whole blocks directly keeps the stream in order. Of 96 bytes, 64 are compressed and 32 kept; at
// most 63 are ever kept.
void Sha256Lane::keepRest (std::span<const uint8_t> bytes)
{
    const size_t whole = bytes.size() / blockSize;
    if (whole > 0)
        compressOne (state.data(), bytes.data(), whole);
    const auto rest = bytes.subspan (whole * blockSize);
    if (! rest.empty())
    {
        std::memcpy (pending.data() + pendingSize, rest.data(), rest.size());
        pendingSize += rest.size();
    }
}

void Sha256Lane::update (std::span<const uint8_t> bytes)
{
    length += bytes.size();
    keepRest (fillPending (bytes));
}

// A lane may appear only once among the steps: the states are loaded and stored per step, so the
// last store would overwrite the other's work.
void Sha256Lane::updateTogether (std::span<const Step> steps)
{
    if (steps.size() > maxTogether)
        std::abort();

    std::array<std::span<const uint8_t>, maxTogether> rest;
    // Becomes the smallest count of whole blocks left in any lane. With nothing pending, 200 and
    // 130 bytes give 3 and 2, so two blocks run together; the first lane then does its third alone
    // and keeps 8 bytes, the second keeps 2.
    size_t together = SIZE_MAX;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        steps[i].lane.length += steps[i].bytes.size();
        rest[i] = steps[i].lane.fillPending (steps[i].bytes);
        together = std::min (together, rest[i].size() / blockSize);
    }
    // Without steps, together is still SIZE_MAX and must not be used as a block count.
    if (steps.empty())
        return;

    std::array<uint32_t*, maxTogether> states;
    std::array<const uint8_t*, maxTogether> data;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        states[i] = steps[i].lane.state.data();
        data[i] = rest[i].data();
    }
    if (together > 0)
        compressTogether ({states.data(), steps.size()}, {data.data(), steps.size()}, together);

    for (size_t i = 0; i < steps.size(); ++i)
        steps[i].lane.keepRest (rest[i].subspan (together * blockSize));
}

std::array<uint8_t, 32> Sha256Lane::finish()
{
    // A one bit, zeros up to eight bytes before a block's end, then the length in bits, big-endian.
    std::array<uint8_t, blockSize + 8> padding{};
    padding[0] = 0x80;
    // Counted from the end of the pending bytes. With 3 pending the length starts at 53 and ends
    // the same block (3 + 53 + 8 = 64). From 56 pending on it no longer fits and goes to the end
    // of a second block; 56 is the longest case, 64 + 8 = 72 bytes, exactly the array's size.
    const size_t lengthAt = pendingSize < blockSize - 8 ? blockSize - 8 - pendingSize : 2 * blockSize - 8 - pendingSize;
    const uint64_t bits = length * 8;
    for (size_t i = 0; i < 8; ++i)
        padding[lengthAt + i] = static_cast<uint8_t> (bits >> (56 - 8 * i));
    // Pending bytes and padding together fill one or two whole blocks, so nothing stays pending
    // and the state is final.
    keepRest (fillPending (std::span<const uint8_t> (padding.data(), lengthAt + 8)));

    std::array<uint8_t, 32> digest{};
    // Each word is written high byte first: 0x6a09e667 gives 6a 09 e6 67.
    for (size_t i = 0; i < 8; ++i)
        for (size_t byte = 0; byte < 4; ++byte)
            digest[4 * i + byte] = static_cast<uint8_t> (state[i] >> (24 - 8 * byte));
    return digest;
}
} // namespace tsh

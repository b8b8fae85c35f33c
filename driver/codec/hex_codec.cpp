#include "hex_codec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ondex {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// The two hex digits of every byte value, so encoding is one copy per byte.
struct HexPairs {
    char pair[256][2];
    constexpr HexPairs() : pair() {
        for (int b = 0; b < 256; ++b) {
            pair[b][0] = kDigits[b >> 4];
            pair[b][1] = kDigits[b & 0x0F];
        }
    }
};
constexpr HexPairs kPairs;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

#if defined(__SSE2__)
// Sixteen bytes at a time: XOR with sixteen successive counter values, split
// into nibbles and map each nibble to its digit by a compare (SSE2 has no
// table lookup). Returns how many bytes it encoded; counter moves on by them.
std::size_t EncodeBlocks(const std::uint8_t* src, std::size_t n, char* dst, std::uint8_t& counter, bool scramble) {
    const __m128i step = _mm_set1_epi8(scramble ? 16 : 0);
    __m128i counters = scramble ? _mm_add_epi8(_mm_set1_epi8(static_cast<char>(counter)),
                                               _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15))
                                : _mm_setzero_si128();
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i letters = _mm_set1_epi8('A' - '0' - 10);
    const auto digits = [&](__m128i v) {
        return _mm_add_epi8(_mm_add_epi8(v, zero), _mm_and_si128(_mm_cmpgt_epi8(v, nine), letters));
    };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), counters);
        counters = _mm_add_epi8(counters, step);
        const __m128i high = _mm_and_si128(_mm_srli_epi16(x, 4), nibble);
        const __m128i low = _mm_and_si128(x, nibble);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), digits(_mm_unpacklo_epi8(high, low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i + 16), digits(_mm_unpackhi_epi8(high, low)));
    }
    if (scramble) counter = static_cast<std::uint8_t>(counter + i);
    return i;
}
#else
std::size_t EncodeBlocks(const std::uint8_t*, std::size_t, char*, std::uint8_t&, bool) { return 0; }
#endif

std::string Encode(std::string_view bytes, bool scramble) {
    std::string out;
    out.resize(bytes.size() * 2);
    const auto* src = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::uint8_t counter = kScrambleStart;
    const std::size_t done = EncodeBlocks(src, bytes.size(), out.data(), counter, scramble);
    char* dst = out.data() + 2 * done;
    const std::uint8_t mask = scramble ? 0xFF : 0x00;
    for (std::size_t i = done; i < bytes.size(); ++i, ++counter) {
        const char* pair = kPairs.pair[src[i] ^ (counter & mask)];
        dst[0] = pair[0];
        dst[1] = pair[1];
        dst += 2;
    }
    return out;
}

std::optional<std::string> Decode(std::string_view hex, bool scramble) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.resize(hex.size() / 2);
    std::uint8_t counter = kScrambleStart;
    for (std::size_t i = 0; i < out.size(); ++i) {
        int hi = HexValue(hex[2 * i]);
        int lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        std::uint8_t b = static_cast<std::uint8_t>(hi << 4 | lo);
        if (scramble) b ^= counter++;
        out[i] = static_cast<char>(b);
    }
    return out;
}

}  // namespace

std::string PlainHex(std::string_view bytes) { return Encode(bytes, false); }
std::string ScrambleHex(std::string_view bytes) { return Encode(bytes, true); }
std::optional<std::string> UnscrambleHex(std::string_view hex) { return Decode(hex, true); }
std::optional<std::string> DecodeHex(std::string_view hex) { return Decode(hex, false); }

}  // namespace ondex

// Byte blocks: the scanner's hot loops test or change sixteen bytes at once, and find the marks
// of a 64-byte block in one step (bit i of a mask stands for byte i). A source line is most often
// shorter than a block, so a scan that goes a block at a time decides most lines in one step,
// without a loop whose length depends on the line (whose end the processor would mispredict).
//
// The few operations on sixteen bytes below are the only ones that use the processor's vector
// instructions; each has one plain fallback, and everything else is written over them. A flag
// byte is 0xFF where a test holds and 0 where it does not.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callmap {

constexpr std::size_t kBlockSize = 64;

#if defined(__SSE2__)
using Bytes16 = __m128i;

inline Bytes16 load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(char* p, Bytes16 v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline Bytes16 every16(char c) {
  return _mm_set1_epi8(c);
}
inline Bytes16 equal16(Bytes16 v, char c) {
  return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}
inline Bytes16 equal16(Bytes16 a, Bytes16 b) {
  return _mm_cmpeq_epi8(a, b);
}
// The bytes in low .. low + count - 1 (count at most 128): adding 0x80 - low maps them onto the
// `count` smallest signed bytes, and nothing else there.
inline Bytes16 within16(Bytes16 v, char low, int count) {
  return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - low))),
                        _mm_set1_epi8(static_cast<char>(-128 + count)));
}
inline Bytes16 or16(Bytes16 a, Bytes16 b) {
  return _mm_or_si128(a, b);
}
inline Bytes16 and16(Bytes16 a, Bytes16 b) {
  return _mm_and_si128(a, b);
}
inline Bytes16 xor16(Bytes16 a, Bytes16 b) {
  return _mm_xor_si128(a, b);
}
// One bit per flag byte.
inline unsigned mask16(Bytes16 flags) {
  return static_cast<unsigned>(_mm_movemask_epi8(flags));
}
// Byte counters: each flag adds one to its byte's counter (a flag is -1 as a signed byte).
inline Bytes16 count16(Bytes16 counters, Bytes16 flags) {
  return _mm_sub_epi8(counters, flags);
}
// The sum of the sixteen counters.
inline std::size_t sum16(Bytes16 counters) {
  const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}
// The bytes moved down by one: byte i holds byte i + 1, byte 15 is 0.
inline Bytes16 nextBytes16(Bytes16 v) {
  return _mm_srli_si128(v, 1);
}
// The n bytes at p, n below 16, and zeros after them; only those n bytes are read. (The
// 8-byte words are put together in registers: a 16-byte load from a copy just stored in
// smaller pieces would wait on the stores.)
inline Bytes16 loadShort16(const char* p, std::size_t n) {
  std::uint64_t low = 0, high = 0;
  if (n >= 8) {
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + n - 8, 8);
    high = n == 8 ? 0 : high >> (8 * (16 - n));  // its bytes 8 to n - 1, as the high half
  } else if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    low = first | std::uint64_t{last} << (8 * (n - 4));
  } else {
    for (std::size_t k = 0; k < n; ++k)
      low |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
  }
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

#else
struct Bytes16 {
  unsigned char b[16];
};

namespace bytes16_detail {
template <typename Byte>
Bytes16 each(Byte byte) {
  Bytes16 r;
  for (int k = 0; k < 16; ++k) r.b[k] = static_cast<unsigned char>(byte(k));
  return r;
}
inline unsigned char flag(bool holds) {
  return holds ? 0xFF : 0;
}
}  // namespace bytes16_detail

inline Bytes16 load16(const char* p) {
  Bytes16 r;
  std::memcpy(r.b, p, 16);
  return r;
}
inline void store16(char* p, Bytes16 v) {
  std::memcpy(p, v.b, 16);
}
inline Bytes16 every16(char c) {
  return bytes16_detail::each([c](int) { return static_cast<unsigned char>(c); });
}
inline Bytes16 equal16(Bytes16 v, char c) {
  return bytes16_detail::each(
      [&](int k) { return bytes16_detail::flag(v.b[k] == static_cast<unsigned char>(c)); });
}
inline Bytes16 equal16(Bytes16 a, Bytes16 b) {
  return bytes16_detail::each([&](int k) { return bytes16_detail::flag(a.b[k] == b.b[k]); });
}
inline Bytes16 within16(Bytes16 v, char low, int count) {
  return bytes16_detail::each([&](int k) {
    return bytes16_detail::flag(
        static_cast<unsigned char>(v.b[k] - static_cast<unsigned char>(low)) < count);
  });
}
inline Bytes16 or16(Bytes16 a, Bytes16 b) {
  return bytes16_detail::each([&](int k) { return a.b[k] | b.b[k]; });
}
inline Bytes16 and16(Bytes16 a, Bytes16 b) {
  return bytes16_detail::each([&](int k) { return a.b[k] & b.b[k]; });
}
inline Bytes16 xor16(Bytes16 a, Bytes16 b) {
  return bytes16_detail::each([&](int k) { return a.b[k] ^ b.b[k]; });
}
inline unsigned mask16(Bytes16 flags) {
  unsigned bits = 0;
  for (int k = 0; k < 16; ++k) bits |= unsigned{flags.b[k] >> 7} << k;
  return bits;
}
inline Bytes16 count16(Bytes16 counters, Bytes16 flags) {
  return bytes16_detail::each([&](int k) { return counters.b[k] + (flags.b[k] & 1); });
}
inline std::size_t sum16(Bytes16 counters) {
  std::size_t sum = 0;
  for (int k = 0; k < 16; ++k) sum += counters.b[k];
  return sum;
}
inline Bytes16 nextBytes16(Bytes16 v) {
  return bytes16_detail::each([&](int k) { return k < 15 ? v.b[k + 1] : 0; });
}
inline Bytes16 loadShort16(const char* p, std::size_t n) {
  Bytes16 r{};
  std::memcpy(r.b, p, n);
  return r;
}
#endif

// --- Masks of sixteen bytes ---

// The bytes at p[0, 16) equal to `c`.
inline unsigned byteMask16(const char* p, char c) {
  return mask16(equal16(load16(p), c));
}

// The bytes at p[0, 16) equal to `first` where the next byte is `second`. Reads p[0, 17).
inline unsigned pairMask16(const char* p, char first, char second) {
  return mask16(and16(equal16(load16(p), first), equal16(load16(p + 1), second)));
}

// pairMask16 of the bytes v, given w = nextBytes16(v) or the bytes from the next position on.
inline unsigned pairMaskOf16(Bytes16 v, Bytes16 w, char first, char second) {
  return mask16(and16(equal16(v, first), equal16(w, second)));
}

// The same for two letters in either case: a byte with its 0x20 bit set is the small letter
// only when it is that letter in one case or the other.
inline unsigned foldedPairMask16(const char* p, char first, char second) {
  const Bytes16 caseBit = every16(0x20);
  return mask16(and16(equal16(or16(load16(p), caseBit), static_cast<char>(first | 0x20)),
                      equal16(or16(load16(p + 1), caseBit), static_cast<char>(second | 0x20))));
}

// --- Masks of 64-byte blocks; all 64 bytes at p must be readable ---

// The mask of the bytes that `match` flags, `match` taking and giving sixteen bytes.
template <typename Match>
std::uint64_t blockMask(const char* p, Match match) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= std::uint64_t{mask16(match(load16(p + 16 * i)))} << (16 * i);
  return bits;
}

inline std::uint64_t lineFeeds(const char* p) {
  return blockMask(p, [](Bytes16 v) { return equal16(v, '\n'); });
}

// Carriage returns and line feeds.
inline std::uint64_t lineBreaks(const char* p) {
  return blockMask(p, [](Bytes16 v) { return or16(equal16(v, '\n'), equal16(v, '\r')); });
}

// "!", ";", "'" and '"': where free-form code may end or a character constant begin.
inline std::uint64_t codeMarks(const char* p) {
  return blockMask(p, [](Bytes16 v) {
    return or16(or16(equal16(v, '!'), equal16(v, ';')), or16(equal16(v, '\''), equal16(v, '"')));
  });
}

// Every byte but blanks and tabs.
inline std::uint64_t nonBlanks(const char* p) {
  return ~blockMask(p, [](Bytes16 v) { return or16(equal16(v, ' '), equal16(v, '\t')); });
}

// The bits of the block's first `length` bytes (all of them when length is 64 or more).
inline std::uint64_t firstBytes(std::size_t length) {
  return length >= kBlockSize ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
}

inline std::size_t lowestBit(std::uint64_t bits) {
  return static_cast<std::size_t>(std::countr_zero(bits));
}

// One past the highest bit set; `bits` must not be 0.
inline std::size_t pastHighestBit(std::uint64_t bits) {
  return kBlockSize - static_cast<std::size_t>(std::countl_zero(bits));
}

// --- The capitals rule and blanks, sixteen bytes at a time, eight for short texts ---

// "a" to "z" in capitals: a capital differs from its small letter by 0x20.
inline Bytes16 capitals16(Bytes16 v) {
  return xor16(v, and16(within16(v, 'a', 26), every16(0x20)));
}

// The free-form normal form: capitals, and a blank for each tab (they differ by 0x29).
inline Bytes16 normalized16(Bytes16 v) {
  return xor16(v, or16(and16(within16(v, 'a', 26), every16(0x20)),
                       and16(equal16(v, '\t'), every16('\t' ^ ' '))));
}

// The bytes that a name holds: letters of either case, digits and "_".
inline unsigned nameMask16(const char* p) {
  const Bytes16 v = load16(p);
  return mask16(or16(or16(within16(v, 'A', 26), within16(v, 'a', 26)),
                     or16(within16(v, '0', 10), equal16(v, '_'))));
}

// How many name characters the 16 bytes at p begin with (16 when all of them are).
inline std::size_t leadingNameLength(const char* p) {
  return static_cast<std::size_t>(std::countr_zero(~nameMask16(p) | 0x10000u));
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

inline std::uint64_t loadWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The eight bytes of `w` by the capitals rule: the high bit of each byte in 0x61..0x7A ("a" to
// "z"), moved to the 0x20 bit, flips the letter to its capital.
inline std::uint64_t capitalsOfWord(std::uint64_t w) {
  const std::uint64_t high = 0x80 * kEveryByte;
  const std::uint64_t low7 = w & ~high;
  const std::uint64_t aboveZ = low7 + (0x7F - 0x7A) * kEveryByte;  // high bit: low7 > 0x7A
  const std::uint64_t fromA = low7 + (0x80 - 0x61) * kEveryByte;   // high bit: low7 >= 0x61
  return w ^ ((fromA & ~aboveZ & ~w & high) >> 2);                 // 0x80 >> 2 is 0x20
}

// Copies n bytes by the capitals rule (only "a" to "z" change, each to its capital), reading and
// writing only the n bytes; `to` may be `from`. The last sixteen or eight bytes are taken again,
// overlapping: the rule changes nothing the second time.
inline void copyCapitalized(char* to, const char* from, std::size_t n) {
  if (n >= 16) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) store16(to + i, capitals16(load16(from + i)));
    if (i < n) store16(to + n - 16, capitals16(load16(from + n - 16)));
    return;
  }
  if (n >= 8) {
    const auto copy8 = [&](std::size_t i) {
      const std::uint64_t upper = capitalsOfWord(loadWord(from + i));
      std::memcpy(to + i, &upper, sizeof upper);
    };
    copy8(0);
    copy8(n - 8);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const char c = from[i];
    to[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
  }
}

// The capitals rule over `length` bytes in place.
inline void capitalize(char* text, std::size_t length) {
  copyCapitalized(text, text, length);
}

// One past the last byte of text[first, last) that is not a blank; 0 when all are blanks.
inline std::size_t endOfNonBlank(const char* text, std::size_t first, std::size_t last) {
  while (last >= first + 16) {
    const unsigned nonBlank = mask16(equal16(load16(text + last - 16), ' ')) ^ 0xFFFFu;
    if (nonBlank != 0) return last - 16 + static_cast<std::size_t>(std::bit_width(nonBlank));
    last -= 16;
  }
  const std::uint64_t blanks = 0x20 * kEveryByte;
  while (last >= first + 8) {
    const std::uint64_t nonBlank = loadWord(text + last - 8) ^ blanks;
    if (nonBlank != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return last - static_cast<std::size_t>(std::countl_zero(nonBlank)) / 8;
      }
      break;
    }
    last -= 8;
  }
  while (last > first && text[last - 1] == ' ') --last;
  return last > first ? last : 0;
}

}  // namespace callmap

// Word-at-a-time helpers for the hot loops of the scanner: eight or sixteen bytes are tested or
// changed at once, with the same result as the plain byte loops they replace.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callmap {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

inline std::uint64_t loadWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The high bit of each byte of `w` that lies in 0x61..0x7A ("a" to "z").
inline std::uint64_t smallLetterBits(std::uint64_t w) {
  const std::uint64_t high = 0x80 * kEveryByte;
  const std::uint64_t low7 = w & ~high;
  const std::uint64_t aboveZ = low7 + (0x7F - 0x7A) * kEveryByte;  // high bit: low7 > 0x7A
  const std::uint64_t fromA = low7 + (0x80 - 0x61) * kEveryByte;   // high bit: low7 >= 0x61
  return fromA & ~aboveZ & ~w & high;
}

// Whether a byte of `w` is the capital letter `capital` or its small letter.
inline bool holdsLetter(std::uint64_t w, char capital) {
  const std::uint64_t x =
      (w | (0x20 * kEveryByte)) ^ (static_cast<std::uint8_t>(capital | 0x20) * kEveryByte);
  return ((x - kEveryByte) & ~x & (0x80 * kEveryByte)) != 0;
}

// The capitals rule over `length` bytes: only "a" to "z" change, each to its capital.
inline void capitalize(char* text, std::size_t length) {
#if defined(__SSE2__)
  if (length >= 16) {
    // Sixteen bytes at once: adding 0x80 - 0x61 maps "a" to "z" onto the 26 smallest signed
    // bytes, and nothing else there.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
    const __m128i bound = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const auto capitalize16 = [&](char* p) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i small = _mm_cmplt_epi8(_mm_add_epi8(v, shift), bound);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                       _mm_xor_si128(v, _mm_and_si128(small, caseBit)));
    };
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) capitalize16(text + i);
    // The last sixteen bytes again: the rule changes nothing the second time.
    if (i < length) capitalize16(text + length - 16);
    return;
  }
#endif
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    const std::uint64_t w = loadWord(text + i);
    const std::uint64_t upper = w ^ (smallLetterBits(w) >> 2);  // 0x80 >> 2 is 0x20
    std::memcpy(text + i, &upper, sizeof upper);
  }
  if (i < length && length >= 8) {
    // The last eight bytes again: the rule changes nothing the second time.
    capitalize(text + length - 8, 8);
    return;
  }
  for (; i < length; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 0x20);
  }
}

// Copies n bytes by the capitals rule: the same as a copy and capitalize() after it, in one pass
// that reads and writes only the n bytes.
inline void copyCapitalized(char* to, const char* from, std::size_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
    const __m128i bound = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const auto copy16 = [&](std::size_t i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      const __m128i small = _mm_cmplt_epi8(_mm_add_epi8(v, shift), bound);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                       _mm_xor_si128(v, _mm_and_si128(small, caseBit)));
    };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) copy16(i);
    if (i < n) copy16(n - 16);  // the last sixteen again, overlapping
    return;
  }
#endif
  if (n >= 8) {
    const auto copy8 = [&](std::size_t i) {
      const std::uint64_t w = loadWord(from + i);
      const std::uint64_t upper = w ^ (smallLetterBits(w) >> 2);  // 0x80 >> 2 is 0x20
      std::memcpy(to + i, &upper, sizeof upper);
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) copy8(i);
    if (i < n) copy8(n - 8);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const char c = from[i];
    to[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
  }
}

// One past the last byte of text[first, last) that is not a blank; 0 when all are blanks.
inline std::size_t endOfNonBlank(const char* text, std::size_t first, std::size_t last) {
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  while (last >= first + 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + last - 16));
    const auto nonBlank =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank))) ^ 0xFFFFu;
    if (nonBlank != 0) return last - 16 + static_cast<std::size_t>(std::bit_width(nonBlank));
    last -= 16;
  }
#endif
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

// The bytes of p[0, 64) equal to `a` or `b`, one bit each (bit k for p[k]).
inline std::uint64_t bitsOf(const char* p, char a, char b) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  std::uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
    bits |= static_cast<std::uint64_t>(mask) << (16 * k);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int k = 0; k < 64; ++k) {
    if (p[k] == a || p[k] == b) bits |= std::uint64_t{1} << k;
  }
  return bits;
#endif
}

// The bytes of p[0, 64) equal to `a`, one bit each.
inline std::uint64_t bitsOf(const char* p, char a) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  std::uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, va)));
    bits |= static_cast<std::uint64_t>(mask) << (16 * k);
  }
  return bits;
#else
  return bitsOf(p, a, a);
#endif
}

}  // namespace callmap

// Blocks of 64 bytes, tested at once: bit i of a mask stands for byte i of the block, and all
// 64 bytes at p must be readable. A source line is most often shorter than a block, so a scan
// that goes a block at a time decides most lines in one step, without a loop whose length
// depends on the line (whose end the processor would mispredict).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callmap {

constexpr std::size_t kBlockSize = 64;

namespace block_detail {

#if defined(__SSE2__)
// The mask of the bytes that `match` selects, `match` taking 16 bytes and giving 16 flags.
template <typename Match>
std::uint64_t mask(const char* p, Match match) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    bits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(match(v)))} << (16 * i);
  }
  return bits;
}

inline __m128i equal(__m128i v, char c) {
  return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}
#else
template <typename Test>
std::uint64_t mask(const char* p, Test test) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kBlockSize; ++i) bits |= std::uint64_t{test(p[i])} << i;
  return bits;
}
#endif

}  // namespace block_detail

// Carriage returns and line feeds.
inline std::uint64_t lineBreaks(const char* p) {
#if defined(__SSE2__)
  using block_detail::equal;
  return block_detail::mask(p,
                            [](__m128i v) { return _mm_or_si128(equal(v, '\n'), equal(v, '\r')); });
#else
  return block_detail::mask(p, [](char c) { return c == '\n' || c == '\r'; });
#endif
}

// "!", ";", "'" and '"': where free-form code may end or a character constant begin.
inline std::uint64_t codeMarks(const char* p) {
#if defined(__SSE2__)
  using block_detail::equal;
  return block_detail::mask(p, [](__m128i v) {
    return _mm_or_si128(_mm_or_si128(equal(v, '!'), equal(v, ';')),
                        _mm_or_si128(equal(v, '\''), equal(v, '"')));
  });
#else
  return block_detail::mask(p,
                            [](char c) { return c == '!' || c == ';' || c == '\'' || c == '"'; });
#endif
}

// Every byte but blanks and tabs.
inline std::uint64_t nonBlanks(const char* p) {
#if defined(__SSE2__)
  using block_detail::equal;
  return ~block_detail::mask(p,
                             [](__m128i v) { return _mm_or_si128(equal(v, ' '), equal(v, '\t')); });
#else
  return block_detail::mask(p, [](char c) { return c != ' ' && c != '\t'; });
#endif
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

}  // namespace callmap

#pragma once

// Tests on eight characters at once, held in one 64-bit word with the first
// character in the lowest byte. The reader's hottest loops use them.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DXF::words {

static_assert(std::endian::native == std::endian::little, "the first character must be the lowest byte");

inline constexpr uint64_t kEachByte = 0x0101010101010101ULL;
inline constexpr uint64_t kHighBits = kEachByte * 0x80;
inline constexpr uint64_t kLowBits = kEachByte * 0x7F;

inline uint64_t LoadEight(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// The high bit of every byte equal to `c`, and of no other. Exact in every
// byte: no carry crosses from one byte into the next.
inline uint64_t BytesEqual(uint64_t word, char c) {
  const uint64_t x = word ^ (kEachByte * static_cast<unsigned char>(c));
  return ~(((x & kLowBits) + kLowBits) | x) & kHighBits;
}

// The high bit of every byte that is not an ASCII digit; exact in every byte.
inline uint64_t NonDigitBytes(uint64_t word) {
  const uint64_t x = word ^ (kEachByte * '0');  // digits become 0..9, nothing else does
  return (((x & kLowBits) + kEachByte * 0x76) | x) & kHighBits;
}

// The position of the lowest flagged byte of a mask of high bits, 8 when none is.
inline unsigned FirstFlagged(uint64_t highBits) {
  return highBits ? static_cast<unsigned>(std::countr_zero(highBits)) >> 3 : 8;
}

// A word whose low `count` bytes (0 to 8) are all ones, the others zero.
inline uint64_t LowBytesMask(unsigned count) {
  static constexpr uint64_t kMasks[] = {0,
                                        0xFFULL,
                                        0xFFFFULL,
                                        0xFFFFFFULL,
                                        0xFFFFFFFFULL,
                                        0xFFFFFFFFFFULL,
                                        0xFFFFFFFFFFFFULL,
                                        0xFFFFFFFFFFFFFFULL,
                                        ~uint64_t{0}};
  return kMasks[count < 8 ? count : 8];
}

// The number written by the first `count` digits (0 to 8) of a word, given
// as the word with '0' taken from each of those bytes. They are moved to the
// top, so that the bytes below them read as leading zeros, then combined in
// pairs, fours and eights.
inline uint64_t DigitsValue(uint64_t digitValues, unsigned count) {
  if (count == 0) return 0;
  const uint64_t digits = digitValues << (8 * (8 - count));
  const uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFULL;
  const uint64_t fours = (pairs * 100 + (pairs >> 16)) & 0x0000FFFF0000FFFFULL;
  return (fours * 10000 + (fours >> 32)) & 0xFFFFFFFFULL;
}

// The lines that end in the `blocks` runs of sixteen characters at `p` as
// the line reader counts them: at LF, at a CR not followed by LF. The
// character after them, p[16 * blocks], must be readable. Each of the
// sixteen byte counters gains at most one a step, and the counters are
// summed every 255 steps, before any could wrap.
inline int64_t LineEndsInBlocks(const char* p, size_t blocks) {
  int64_t count = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
  while (blocks > 0) {
    const size_t runs = blocks < 255 ? blocks : 255;
    __m128i counters = zero;
    for (size_t k = 0; k < runs; ++k, p += 16) {
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      const __m128i lineFeeds = _mm_cmpeq_epi8(chars, lf);
      const __m128i loneReturns = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(chars, cr));
      counters = _mm_sub_epi8(_mm_sub_epi8(counters, lineFeeds), loneReturns);
    }
    const __m128i sums = _mm_sad_epu8(counters, zero);
    count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    blocks -= runs;
  }
#else
  for (const char* end = p + 16 * blocks; p < end; ++p) count += (p[0] == '\n') | ((p[0] == '\r') & (p[1] != '\n'));
#endif
  return count;
}

// One bit per line end (CR or LF) among the sixteen characters at `p`, the
// lowest bit for the first character. All sixteen must be readable.
inline uint32_t LineEndsInSixteen(const char* p) {
#if defined(__SSE2__)
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(chars, _mm_set1_epi8('\r')));
  return static_cast<uint32_t>(_mm_movemask_epi8(ends));
#else
  uint32_t mask = 0;
  for (unsigned i = 0; i < 16; ++i)
    if (p[i] == '\n' || p[i] == '\r') mask |= 1u << i;
  return mask;
#endif
}

// One bit per byte above 0x7F among the sixteen characters at `p`, the
// lowest bit for the first character. All sixteen must be readable.
inline uint32_t HighBytesInSixteen(const char* p) {
#if defined(__SSE2__)
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
#else
  uint32_t mask = 0;
  for (unsigned i = 0; i < 16; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) mask |= 1u << i;
  return mask;
#endif
}

// True when none of the 64 characters at `p` is outside ASCII.
inline bool SixtyFourAscii(const char* p) {
#if defined(__SSE2__)
  const auto load = [p](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)); };
  return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(load(0), load(1)), _mm_or_si128(load(2), load(3)))) == 0;
#else
  uint64_t any = 0;
  for (int k = 0; k < 8; ++k) any |= LoadEight(p + 8 * k);
  return (any & kHighBits) == 0;
#endif
}

}  // namespace DXF::words

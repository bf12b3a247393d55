#pragma once
// Sixteen bytes of text at a time, for the loops that fold or check long names (paths in the
// logs). Only where the compiler has SSE2; callers keep a byte-wise loop beside it.

#ifdef __SSE2__
#include <emmintrin.h>

inline __m128i loadBlock(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// The block folded to ASCII lower case, as toCLower folds each byte: only 'A'..'Z' change.
inline __m128i lowerBlock(__m128i block) {
    // 'A'..'Z' are the bytes whose distance above 'A' is at most 25, compared without sign.
    const __m128i fromA = _mm_sub_epi8(block, _mm_set1_epi8('A'));
    const __m128i upper = _mm_cmpeq_epi8(_mm_min_epu8(fromA, _mm_set1_epi8(25)), fromA);
    return _mm_or_si128(block, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
}
#endif

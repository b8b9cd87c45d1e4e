// a * b / 255 for 8-bit values, rounded to nearest, without a division:
// with t = a * b + 128, (t + (t >> 8)) >> 8 equals (a * b + 127) / 255 for
// every a and b. Premultiplying and compositing both round this way.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the compiler can build single functions for AVX2 (called only after
// asking the processor).
#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__) && defined(__GNUC__)
#include <immintrin.h>
#define VX_AVX2_TARGET __attribute__((target("avx2")))
#endif

inline int Scale255(int a, int b) {
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

#if defined(__SSE2__)
// The same in each 16-bit lane, the lanes holding 0 to 255.
inline __m128i Scale255(__m128i a, __m128i b) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
#endif

#if defined(VX_AVX2_TARGET)
VX_AVX2_TARGET inline __m256i Scale255(__m256i a, __m256i b) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}
#endif

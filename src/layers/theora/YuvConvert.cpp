#include "layers/theora/YuvConvert.h"

#include <cstddef>

#if defined(__SSE2__)
#define PH_YUV_SSE2 1
#include <emmintrin.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PH_YUV_AVX2 1
#include <immintrin.h>
#endif
#else
#define PH_YUV_SSE2 0
#endif

namespace Theora {

namespace {

ConversionTables buildTables() {
    ConversionTables t{};
    for (int i = 0; i < 256; ++i) {
        // Arithmetic right shift of the rounded 16.16 products.
        t.yTable[i] = ((i - 16) * 76284 + 32768) >> 16;
        t.bFromCb[i] = ((i - 128) * 132252 + 32768) >> 16;
        t.gFromCb[i] = ((i - 128) * 25625 + 32768) >> 16;
        t.gFromCr[i] = ((i - 128) * 53281 + 32768) >> 16;
        t.rFromCr[i] = ((i - 128) * 104596 + 32768) >> 16;
    }
    for (int v = -320; v <= 703; ++v)
        t.clampStorage[v + 320] = uint8_t(v < 1 ? 0 : v > 254 ? 255 : v);
    return t;
}

inline uint32_t pack(const ConversionTables& t, int32_t y, int32_t b, int32_t g, int32_t r, uint32_t alpha) {
    return uint32_t(t.clamp(y + b)) | uint32_t(t.clamp(y - g)) << 8 | uint32_t(t.clamp(y + r)) << 16 | alpha << 24;
}

// Horizontal and vertical chroma subsampling as shifts (0 or 1).
int shiftX(const Planes& p) { return p.cWidth * 2 <= p.yWidth + 1 && p.cWidth < p.yWidth ? 1 : 0; }
int shiftY(const Planes& p) { return p.cHeight * 2 <= p.yHeight + 1 && p.cHeight < p.yHeight ? 1 : 0; }

// Opaque pictures go a run of pixels at a time: the chroma terms of a block
// are looked up once and spread over its two columns, then every pixel is
// plain arithmetic on contiguous arrays, which the compiler turns into
// vector code. The luma term is the yTable formula itself and the clamp is
// the clamping table's rule (0 below 1, 255 above 254), so the bytes are
// exactly those of the per-pixel conversion.
constexpr int kRun = 256;   // pixels per run (even)

inline int32_t clampByte(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The rows of the 2 x 2 blocks starting at row i of a 4:2:0 region: two luma
// rows, the chroma rows under them, and two output rows. In a region of odd
// height the last pair has one row, given twice.
struct RowPair {
    bool two;
    const uint8_t *y0, *y1, *cb, *cr;
    uint32_t *d0, *d1;
    RowPair(const Planes& p, const Region& r, int i, uint32_t* out, int outStride) : two(i + 1 < r.height) {
        y0 = p.y + std::ptrdiff_t(r.y + i) * p.yStride + r.x;
        y1 = two ? y0 + p.yStride : y0;
        const std::ptrdiff_t c = std::ptrdiff_t((r.y + i) >> 1) * p.cStride + (r.x >> 1);
        cb = p.cb + c;
        cr = p.cr + c;
        d0 = out + std::ptrdiff_t(i) * outStride;
        d1 = two ? d0 + outStride : d0;
    }
};

void convertRowRun(const uint8_t* y, const int32_t* b, const int32_t* g, const int32_t* r, uint32_t* out, int n) {
    for (int j = 0; j < n; ++j) {
        const int32_t l = ((int32_t(y[j]) - 16) * 76284 + 32768) >> 16;
        out[j] = uint32_t(clampByte(l + b[j])) | uint32_t(clampByte(l - g[j])) << 8 |
                 uint32_t(clampByte(l + r[j])) << 16 | 0xFF000000u;
    }
}

}  // namespace

namespace detail {

void convertOpaqueBlocksScalar(const Planes& p, const Region& region, uint32_t* out, int outStride) {
    const ConversionTables& t = conversionTables();
    int32_t b[kRun], g[kRun], r[kRun];
    for (int i = 0; i < region.height; i += 2) {
        const RowPair rows(p, region, i, out, outStride);
        for (int j = 0; j < region.width; j += kRun) {
            const int n = region.width - j < kRun ? region.width - j : kRun;
            for (int k = 0; k < n; k += 2) {
                const int cb = rows.cb[(j + k) >> 1], cr = rows.cr[(j + k) >> 1];
                b[k] = b[k + 1] = t.bFromCb[cb];
                g[k] = g[k + 1] = t.gFromCb[cb] + t.gFromCr[cr];
                r[k] = r[k + 1] = t.rFromCr[cr];
            }
            convertRowRun(rows.y0 + j, b, g, r, rows.d0 + j, n);
            if (rows.two)
                convertRowRun(rows.y1 + j, b, g, r, rows.d1 + j, n);
        }
    }
}

#if PH_YUV_SSE2
namespace {

// ((x * c + 32768) >> 16) for 16-bit x and c, exactly: the high half of the
// 32-bit product plus the rounding carry out of its low half. Coefficients
// of 65536 and more are split into whole multiples of x plus a 16-bit rest.
inline __m128i mulRound(__m128i x, int16_t c) {
    const __m128i k = _mm_set1_epi16(c);
    return _mm_add_epi16(_mm_mulhi_epi16(x, k), _mm_srli_epi16(_mm_mullo_epi16(x, k), 15));
}

// yTable[y] + 19 for the luma bytes as words y x 256 + 192: the unsigned
// product's high half with 298 / 256 gives exactly the table's rounded 16.16
// value for every y (the test of all 256 values holds it to that), in one
// multiply instead of three; the - 19 is folded into the chroma terms.
constexpr int kLumaBias = 19;
inline __m128i lumaTerm(__m128i yTimes256Plus192) { return _mm_mulhi_epu16(yTimes256Plus192, _mm_set1_epi16(298)); }

// Sixteen pixels of one row from their luma bytes and the chroma terms of
// their eight blocks, each term spread over its two columns (lo: pixels 0-7,
// hi: 8-15). packus clamps exactly as the clamping table does.
template <bool Stream>
inline void store(__m128i* d, __m128i v) {
    if constexpr (Stream)
        _mm_stream_si128(d, v);
    else
        _mm_storeu_si128(d, v);
}

template <bool Stream>
inline void convertSixteen(const uint8_t* y, __m128i bLo, __m128i bHi, __m128i gLo, __m128i gHi, __m128i rLo,
                           __m128i rHi, uint32_t* out) {
    const __m128i low = _mm_set1_epi8(char(192));
    const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i lLo = lumaTerm(_mm_unpacklo_epi8(low, luma));
    const __m128i lHi = lumaTerm(_mm_unpackhi_epi8(low, luma));
    const __m128i b = _mm_packus_epi16(_mm_add_epi16(lLo, bLo), _mm_add_epi16(lHi, bHi));
    const __m128i g = _mm_packus_epi16(_mm_sub_epi16(lLo, gLo), _mm_sub_epi16(lHi, gHi));
    const __m128i r = _mm_packus_epi16(_mm_add_epi16(lLo, rLo), _mm_add_epi16(lHi, rHi));
    const __m128i a = _mm_set1_epi8(char(0xFF));
    const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
    const __m128i raLo = _mm_unpacklo_epi8(r, a), raHi = _mm_unpackhi_epi8(r, a);
    __m128i* d = reinterpret_cast<__m128i*>(out);
    store<Stream>(d, _mm_unpacklo_epi16(bgLo, raLo));
    store<Stream>(d + 1, _mm_unpackhi_epi16(bgLo, raLo));
    store<Stream>(d + 2, _mm_unpacklo_epi16(bgHi, raHi));
    store<Stream>(d + 3, _mm_unpackhi_epi16(bgHi, raHi));
}

template <bool Stream>
void convertWideColumns(const Planes& p, const Region& region, int wide, uint32_t* out, int outStride) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i bias = _mm_set1_epi16(kLumaBias);
    for (int i = 0; i < region.height; i += 2) {
        const RowPair rows(p, region, i, out, outStride);
        for (int j = 0; j < wide; j += 16) {
            const __m128i cb = _mm_sub_epi16(
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.cb + (j >> 1))), zero), half);
            const __m128i cr = _mm_sub_epi16(
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.cr + (j >> 1))), zero), half);
            // bFromCb: 132252 = 2 x 65536 + 1180; gFromCr: 53281 = 65536 - 12255;
            // rFromCr: 104596 = 2 x 65536 - 26476.
            // Each with the luma term's bias taken off (added, for green).
            const __m128i b = _mm_add_epi16(_mm_sub_epi16(_mm_add_epi16(cb, cb), bias), mulRound(cb, 1180));
            const __m128i g = _mm_add_epi16(_mm_add_epi16(mulRound(cb, 25625), bias),
                                            _mm_add_epi16(cr, mulRound(cr, -12255)));
            const __m128i r = _mm_add_epi16(_mm_sub_epi16(_mm_add_epi16(cr, cr), bias), mulRound(cr, -26476));
            const __m128i bLo = _mm_unpacklo_epi16(b, b), bHi = _mm_unpackhi_epi16(b, b);
            const __m128i gLo = _mm_unpacklo_epi16(g, g), gHi = _mm_unpackhi_epi16(g, g);
            const __m128i rLo = _mm_unpacklo_epi16(r, r), rHi = _mm_unpackhi_epi16(r, r);
            convertSixteen<Stream>(rows.y0 + j, bLo, bHi, gLo, gHi, rLo, rHi, rows.d0 + j);
            if (rows.two)
                convertSixteen<Stream>(rows.y1 + j, bLo, bHi, gLo, gHi, rLo, rHi, rows.d1 + j);
        }
    }
}

#if PH_YUV_AVX2
// The same arithmetic on 256-bit registers, 32 pixels at a time, for
// processors that have AVX2 (chosen at run time). The byte and word unpacks
// work within each 128-bit half, so each half holds sixteen neighbouring
// pixels and the halves are put back in order only when stored.
#define PH_AVX2 __attribute__((target("avx2")))

PH_AVX2 inline __m256i mulRound(__m256i x, int16_t c) {
    const __m256i k = _mm256_set1_epi16(c);
    return _mm256_add_epi16(_mm256_mulhi_epi16(x, k), _mm256_srli_epi16(_mm256_mullo_epi16(x, k), 15));
}

template <bool Stream>
PH_AVX2 inline void store(__m256i* d, __m256i v) {
    if constexpr (Stream)
        _mm256_stream_si256(d, v);
    else
        _mm256_storeu_si256(d, v);
}

template <bool Stream>
PH_AVX2 inline void convertThirtyTwo(const uint8_t* y, __m256i bLo, __m256i bHi, __m256i gLo, __m256i gHi,
                                     __m256i rLo, __m256i rHi, uint32_t* out) {
    const __m256i low = _mm256_set1_epi8(char(192));
    const __m256i k = _mm256_set1_epi16(298);
    const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
    const __m256i lLo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(low, luma), k);
    const __m256i lHi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(low, luma), k);
    const __m256i b = _mm256_packus_epi16(_mm256_add_epi16(lLo, bLo), _mm256_add_epi16(lHi, bHi));
    const __m256i g = _mm256_packus_epi16(_mm256_sub_epi16(lLo, gLo), _mm256_sub_epi16(lHi, gHi));
    const __m256i r = _mm256_packus_epi16(_mm256_add_epi16(lLo, rLo), _mm256_add_epi16(lHi, rHi));
    const __m256i a = _mm256_set1_epi8(char(0xFF));
    const __m256i bgLo = _mm256_unpacklo_epi8(b, g), bgHi = _mm256_unpackhi_epi8(b, g);
    const __m256i raLo = _mm256_unpacklo_epi8(r, a), raHi = _mm256_unpackhi_epi8(r, a);
    const __m256i p0 = _mm256_unpacklo_epi16(bgLo, raLo), p1 = _mm256_unpackhi_epi16(bgLo, raLo);
    const __m256i p2 = _mm256_unpacklo_epi16(bgHi, raHi), p3 = _mm256_unpackhi_epi16(bgHi, raHi);
    __m256i* d = reinterpret_cast<__m256i*>(out);
    store<Stream>(d, _mm256_permute2x128_si256(p0, p1, 0x20));       // pixels 0-7
    store<Stream>(d + 1, _mm256_permute2x128_si256(p2, p3, 0x20));   // 8-15
    store<Stream>(d + 2, _mm256_permute2x128_si256(p0, p1, 0x31));   // 16-23
    store<Stream>(d + 3, _mm256_permute2x128_si256(p2, p3, 0x31));   // 24-31
}

template <bool Stream>
PH_AVX2 void convertWideColumnsAvx2(const Planes& p, const Region& region, int wide, uint32_t* out, int outStride) {
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i bias = _mm256_set1_epi16(kLumaBias);
    for (int i = 0; i < region.height; i += 2) {
        const RowPair rows(p, region, i, out, outStride);
        for (int j = 0; j < wide; j += 32) {
            // Sixteen chroma samples as words: the low half for pixels 0-15,
            // the high half for 16-31, as the luma unpacks lay them out.
            const __m256i cb = _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.cb + (j >> 1)))), half);
            const __m256i cr = _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.cr + (j >> 1)))), half);
            const __m256i b = _mm256_add_epi16(_mm256_sub_epi16(_mm256_add_epi16(cb, cb), bias), mulRound(cb, 1180));
            const __m256i g = _mm256_add_epi16(_mm256_add_epi16(mulRound(cb, 25625), bias),
                                               _mm256_add_epi16(cr, mulRound(cr, -12255)));
            const __m256i r = _mm256_add_epi16(_mm256_sub_epi16(_mm256_add_epi16(cr, cr), bias), mulRound(cr, -26476));
            const __m256i bLo = _mm256_unpacklo_epi16(b, b), bHi = _mm256_unpackhi_epi16(b, b);
            const __m256i gLo = _mm256_unpacklo_epi16(g, g), gHi = _mm256_unpackhi_epi16(g, g);
            const __m256i rLo = _mm256_unpacklo_epi16(r, r), rHi = _mm256_unpackhi_epi16(r, r);
            convertThirtyTwo<Stream>(rows.y0 + j, bLo, bHi, gLo, gHi, rLo, rHi, rows.d0 + j);
            if (rows.two)
                convertThirtyTwo<Stream>(rows.y1 + j, bLo, bHi, gLo, gHi, rLo, rHi, rows.d1 + j);
        }
    }
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

}  // namespace

bool convertOpaqueBlocksVector(const Planes& p, const Region& region, uint32_t* out, int outStride, bool widest) {
    // A picture is written once and read much later (by the texture upload),
    // after megabytes of other work: aligned rows bypass the cache instead of
    // first fetching the lines they overwrite.
    const uintptr_t rowBytes = uintptr_t(outStride) * 4;
    int wide = 0;   // columns done by the vector code
#if PH_YUV_AVX2
    if (widest && haveAvx2()) {
        wide = region.width & ~31;
        if (((reinterpret_cast<uintptr_t>(out) | rowBytes) & 31) == 0) {
            convertWideColumnsAvx2<true>(p, region, wide, out, outStride);
            _mm_sfence();
        } else {
            convertWideColumnsAvx2<false>(p, region, wide, out, outStride);
        }
    }
#endif
    if (wide == 0) {
        wide = region.width & ~15;
        if (((reinterpret_cast<uintptr_t>(out) | rowBytes) & 15) == 0) {
            convertWideColumns<true>(p, region, wide, out, outStride);
            _mm_sfence();
        } else {
            convertWideColumns<false>(p, region, wide, out, outStride);
        }
    }
    if (wide < region.width)
        convertOpaqueBlocksScalar(p, {region.x + wide, region.y, region.width - wide, region.height}, out + wide,
                                  outStride);
    return true;
}
#else
bool convertOpaqueBlocksVector(const Planes&, const Region&, uint32_t*, int, bool) { return false; }
#endif

}  // namespace detail

namespace {

void convertOpaqueBlocks(const Planes& p, const Region& region, uint32_t* out, int outStride) {
    if (!detail::convertOpaqueBlocksVector(p, region, out, outStride))
        detail::convertOpaqueBlocksScalar(p, region, out, outStride);
}

}  // namespace

const ConversionTables& conversionTables() {
    static const ConversionTables tables = buildTables();
    return tables;
}

bool regionFits(const Planes& p, const Region& r) {
    if (!p.y || !p.cb || !p.cr || r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0)
        return false;
    if (p.yStride < p.yWidth || p.cStride < p.cWidth || p.yWidth <= 0 || p.yHeight <= 0)
        return false;
    if (int64_t(r.x) + r.width > p.yWidth || int64_t(r.y) + r.height > p.yHeight)
        return false;
    // Every luma sample of the region needs its chroma sample.
    const int sx = shiftX(p), sy = shiftY(p);
    return ((r.x + r.width - 1) >> sx) < p.cWidth && ((r.y + r.height - 1) >> sy) < p.cHeight;
}

void convertPerPixel(const Planes& p, const Region& r, bool alpha, uint32_t* out, int outStride) {
    const ConversionTables& t = conversionTables();
    const int sx = shiftX(p), sy = shiftY(p);
    const int w = outputWidthOf(r.width, alpha);
    for (int i = 0; i < r.height; ++i) {
        const int row = r.y + i;
        const uint8_t* yRow = p.y + std::ptrdiff_t(row) * p.yStride;
        const uint8_t* cbRow = p.cb + std::ptrdiff_t(row >> sy) * p.cStride;
        const uint8_t* crRow = p.cr + std::ptrdiff_t(row >> sy) * p.cStride;
        uint32_t* dst = out + std::ptrdiff_t(i) * outStride;
        for (int j = 0; j < w; ++j) {
            const int col = r.x + j;
            const int cb = cbRow[col >> sx], cr = crRow[col >> sx];
            uint32_t a = 255;
            if (alpha)
                a = t.clamp(t.yTable[yRow[col + w]] + t.rFromCr[crRow[(col + w) >> sx]]);
            dst[j] = pack(t, t.yTable[yRow[col]], t.bFromCb[cb], t.gFromCb[cb] + t.gFromCr[cr], t.rFromCr[cr], a);
        }
    }
}

void convertBlocks(const Planes& p, const Region& r, bool alpha, uint32_t* out, int outStride) {
    const int w = outputWidthOf(r.width, alpha);
    // Blocks line up with the chroma samples only for 4:2:0 pictures whose
    // region starts on even samples (and, for alpha, whose halves do too).
    if (shiftX(p) != 1 || shiftY(p) != 1 || (r.x | r.y) & 1 || (alpha && (w & 1))) {
        convertPerPixel(p, r, alpha, out, outStride);
        return;
    }
    if (!alpha) {
        convertOpaqueBlocks(p, r, out, outStride);
        return;
    }
    const ConversionTables& t = conversionTables();
    const int alphaChroma = w / 2;   // chroma columns between a pixel and its alpha
    for (int i = 0; i < r.height; i += 2) {
        const RowPair rows(p, r, i, out, outStride);
        const uint8_t *y0 = rows.y0, *y1 = rows.y1, *cbRow = rows.cb, *crRow = rows.cr;
        uint32_t *d0 = rows.d0, *d1 = rows.d1;
        for (int j = 0; j < w; j += 2) {
            const int k = j >> 1;
            const int32_t b = t.bFromCb[cbRow[k]];
            const int32_t g = t.gFromCb[cbRow[k]] + t.gFromCr[crRow[k]];
            const int32_t rr = t.rFromCr[crRow[k]];
            uint32_t a00 = 255, a01 = 255, a10 = 255, a11 = 255;
            if (alpha) {
                const int32_t ra = t.rFromCr[crRow[k + alphaChroma]];
                a00 = t.clamp(t.yTable[y0[j + w]] + ra);
                a01 = t.clamp(t.yTable[y0[j + 1 + w]] + ra);
                a10 = t.clamp(t.yTable[y1[j + w]] + ra);
                a11 = t.clamp(t.yTable[y1[j + 1 + w]] + ra);
            }
            // With an odd width or height the last block is written in part.
            d1[j] = pack(t, t.yTable[y1[j]], b, g, rr, a10);
            d0[j] = pack(t, t.yTable[y0[j]], b, g, rr, a00);
            if (j + 1 < w) {
                d1[j + 1] = pack(t, t.yTable[y1[j + 1]], b, g, rr, a11);
                d0[j + 1] = pack(t, t.yTable[y0[j + 1]], b, g, rr, a01);
            }
        }
    }
}

}  // namespace Theora

// The movie frames' colour conversion.
#include "System/Movie/YuvConverter.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__) && defined(__x86_64__)
// The vector path is built only for x86-64 targets with SSE2; other targets use the scalar
// functions below, which produce the same bytes.
#define QM_YUV_SSE2 1
#include <emmintrin.h>
#endif

namespace {

// Values are fixed point with 6 fraction bits: Scaled(1.164, 219) is 16315, which shifts down to
// 254.
int16_t Scaled(double factor, int value)
{
    // Truncation toward zero after adding one half, as the tables have always been built.
    return static_cast<int16_t>(factor * 64.0 * value + 0.5);
}

YuvTables BuildTables()
{
    YuvTables t{};
    for (int i = 0; i < 256; ++i) {
        int16_t y = Scaled(1.164, i - 16);
        // Lanes are B, G, R, A: Cb adds to blue and green, Cr adds to green and red, and luma is
        // the same in all three colour lanes.
        t.y[i] = {y, y, y, 0};
        // Only Cb's alpha lane is set, and 16383 shifts down to 255, so every pixel comes out
        // opaque.
        t.cb[i] = {Scaled(2.018, i - 128), Scaled(-0.391, i - 128), 0, 16383};
        t.cr[i] = {0, Scaled(-0.813, i - 128), Scaled(1.596, i - 128), 0};
    }
    return t;
}

#if !defined(QM_YUV_SSE2)
// Saturates like _mm_adds_epi16, and Channel clamps like _mm_packus_epi16 after the shift, so this
// path matches the SSE2 one.
int16_t AddSaturated(int a, int b) { return static_cast<int16_t>(std::clamp(a + b, -32768, 32767)); }

uint8_t Channel(int16_t lane) { return static_cast<uint8_t>(std::clamp(lane >> 6, 0, 255)); }

void StorePixel(uint8_t* out, const YuvLanes& y, const YuvLanes& chroma)
{
    out[0] = Channel(AddSaturated(y.b, chroma.b));
    out[1] = Channel(AddSaturated(y.g, chroma.g));
    out[2] = Channel(AddSaturated(y.r, chroma.r));
    out[3] = Channel(AddSaturated(y.a, chroma.a));
}
#endif

} // namespace

const YuvTables& GetYuvTables()
{
    // Built once, on the first call; C++ makes the initialisation of a local static thread-safe.
    static const YuvTables tables = BuildTables();
    return tables;
}

#if defined(QM_YUV_SSE2)

void YuvRowToBgra(uint8_t* destination, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width)
{
    const YuvTables& t = GetYuvTables();
    // Non-temporal 8-byte stores are used only when the destination is 8-byte aligned; otherwise
    // plain stores are used.
    const bool streamable = (reinterpret_cast<uintptr_t>(destination) & 7) == 0;
    int x = 0;
    // Both pixels of a pair share one chroma sample at x >> 1, because 4:2:0 halves the chroma
    // width.
    for (; x + 1 < width; x += 2) {
        // Both pixels of the pair in one register: lanes B G R A of the left, then of the right.
        __m128i chroma = _mm_adds_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&t.cb[cb[x >> 1]])),
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&t.cr[cr[x >> 1]])));
        chroma = _mm_unpacklo_epi64(chroma, chroma);
        __m128i luma = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&t.y[y[x]])),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&t.y[y[x + 1]])));
        // A saturating add, then an arithmetic shift drops the 6 fraction bits, and packus clamps
        // each lane to 0..255.
        __m128i lanes = _mm_srai_epi16(_mm_adds_epi16(luma, chroma), 6);
        __m128i bytes = _mm_packus_epi16(lanes, lanes);
        uint8_t* out = destination + x * 4;
        if (streamable)
            _mm_stream_si64(reinterpret_cast<long long*>(out), _mm_cvtsi128_si64(bytes));
        else
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    }
    // An odd width leaves one last pixel, and only the low 4 of its 8 packed bytes are written.
    if (x < width) {
        __m128i chroma = _mm_adds_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&t.cb[cb[x >> 1]])),
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&t.cr[cr[x >> 1]])));
        __m128i luma = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&t.y[y[x]]));
        __m128i lanes = _mm_srai_epi16(_mm_adds_epi16(luma, chroma), 6);
        __m128i bytes = _mm_packus_epi16(lanes, lanes);
        int32_t pixel = _mm_cvtsi128_si32(bytes);
        __builtin_memcpy(destination + x * 4, &pixel, 4);
    }
}

#else

void YuvRowToBgra(uint8_t* destination, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width)
{
    const YuvTables& t = GetYuvTables();
    for (int x = 0; x < width; ++x) {
        const YuvLanes& b = t.cb[cb[x >> 1]];
        const YuvLanes& r = t.cr[cr[x >> 1]];
        YuvLanes chroma{AddSaturated(b.b, r.b), AddSaturated(b.g, r.g), AddSaturated(b.r, r.r), AddSaturated(b.a, r.a)};
        StorePixel(destination + x * 4, t.y[y[x]], chroma);
    }
}

#endif

void YuvToBgra(uint8_t* destination, int destinationStride, const uint8_t* y, int yStride, const uint8_t* cb,
               const uint8_t* cr, int chromaStride, int width, int height)
{
    for (int i = 0; i < height; ++i) {
        // Two rows share each chroma row: rows 4 and 5 both read chroma row 2.
        const std::ptrdiff_t chromaRow = static_cast<std::ptrdiff_t>(i / 2) * chromaStride;
        YuvRowToBgra(destination + static_cast<std::ptrdiff_t>(i) * destinationStride,
                     y + static_cast<std::ptrdiff_t>(i) * yStride, cb + chromaRow, cr + chromaRow, width);
    }
#if defined(QM_YUV_SSE2)
    // The rows went out with non-temporal stores: make them visible before the frame is handed on.
    _mm_sfence();
#endif
}

// Memory layout of the surface formats the platform stores.
#include "Platform/D3D9/SurfaceFormat.h"

#include <cstring>

namespace {

// Unpacks a 5:6:5 colour into B, G, R bytes by copying each field's top bits into its low bits, so
// the full range reaches 0 to 255. For example, r = 31 gives (31 << 3) | (31 >> 2) = 248 | 7 =
// 255, and g = 63 gives 252 | 3 = 255.
void Expand565(uint16_t c, uint8_t out[3])
{
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    out[0] = static_cast<uint8_t>((b << 3) | (b >> 2));
    out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    out[2] = static_cast<uint8_t>((r << 3) | (r >> 2));
}

// The colour half of a block: 16 B, G, R, A texels (alpha 255 or 0 for DXT1's transparent index).
void DecodeColorBlock(const uint8_t* block, bool dxt1, uint8_t texels[16][4])
{
    // The two endpoint colours are little-endian 16-bit values in bytes 0 to 3; the texel indices
    // follow in bytes 4 to 7.
    uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
    uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
    uint8_t palette[4][4];
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    palette[0][3] = palette[1][3] = 255;
    // Non-DXT1 colour halves always take four-colour mode. DXT1 takes it only when c0 > c1 as
    // unsigned numbers, so equal endpoints fall into the three-colour branch.
    if (!dxt1 || c0 > c1) {
        for (int i = 0; i < 3; ++i) {
            // The two middle colours sit at one third and two thirds of the way between the
            // endpoints; channels 255 and 0 give 170 and 85.
            palette[2][i] = static_cast<uint8_t>((2 * palette[0][i] + palette[1][i]) / 3);
            palette[3][i] = static_cast<uint8_t>((palette[0][i] + 2 * palette[1][i]) / 3);
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int i = 0; i < 3; ++i) {
            // With endpoint channels 255 and 0, the midpoint is 127.
            palette[2][i] = static_cast<uint8_t>((palette[0][i] + palette[1][i]) / 2);
            palette[3][i] = 0;
        }
        palette[2][3] = 255;
        palette[3][3] = 0;
    }
    // Each texel has a 2-bit index at bits 2t and 2t + 1, in row-major order, so t = 4 starts the
    // second row; block[7] is widened before the shift by 24.
    uint32_t indices =
        static_cast<uint32_t>(block[4] | (block[5] << 8) | (block[6] << 16)) | (static_cast<uint32_t>(block[7]) << 24);
    for (int t = 0; t < 16; ++t)
        std::memcpy(texels[t], palette[(indices >> (2 * t)) & 3], 4);
}

} // namespace

void DecodeDxtToBgra(D3DFORMAT format, const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* bgra)
{
    const size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    // The block count rounds up, so a width of 5 needs 2 block columns.
    const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
            // Block rows are packed with no gap, matching FormatPitch.
            const uint8_t* block = blocks + (static_cast<size_t>(by) * bw + bx) * blockBytes;
            uint8_t texels[16][4];
            if (format == D3DFMT_DXT1) {
                DecodeColorBlock(block, true, texels);
            } else {
                // DXT3 and DXT5 keep alpha in the first 8 bytes and colour in the last 8.
                DecodeColorBlock(block + 8, false, texels);
                if (format == D3DFMT_DXT3) {
                    for (int t = 0; t < 16; ++t) {
                        // DXT3 stores explicit 4-bit alpha, two texels per byte with the low
                        // nibble first; multiplying by 17 maps 15 to 255.
                        uint32_t a = (block[t / 2] >> ((t & 1) * 4)) & 15;
                        texels[t][3] = static_cast<uint8_t>(a * 17);
                    }
                } else {
                    uint8_t a[8] = {block[0], block[1]};
                    // When a0 > a1, six interpolated steps fill indices 2 to 7; for a0 = 255 and
                    // a1 = 0, i = 1 gives 1530 / 7 = 218.
                    if (a[0] > a[1]) {
                        for (int i = 1; i < 7; ++i)
                            a[i + 1] = static_cast<uint8_t>(((7 - i) * a[0] + i * a[1]) / 7);
                    } else {
                        for (int i = 1; i < 5; ++i)
                            a[i + 1] = static_cast<uint8_t>(((5 - i) * a[0] + i * a[1]) / 5);
                        // The six-value mode reserves its last two indices for fully transparent
                        // and fully opaque.
                        a[6] = 0;
                        a[7] = 255;
                    }
                    // The 16 alpha indices take 3 bits each, 48 bits in all from bytes 2 to 7, and
                    // texel t reads bits 3t to 3t + 2.
                    uint64_t bits = 0;
                    for (int i = 0; i < 6; ++i)
                        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
                    for (int t = 0; t < 16; ++t)
                        texels[t][3] = a[(bits >> (3 * t)) & 7];
                }
            }
            for (int t = 0; t < 16; ++t) {
                uint32_t x = bx * 4 + (t & 3), y = by * 4 + (t >> 2);
                // Edge blocks of an image whose size is not a multiple of 4 hold texels past the
                // image, and these are dropped; output rows are exactly width × 4 bytes.
                if (x < width && y < height)
                    std::memcpy(bgra + (static_cast<size_t>(y) * width + x) * 4, texels[t], 4);
            }
        }
    }
}

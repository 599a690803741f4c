// Textures on the device: files decoded by D3DX and drawn (compressed upload and the CPU
// decoder alike), lock rules by pool and usage, and copies between surfaces.
#include "Platform/D3D9/D3D9Device.h"
#include "Platform/D3D9/D3D9Testing.h"
#include "Platform/D3DX/D3DX9.h"
#include "Support/GraphicsFixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// 4 x 4 DXT3: alpha of texel t is t * 17; colours red, blue and the two thirds between them.
std::string Dxt3File()
{
    // A 128-byte DDS header, its fields written as 32-bit words at fixed offsets by put, followed
    // by a single 16-byte DXT3 block that covers the whole 4 x 4 image.
    std::string h(128, '\0');
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&h[at], &v, 4); };
    std::memcpy(&h[0], "DDS ", 4);
    put(4, 124);
    put(8, 0x1007);
    put(12, 4);
    put(16, 4);
    put(76, 32);
    put(80, 0x4);
    std::memcpy(&h[84], "DXT3", 4);
    const uint8_t block[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                               0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    return h + std::string(reinterpret_cast<const char*>(block), 16);
}

using TextureTest = DeviceTest;

// The same file must draw the same texels whether the device uploads the DXT3 data compressed or
// decodes it on the CPU; in both passes the texture still reports D3DFMT_DXT3.
TEST_F(TextureTest, CompressedTexturesDrawTheSameWithOrWithoutS3TC)
{
    const std::string file = Dxt3File();
    // The expected colour depends only on the column: texel t takes rgb[t % 4].
    const uint32_t rgb[4] = {0xFF0000, 0x0000FF, 0xAA0055, 0x5500AA};
    for (bool compressed : {true, false}) {
        SCOPED_TRACE(compressed ? "compressed upload" : "decoded on the CPU");
        D3D9SetCompressedTextureUpload(m_pDevice, compressed);
        IDirect3DTexture9* texture = nullptr;
        D3DXIMAGE_INFO info{};
        // Zero width and height and D3DFMT_UNKNOWN take the size and format from the file, with
        // one mip level, so the texture stays DXT3 instead of being converted.
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_pDevice, file.data(), static_cast<UINT>(file.size()), 0, 0, 1,
                                                      0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                      &info, nullptr, &texture),
                  D3D_OK);
        EXPECT_EQ(info.Width, 4u);
        EXPECT_EQ(info.Format, D3DFMT_DXT3);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, D3DFMT_DXT3);
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        SetScreenTransforms();
        m_pDevice->SetTexture(0, texture);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        // Texture coordinates run from 0.125 to 1.125, shifted by half of a 4-texel step, so each
        // of the 16 pixels samples the centre of one texel rather than a border; white diffuse
        // leaves the texture colour as it is.
        DrawFixed(Rect(0, 0, 4, 4, 1.0f, 0xFFFFFFFF, 0.125f, 0.125f, 1.125f, 1.125f));
        std::vector<uint32_t> px = ReadBackBuffer();
        // The interpolated colours may round either way by one (S3TC leaves that open).
        for (int t = 0; t < 16; ++t) {
            // The pixel for texel t is at row t / 4, column t % 4 of a back buffer kWidth wide;
            // texel 6 is row 1, column 2.
            const uint32_t got = px[(t / 4) * kWidth + t % 4];
            EXPECT_TRUE(NearColor(got, rgb[t % 4] | 0xFF000000, 1)) << "texel " << t << ": " << HexColor(got);
        }
        // Alpha: drawn with alpha blending over white, texel 0 (alpha 0) leaves white.
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        // Each pixel becomes alpha * texel + (1 - alpha) * white. Depth testing is switched off
        // because this clear leaves the depth the first quad wrote, and the same quad could fail
        // against it.
        m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        DrawFixed(Rect(0, 0, 4, 4, 1.0f, 0xFFFFFFFF, 0.125f, 0.125f, 1.125f, 1.125f));
        EXPECT_EQ(HexColor(Pixel(0, 0)), HexColor(0xFFFFFFFF));
        // Texel 15 has alpha 15 * 17 = 255, fully opaque, so pixel (3, 3) shows rgb[3] with none
        // of the white.
        EXPECT_TRUE(NearColor(Pixel(3, 3), 0xFF5500AA, 1)) << HexColor(Pixel(3, 3));
        m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        m_pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        m_pDevice->SetTexture(0, nullptr);
        texture->Release();
    }
}

// Creation and locking follow the D3D9 rules: a default-pool texture locks only when dynamic, and
// render-target or dynamic usage is refused in the managed pool.
TEST_F(TextureTest, TexturesLockByPoolAndUsage)
{
    struct Case {
        const char* name;
        DWORD usage;
        D3DPOOL pool;
        HRESULT create;
        HRESULT lock;
    };
    const Case cases[] = {
        {"managed", 0, D3DPOOL_MANAGED, D3D_OK, D3D_OK},
        {"system memory", 0, D3DPOOL_SYSTEMMEM, D3D_OK, D3D_OK},
        {"default", 0, D3DPOOL_DEFAULT, D3D_OK, D3DERR_INVALIDCALL},
        {"default dynamic", D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, D3D_OK, D3D_OK},
        {"render target", D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3D_OK, D3DERR_INVALIDCALL},
        {"managed render target", D3DUSAGE_RENDERTARGET, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, D3D_OK},
        {"managed dynamic", D3DUSAGE_DYNAMIC, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, D3D_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(m_pDevice->CreateTexture(5, 3, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &texture, nullptr), c.create);
        // A case whose creation fails has no texture, so its lock value is never checked.
        if (FAILED(c.create))
            continue;
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), c.lock);
        if (SUCCEEDED(c.lock)) {
            // Five texels of four bytes each give a pitch of 20, with no padding added to the row.
            EXPECT_EQ(locked.Pitch, 20);
            texture->UnlockRect(0);
        }
        texture->Release();
    }
    IDirect3DTexture9* texture = nullptr;
    // A width of zero is refused.
    EXPECT_EQ(m_pDevice->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    // D3DFMT_A8 is refused as a texture format here.
    EXPECT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED, &texture, nullptr), D3DERR_INVALIDCALL);
    // Every default-pool texture made above was released, so none is left to block a later Reset.
    EXPECT_EQ(D3D9CountDefaultPoolResources(m_pDevice), 0);
}

// Data written to a system-memory surface reaches a render-target level through UpdateSurface and
// comes back through GetRenderTargetData.
TEST_F(TextureTest, ShadowSurfaceRoundTripThroughARenderTarget)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(
        m_pDevice->CreateTexture(2, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
        D3D_OK);
    IDirect3DSurface9* shadow = nullptr;
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(2, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &shadow, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(shadow->LockRect(&locked, nullptr, 0), D3D_OK);
    // Texels with partial and zero alpha check that alpha survives the round trip rather than
    // being made opaque.
    const uint32_t texels[4] = {0xFF102030, 0xFF405060, 0x80708090, 0x00A0B0C0};
    std::memcpy(locked.pBits, texels, 16);
    shadow->UnlockRect();
    EXPECT_EQ(m_pDevice->UpdateSurface(shadow, nullptr, level, nullptr), D3D_OK);
    // Wrong directions and mismatched sizes are refused.
    EXPECT_EQ(m_pDevice->UpdateSurface(level, nullptr, shadow, nullptr), D3DERR_INVALIDCALL);
    IDirect3DSurface9* other = nullptr;
    // Four texels wide against the level's two, so copies in either direction are refused for
    // size.
    m_pDevice->CreateOffscreenPlainSurface(4, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &other, nullptr);
    EXPECT_EQ(m_pDevice->UpdateSurface(other, nullptr, level, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->GetRenderTargetData(level, other), D3DERR_INVALIDCALL);
    // Reading the level back gives what was written.
    ASSERT_EQ(shadow->LockRect(&locked, nullptr, 0), D3D_OK);
    // Zeroing the shadow first shows that the bytes compared afterwards come from the render
    // target, not from the first write.
    std::memset(locked.pBits, 0, 16);
    shadow->UnlockRect();
    EXPECT_EQ(m_pDevice->GetRenderTargetData(level, shadow), D3D_OK);
    ASSERT_EQ(shadow->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(locked.pBits, texels, 16), 0);
    shadow->UnlockRect();
    other->Release();
    level->Release();
    shadow->Release();
    target->Release();
}

// After a forced loss the device reports lost, then not-reset once Present has seen the loss.
// Reset fails while a default-pool buffer lives, succeeds once it is released, and restores
// default states and a viewport of the new size.
TEST_F(TextureTest, ResetNeedsEveryDefaultPoolObjectReleasedAndResizes)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3D9ForceDeviceLoss(m_pDevice, 1);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS pp = m_Params;
    pp.BackBufferWidth = 32;
    pp.BackBufferHeight = 16;
    // The vertex buffer is in the default pool and still held, so Reset is refused and the device
    // stays not reset.
    EXPECT_EQ(m_pDevice->Reset(&pp), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    vb->Release();
    EXPECT_EQ(m_pDevice->Reset(&pp), D3D_OK);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3D_OK);
    DWORD cull = 0;
    m_pDevice->GetRenderState(D3DRS_CULLMODE, &cull);
    // Reset discards the D3DCULL_NONE set before the loss; D3DCULL_CCW is the D3D9 default.
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    D3DVIEWPORT9 vp;
    m_pDevice->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 32u);
    EXPECT_EQ(vp.Height, 16u);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    std::vector<uint32_t> px = ReadBackBuffer();
    EXPECT_EQ(px.size(), 32u * 16u);
    EXPECT_EQ(HexColor(px.back()), HexColor(0xFF00FF00));
}

} // namespace

// A texture made in bands holds, once every band is sent, the bytes of the same image made at
// once, whatever the band size (a row at a time, a few rows, more than the image) and pixel
// format (three-byte rows of odd widths included); each call sends one band, at least a row.
// Drawn before its last band, it is finished first and draws as the one made at once.
TEST_F(TextureTest, TexturesMadeInBandsMatchThoseMadeAtOnce)
{
    struct Case {
        D3DFORMAT format;
        UINT width, height;
        size_t budget; // bytes per call
        int calls;     // calls that send a band
    };
    // A row of 37 A8R8G8B8 texels is 148 bytes. At 740 bytes a call, five rows go at a time:
    // 5+5+5+5+5+4 = 29 rows in six calls, and 100 extra bytes add no part row. For 960 x 1080, 1
    // MiB holds 273 rows of 3840 bytes, so 1080 rows take four calls.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 37, 29, 1, 29},                 // less than a row: a row each
        {D3DFMT_A8R8G8B8, 37, 29, 37 * 4 * 5, 6},         // five rows each, four in the last
        {D3DFMT_A8R8G8B8, 37, 29, 37 * 4 * 5 + 100, 6},   // not a whole number of rows
        {D3DFMT_A8R8G8B8, 37, 29, size_t{1} << 20, 1},    // the whole image in one
        {D3DFMT_X8R8G8B8, 40, 20, 40 * 4 * 7, 3},         // alpha taken as opaque
        {D3DFMT_R8G8B8, 37, 29, 37 * 3 * 4, 8},           // rows of 111 bytes
        {D3DFMT_A8R8G8B8, 960, 1080, size_t{1} << 20, 4}, // a stage background
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "format " << c.format << ", " << c.width << " x " << c.height << ", bands of " << c.budget);
        const size_t bpp = c.format == D3DFMT_R8G8B8 ? 3 : 4;
        std::vector<uint8_t> source(c.width * c.height * bpp);
        // Bytes run from 1 to 251 and are never zero, so a byte left unwritten shows. The row term
        // shifts each row's pattern, so a band written to the wrong row shows too.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<uint8_t>(1 + (i * 7 + i / (c.width * bpp) * 13) % 251); // no zero byte
        auto make = [&](bool inBands) {
            std::vector<uint8_t> bits = source;
            IDirect3DTexture9* texture = nullptr;
            EXPECT_EQ(DeviceCreateTextureWithBits(m_pDevice, c.width, c.height, 0, c.format, D3DPOOL_MANAGED, bits,
                                                  &texture, inBands),
                      D3D_OK);
            return texture;
        };
        auto glBytes = [&](IDirect3DTexture9* texture) {
            std::vector<uint8_t> out(source.size());
            glBindTexture(GL_TEXTURE_2D, static_cast<D3D9TextureImpl*>(texture)->GLTexture());
            // Pack alignment 1 reads rows of 111 bytes without padding them to a multiple of 4; it
            // is set back to 4, the GL default, afterwards.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // GL_BGR and GL_BGRA return the bytes in D3D memory order, so they compare directly
            // with source.
            glGetTexImage(GL_TEXTURE_2D, 0, bpp == 3 ? GL_BGR : GL_BGRA, GL_UNSIGNED_BYTE, out.data());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            return out;
        };
        IDirect3DTexture9* atOnce = make(false);
        IDirect3DTexture9* banded = make(true);
        ASSERT_TRUE(atOnce && banded);
        EXPECT_FALSE(D3D9TextureUploadPending(atOnce));
        EXPECT_TRUE(D3D9TextureUploadPending(banded));
        int calls = 0;
        size_t sent = 0;
        // Each call returns the bytes it sent, and 0 once nothing is left; the limit checked
        // inside the loop stops a loop that would never end.
        while (size_t bytes = D3D9UploadTextureRows(banded, c.budget)) {
            sent += bytes;
            ASSERT_LE(++calls, c.calls) << "more bands than expected";
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(sent, source.size());
        EXPECT_FALSE(D3D9TextureUploadPending(banded));
        const std::vector<uint8_t> once = glBytes(atOnce);
        EXPECT_TRUE(once == source) << "made at once";
        EXPECT_TRUE(glBytes(banded) == once) << "made in bands";
        banded->Release();

        // The draw check needs the whole image on the back buffer, so larger images stop here.
        if (c.width > static_cast<UINT>(kWidth) || c.height > static_cast<UINT>(kHeight)) {
            atOnce->Release();
            continue;
        }
        // Drawn after one band: finished first, drawn as the one made at once.
        auto draw = [&](IDirect3DTexture9* texture) {
            m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            SetScreenTransforms();
            m_pDevice->SetTexture(0, texture);
            m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
            // Offsets of 0.5 / w and 0.5 / h put each pixel on the centre of one texel, as in the
            // DXT3 test.
            DrawFixed(Rect(0, 0, w, h, 1.0f, 0xFFFFFFFF, 0.5f / w, 0.5f / h, 1.0f + 0.5f / w, 1.0f + 0.5f / h));
            m_pDevice->SetTexture(0, nullptr);
            return ReadBackBuffer();
        };
        IDirect3DTexture9* early = make(true);
        ASSERT_TRUE(early);
        // A budget of one byte sends a single row, so the texture still has rows pending when it
        // is drawn.
        EXPECT_GT(D3D9UploadTextureRows(early, 1), 0u);
        EXPECT_TRUE(D3D9TextureUploadPending(early));
        const std::vector<uint32_t> drawnEarly = draw(early);
        EXPECT_FALSE(D3D9TextureUploadPending(early)) << "the draw finished it";
        EXPECT_TRUE(glBytes(early) == once);
        EXPECT_TRUE(drawnEarly == draw(atOnce)) << "drawn as the one made at once";
        early->Release();
        atOnce->Release();
    }
}

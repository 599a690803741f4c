/*
 * Gives each DeviceTest a hardware Direct3D 9 device on a hidden popup window, plus helpers that
 * feed it geometry and textures and read the rendered back buffer into memory. SetUp makes the
 * window, then the IDirect3D9 object, then the device. TearDown releases them in reverse order,
 * expects the device's last reference to fall to zero, and shuts the video backend down. A drawing
 * test calls SetScreenTransforms so that Rect coordinates are pixels, then calls DrawFixed for
 * each batch and checks the result through Pixel or ReadBackBuffer.
 */
#include "GraphicsFixture.h"

#include "Platform/Backend/Video.h"
#include "Platform/D3DX/D3DX9.h"
#include "Platform/Win32/Windows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Hands every message to the default handler; the window is created without WS_VISIBLE, so it
// never needs to paint.
LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

HWND CreateHiddenTestWindow(int width, int height)
{
    // The video backend starts before any window exists and is shut down in TearDown; if it fails,
    // no window is made and null comes back.
    if (!BackendInitVideo())
        return nullptr;
    static const char* const kClass = "QmGraphicsTestWindow";
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TestWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    // The result is ignored: a later call with the same class name fails because the class is
    // already registered, and CreateWindowExA still finds that first registration.
    RegisterClassExA(&wc);
    // WS_POPUP has no frame or caption, so the client area is exactly width x height.
    return CreateWindowExA(0, kClass, "graphics test", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void DeviceTest::SetUp()
{
    // A fatal ASSERT in SetUp returns from it and gtest skips the test body, but TearDown still
    // runs and releases whatever was created so far.
    m_hWindow = CreateHiddenTestWindow(kWidth, kHeight);
    ASSERT_NE(m_hWindow, nullptr);
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_pD3D, nullptr);
    m_Params = {};
    m_Params.BackBufferWidth = kWidth;
    m_Params.BackBufferHeight = kHeight;
    // A four-byte-per-pixel format, which ReadBackBuffer relies on when it copies Width * 4 bytes
    // per row.
    m_Params.BackBufferFormat = D3DFMT_X8R8G8B8;
    m_Params.BackBufferCount = 1;
    m_Params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_Params.hDeviceWindow = m_hWindow;
    m_Params.Windowed = TRUE;
    m_Params.EnableAutoDepthStencil = TRUE;
    m_Params.AutoDepthStencilFormat = D3DFMT_D16;
    // Adapter 0 with a hardware device; D3DCREATE_MULTITHREADED makes the device lock around each
    // of its calls.
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_hWindow,
                                   D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &m_Params,
                                   &m_pDevice),
              D3D_OK);
}

void DeviceTest::TearDown()
{
    if (m_pDevice) {
        // Each buffer, texture and surface keeps a reference on its device, so a count of 0 means
        // the test released everything it made.
        EXPECT_EQ(m_pDevice->Release(), 0u);
    }
    if (m_pD3D)
        m_pD3D->Release();
    if (m_hWindow)
        DestroyWindow(m_hWindow);
    // Balances the BackendInitVideo in CreateHiddenTestWindow, and runs even when window creation
    // failed.
    BackendShutdownVideo();
}

std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice9* device, int* width)
{
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    D3DSURFACE_DESC desc;
    EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    back->GetDesc(&desc);
    if (width)
        *width = static_cast<int>(desc.Width);
    // A system-memory copy with the back buffer's size and format, which is what
    // GetRenderTargetData writes into and what can be locked for reading.
    EXPECT_EQ(
        device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(back, copy), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The loop steps the source by Pitch, so this check only reports rows that are padded; it does
    // not change how they are copied.
    EXPECT_EQ(locked.Pitch, static_cast<INT>(desc.Width * 4));
    pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
    // On the 64 x 32 fixture, row y lands at pixels[y * 64], so Pixel(x, y) reads index y * 64 +
    // x.
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(pixels.data() + y * desc.Width, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                    desc.Width * 4);
    copy->UnlockRect();
    copy->Release();
    back->Release();
    return pixels;
}

// Stores the width in m_nBackWidth, which Pixel uses as the row stride.
std::vector<uint32_t> DeviceTest::ReadBackBuffer() { return ::ReadBackBuffer(m_pDevice, &m_nBackWidth); }

IDirect3DVertexBuffer9* DeviceTest::MakeBuffer(const void* data, size_t bytes)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    EXPECT_EQ(
        m_pDevice->CreateVertexBuffer(static_cast<UINT>(bytes), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb, nullptr),
        D3D_OK);
    void* p = nullptr;
    // Offset 0 and size 0 lock the whole buffer.
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, data, bytes);
    vb->Unlock();
    return vb;
}

std::vector<ColorTexVertex> DeviceTest::Rect(float x0, float y0, float x1, float y1, float z, D3DCOLOR color, float u0,
                                             float v0, float u1, float v1)
{
    // Two triangles that share the diagonal from (x1, y0) to (x0, y1); u0, v0 belong to the corner
    // (x0, y0) and u1, v1 to the corner (x1, y1).
    return {{x0, y0, z, color, u0, v0}, {x1, y0, z, color, u1, v0}, {x0, y1, z, color, u0, v1},
            {x0, y1, z, color, u0, v1}, {x1, y0, z, color, u1, v0}, {x1, y1, z, color, u1, v1}};
}

void DeviceTest::SetScreenTransforms()
{
    D3DXMATRIX view, proj, world;
    // An eye at the origin looking down +z with +y up gives an identity view matrix in a
    // left-handed system.
    D3DXVECTOR3 eye{0, 0, 0}, at{0, 0, 1}, up{0, 1, 0};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // With top 0 and bottom kHeight, y grows downward: on 64 x 32, y = 0 maps to the top edge and
    // y = 32 to the bottom edge.
    D3DXMatrixOrthoOffCenterLH(&proj, 0, static_cast<float>(kWidth), static_cast<float>(kHeight), 0, 0.1f, 100.0f);
    std::memset(&world, 0, sizeof world);
    world._11 = world._22 = world._33 = world._44 = 1;
    m_pDevice->SetTransform(D3DTS_WORLD, &world);
    m_pDevice->SetTransform(D3DTS_VIEW, &view);
    m_pDevice->SetTransform(D3DTS_PROJECTION, &proj);
}

void DeviceTest::DrawFixed(const std::vector<ColorTexVertex>& vertices)
{
    // Each call makes a fresh buffer; clearing the stream source below drops the device's
    // reference before Release frees the buffer.
    IDirect3DVertexBuffer9* vb = MakeBuffer(vertices.data(), vertices.size() * sizeof(ColorTexVertex));
    m_pDevice->SetStreamSource(0, vb, 0, sizeof(ColorTexVertex));
    m_pDevice->SetFVF(kColorTexFVF);
    // Draws vertices.size() / 3 triangles, so leftover vertices beyond a multiple of three are
    // never drawn.
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size() / 3)), D3D_OK);
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
}

IDirect3DTexture9* DeviceTest::MakeTexture(int width, int height, const std::vector<uint32_t>& texels)
{
    IDirect3DTexture9* texture = nullptr;
    // One mip level in the managed pool, which can be locked directly from the CPU.
    EXPECT_EQ(m_pDevice->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Texels are read row-major, width values per row with the top row first, so texels must hold
    // at least width * height values; rows are written at the texture's Pitch.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels.data() + y * width, width * 4);
    texture->UnlockRect(0);
    return texture;
}

bool NearColor(uint32_t actual, uint32_t expected, int tolerance)
{
    // Compares channel by channel: 0xFF848080 against 0xFF808080 differs by 4 in red, so it passes
    // with tolerance 4 and fails with 3.
    for (int n = 0; n < 4; ++n)
        if (std::abs(Channel(actual, n) - Channel(expected, n)) > tolerance)
            return false;
    return true;
}

std::string HexColor(uint32_t argb)
{
    char text[16];
    // "0x" plus eight uppercase hex digits and the terminating NUL take 11 of the 16 bytes.
    std::snprintf(text, sizeof text, "0x%08X", argb);
    return text;
}

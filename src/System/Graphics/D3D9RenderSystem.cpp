// The render system on Direct3D 9 (D3D9ResourceList, D3D9RenderSystem).
#include "System/Graphics/D3D9RenderSystem.h"

#include "Platform/D3DX/D3DX9.h"
#include "System/Common/Log.h"
#include "System/Graphics/D3D9Resource.h"
#include "System/Graphics/D3D9ShaderProgram.h"
#include "System/Graphics/D3D9Texture.h"
#include "System/Graphics/D3D9VertexBuffer.h"
#include "System/Graphics/D3D9VertexDeclaration.h"
#include "System/Graphics/RenderWindow.h"

#include <algorithm>

// Set by the constructor and cleared by the destructor; D3D9Resource reads it to register, so a
// wrapper made while it is null is never told of a lost or reset device.
D3D9RenderSystem* g_pD3D9RenderSystem = nullptr;

IDirect3DDevice9* GetD3DDevice() { return g_pD3D9RenderSystem ? g_pD3D9RenderSystem->GetDevice() : nullptr; }

// ---------------------------------------------------------------------------------------------
// Display modes and viewport

void BuildDisplayModeList(IDirect3D9* d3d, UINT ordinal, std::vector<DisplayMode>& modes)
{
    // Only X8R8G8B8 modes are counted and enumerated, so every entry this adds has that format.
    const UINT count = d3d->GetAdapterModeCount(ordinal, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE m;
        if (FAILED(d3d->EnumAdapterModes(ordinal, D3DFMT_X8R8G8B8, i, &m)))
            continue;
        // Skips anything narrower than 640 or shorter than 480: 640 x 480 is kept, 720 x 400 is
        // not.
        if (m.Width <= 639 || m.Height <= 479)
            continue;
        // Merges with an entry already of the same size and format, whether added in this call or
        // already in the vector passed in; an adapter offering 1920 x 1080 at 60 and 144 Hz yields
        // one entry at 144.
        auto same = std::find_if(modes.begin(), modes.end(), [&](const DisplayMode& d) {
            return d.Width == m.Width && d.Height == m.Height && d.Format == m.Format;
        });
        if (same != modes.end())
            same->RefreshRate = std::max(same->RefreshRate, m.RefreshRate);
        else
            modes.push_back({m.Width, m.Height, m.RefreshRate, m.Format});
    }
}

D3DVIEWPORT9 FullScreenViewport(UINT desktopWidth, UINT desktopHeight)
{
    const float w = static_cast<float>(desktopWidth), h = static_cast<float>(desktopHeight);
    float width, height;
    // Compares width/height with 16/9 by cross-multiplying in 64 bits, so there is no division and
    // the products cannot overflow.
    if (static_cast<uint64_t>(desktopWidth) * 9 > static_cast<uint64_t>(desktopHeight) * 16) {
        // Wider than 16:9: full height, bars at the sides.
        width = h * 1.7777778f;
        // Equals h again up to float rounding; for example, 2560 x 1080 gives a 1920 x 1080
        // viewport at X 320, Y 0.
        height = width * 0.5625f;
    } else {
        // Not wider than 16:9 means full width with bars above and below: 1920 x 1200 gives 1920 x
        // 1080 at Y 60, and 1024 x 768 gives 1024 x 576 at Y 96.
        width = w;
        height = w * 0.5625f;
    }
    // These clamps keep float rounding from making the viewport larger than the desktop.
    width = std::min(width, w);
    height = std::min(height, h);
    D3DVIEWPORT9 vp;
    // Each offset is half the leftover space, truncated to a whole pixel, which centres the
    // rectangle.
    vp.X = static_cast<DWORD>((w - width) * 0.5f);
    vp.Y = static_cast<DWORD>((h - height) * 0.5f);
    vp.Width = static_cast<DWORD>(width);
    vp.Height = static_cast<DWORD>(height);
    vp.MinZ = 0.0f;
    vp.MaxZ = 1.0f;
    return vp;
}

// ---------------------------------------------------------------------------------------------
// Resource registry

D3D9ResourceList::D3D9ResourceList() : m_pLock(new CRITICAL_SECTION)
{
    // The section lives from here to the destructor, so every method below can lock it.
    InitializeCriticalSectionAndSpinCount(m_pLock, 2000);
}

D3D9ResourceList::~D3D9ResourceList()
{
    DeleteCriticalSection(m_pLock);
    delete m_pLock;
}

void D3D9ResourceList::Add(D3D9Resource* resource)
{
    // Each access to the vector takes the lock, so an Add or Remove on one thread cannot change
    // the list while another thread is walking it in a notification.
    EnterCriticalSection(m_pLock);
    m_Resources.push_back(resource);
    LeaveCriticalSection(m_pLock);
}

void D3D9ResourceList::Remove(D3D9Resource* resource)
{
    EnterCriticalSection(m_pLock);
    // Removes only the first match; a pointer that is not in the list is ignored.
    auto it = std::find(m_Resources.begin(), m_Resources.end(), resource);
    if (it != m_Resources.end())
        m_Resources.erase(it);
    LeaveCriticalSection(m_pLock);
}

void D3D9ResourceList::NotifyLost(IDirect3DDevice9* device)
{
    EnterCriticalSection(m_pLock);
    // The lock is held for the whole walk in registration order. A critical section can be
    // re-entered by the thread that holds it, so a callback that added or removed a resource would
    // change the vector under this loop.
    for (D3D9Resource* r : m_Resources)
        r->OnDeviceLost(device);
    LeaveCriticalSection(m_pLock);
}

void D3D9ResourceList::NotifyReset(IDirect3DDevice9* device)
{
    EnterCriticalSection(m_pLock);
    for (D3D9Resource* r : m_Resources)
        r->OnDeviceReset(device);
    LeaveCriticalSection(m_pLock);
}

size_t D3D9ResourceList::Count()
{
    // The count is read under the lock but may change as soon as the lock is released.
    EnterCriticalSection(m_pLock);
    size_t n = m_Resources.size();
    LeaveCriticalSection(m_pLock);
    return n;
}

// ---------------------------------------------------------------------------------------------
// Render system

D3D9RenderSystem::D3D9RenderSystem()
{
    // The most recently constructed instance takes both globals; the destructor clears each one
    // only if it still points here.
    g_pD3D9RenderSystem = this;
    g_pRenderSystem = this;
}

D3D9RenderSystem::~D3D9RenderSystem()
{
    Shutdown();
    if (g_pD3D9RenderSystem == this)
        g_pD3D9RenderSystem = nullptr;
    if (g_pRenderSystem == this)
        g_pRenderSystem = nullptr;
}

bool D3D9RenderSystem::Init(RenderWindow* window)
{
    // Each failure below returns false without tearing down what was already made; Shutdown, which
    // the destructor also runs, releases it.
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_pD3D) {
        LOG_ERROR << "Direct3D could not be created";
        return false;
    }
    m_pWindow = window;
    EnumerateAdapters();
    // BuildPresentParameters and SetupViewport read m_Adapters[0], so a device cannot be made
    // without at least one adapter.
    if (m_Adapters.empty()) {
        LOG_ERROR << "No display adapter to draw with";
        return false;
    }
    // The state must exist before CreateDevice, which writes the new device straight into its
    // pDevice.
    m_pDeviceState = new D3D9DeviceState;
    m_pDeviceState->pAdapters = &m_Adapters;
    // A system without a device cannot draw a frame: say so, and let start-up stop.
    if (!CreateDevice()) {
        LOG_ERROR << "The render device could not be created";
        return false;
    }
    return true;
}

void D3D9RenderSystem::Shutdown()
{
    if (m_pDeviceState) {
        // The device is released before the Direct3D object that created it.
        SafeRelease(m_pDeviceState->pDevice);
        delete m_pDeviceState;
        m_pDeviceState = nullptr;
    }
    m_Adapters.clear();
    SafeRelease(m_pD3D);
}

void D3D9RenderSystem::EnumerateAdapters()
{
    const UINT count = m_pD3D->GetAdapterCount();
    for (UINT i = 0; i < count; ++i) {
        AdapterInfo info;
        info.ordinal = i;
        m_pD3D->GetAdapterIdentifier(i, 0, &info.identifier);
        m_pD3D->GetAdapterDisplayMode(i, &info.desktopMode);
        m_pD3D->GetDeviceCaps(i, D3DDEVTYPE_HAL, &info.caps);
        BuildDisplayModeList(m_pD3D, i, info.modes);
        m_Adapters.push_back(info);
    }
}

void D3D9RenderSystem::BuildPresentParameters(D3DPRESENT_PARAMETERS& p) const
{
    // Adapter 0 supplies the size and format in full screen and the format in a window; the device
    // is also always created on adapter 0.
    const D3DDISPLAYMODE& desktop = m_Adapters[0].desktopMode;
    const bool fullScreen = m_pWindow && m_pWindow->IsFullScreen();
    // Zero-filling first leaves every field not set below at 0; without a window, the back buffer
    // is 0 x 0 and has no window handle.
    p = {};
    if (fullScreen) {
        p.BackBufferWidth = desktop.Width;
        p.BackBufferHeight = desktop.Height;
    } else if (m_pWindow) {
        p.BackBufferWidth = static_cast<UINT>(m_pWindow->GetClientWidth());
        p.BackBufferHeight = static_cast<UINT>(m_pWindow->GetClientHeight());
    }
    p.BackBufferFormat = desktop.Format;
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.MultiSampleQuality = 0;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = m_pWindow ? m_pWindow->GetHandle() : nullptr;
    p.Windowed = fullScreen ? FALSE : TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.Flags = 0;
    // 0 asks for the default refresh rate, which windowed mode requires.
    p.FullScreen_RefreshRateInHz = 0;
    p.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
}

bool D3D9RenderSystem::CreateDevice()
{
    D3DPRESENT_PARAMETERS params;
    HWND window = m_pWindow ? m_pWindow->GetHandle() : nullptr;
    // Vertex processing is tried on the hardware device from most to least hardware, and the first
    // mode that succeeds is kept.
    const DWORD modes[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                           D3DCREATE_SOFTWARE_VERTEXPROCESSING};
    // This is a reference into the device state, so a created device lands directly in
    // m_pDeviceState->pDevice.
    IDirect3DDevice9*& device = m_pDeviceState->pDevice;
    for (DWORD mode : modes) {
        // Rebuilt on each try, because CreateDevice may write back into the parameters, for
        // example by filling a 0 back-buffer size from the window.
        BuildPresentParameters(params);
        // D3DCREATE_MULTITHREADED makes the device guard its own calls so that it can be used from
        // more than one thread.
        if (SUCCEEDED(
                m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, window, mode | D3DCREATE_MULTITHREADED, &params, &device)))
            break;
        // Cleared after a failure so that the check below sees no device.
        device = nullptr;
    }
    if (!device) {
        BuildPresentParameters(params);
        // Last resort: the reference rasteriser with software vertex processing. If this also
        // fails, Init logs the error and returns false.
        if (FAILED(m_pD3D->CreateDevice(0, D3DDEVTYPE_REF, window,
                                        D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &params,
                                        &device))) {
            device = nullptr;
            return false;
        }
    }
    // These are the caps of the device actually created, which can differ from the HAL caps
    // gathered per adapter.
    device->GetDeviceCaps(&m_pDeviceState->caps);
    SetupViewport();
    return true;
}

void D3D9RenderSystem::SetupViewport()
{
    IDirect3DDevice9* device = GetDevice();
    if (!device)
        return;
    D3DVIEWPORT9 vp{};
    // Full screen gets the centred 16:9 rectangle of the desktop; a window gets its whole client
    // area from 0,0 with no bars, or 0 x 0 without a window.
    if (m_pWindow && m_pWindow->IsFullScreen()) {
        vp = FullScreenViewport(m_Adapters[0].desktopMode.Width, m_Adapters[0].desktopMode.Height);
    } else {
        vp.Width = m_pWindow ? static_cast<DWORD>(m_pWindow->GetClientWidth()) : 0;
        vp.Height = m_pWindow ? static_cast<DWORD>(m_pWindow->GetClientHeight()) : 0;
        vp.MinZ = 0.0f;
        vp.MaxZ = 1.0f;
    }
    device->SetViewport(&vp);
}

void D3D9RenderSystem::Clear(float r, float g, float b, float a, float z, uint32_t stencil)
{
    IDirect3DDevice9* device = GetDevice();
    if (!device)
        return;
    // Each channel is clamped to 0..1 and truncated, so 0.5 becomes 127. The channels are packed
    // as ARGB from high to low, so (1,0,0,1) becomes 0xFFFF0000.
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    const D3DCOLOR color = (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, z, stencil);
}

void D3D9RenderSystem::BeginScene()
{
    IDirect3DDevice9* d = GetDevice();
    if (!d)
        return;
    d->BeginScene();
    // Every scene starts from the same fixed-function state. Blending is off, but its factors are
    // preset to src*alpha + dest*(1-alpha), so turning blending on alone gives standard alpha.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The alpha test discards texels with alpha below 3 out of 255, so nearly transparent pixels
    // write neither colour nor depth.
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetRenderState(D3DRS_ALPHAREF, 3);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    // Counter-clockwise triangles are culled.
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0);
    // Stage 0 multiplies the texture by the vertex colour for both colour and alpha; disabling
    // stage 1 ends the chain at one texture.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTexture(0, nullptr);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Addressing is clamped, filtering is bilinear and no mipmap is sampled; SetTextureWrap can
    // switch to wrapping.
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

void D3D9RenderSystem::EndScene()
{
    if (IDirect3DDevice9* device = GetDevice())
        device->EndScene();
}

HRESULT D3D9RenderSystem::Present()
{
    IDirect3DDevice9* device = GetDevice();
    if (!device)
        return D3DERR_INVALIDCALL;
    HRESULT hr = device->Present(nullptr, nullptr, nullptr, nullptr);
    // A lost device reported by Present is reset at once; D3D_OK then means the device is usable
    // again, not that this frame was shown.
    if (hr == D3DERR_DEVICELOST)
        return ResetDevice() ? D3D_OK : D3DERR_DEVICELOST;
    return hr;
}

// The three arguments are unused: the new size comes from the window through
// BuildPresentParameters.
bool D3D9RenderSystem::ResetDisplay(int32_t, int32_t, int32_t) { return ResetDevice(); }

bool D3D9RenderSystem::IsDeviceReady()
{
    IDirect3DDevice9* device = GetDevice();
    if (!device)
        return false;
    HRESULT hr = device->TestCooperativeLevel();
    // Any other result, including other errors, counts as ready.
    return hr != D3DERR_DEVICELOST && hr != D3DERR_DEVICENOTRESET;
}

bool D3D9RenderSystem::RecoverDevice() { return ResetDevice(); }

bool D3D9RenderSystem::ResetDevice()
{
    IDirect3DDevice9* device = GetDevice();
    if (!device)
        return false;
    // While the device is still lost and not yet resettable, this returns false with nothing
    // released, so the caller can try again later.
    if (device->TestCooperativeLevel() == D3DERR_DEVICELOST)
        return false;
    // Device objects are released before Reset and re-created after it, because Direct3D 9 refuses
    // a Reset while default-pool resources remain.
    m_Resources.NotifyLost(device);
    D3DPRESENT_PARAMETERS params;
    BuildPresentParameters(params);
    // Only a lost result stops here; in that case the objects stay released until a later reset
    // succeeds.
    if (device->Reset(&params) == D3DERR_DEVICELOST)
        return false;
    m_Resources.NotifyReset(device);
    // Reset returns the viewport to the full back buffer, so the 16:9 one is set again.
    SetupViewport();
    return true;
}

IVertexDeclaration* D3D9RenderSystem::CreateVertexDeclaration(const VertexElement* elements, uint32_t count)
{
    // Returns a new object that the caller owns; as a D3D9Resource, it registers itself with the
    // render system in g_pD3D9RenderSystem.
    return new D3D9VertexDeclaration(elements, count);
}

IVertexBuffer* D3D9RenderSystem::CreateVertexBuffer(uint32_t elementSize, uint32_t elementCount, uint32_t usage,
                                                    bool systemMemory)
{
    return new D3D9VertexBuffer(elementSize, elementCount, usage, systemMemory);
}

IShaderProgram* D3D9RenderSystem::CreateShaderProgram(int32_t kind)
{
    // Any other kind yields null.
    if (kind == eShaderKind_Vertex)
        return new D3D9VertexShader();
    if (kind == eShaderKind_Pixel)
        return new D3D9PixelShader();
    return nullptr;
}

ITexture* D3D9RenderSystem::CreateTexture() { return new D3D9Texture(); }

void D3D9RenderSystem::SaveScreenshot(const char* path)
{
    IDirect3DDevice9* device = GetDevice();
    IDirect3DSurface9* surface = nullptr;
    // GetBackBuffer adds a reference, which is released after saving. With no device, or if the
    // call fails, nothing is written. The file is PNG whatever extension the path has.
    if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)))
        return;
    D3DXSaveSurfaceToFileA(path, D3DXIFF_PNG, surface, nullptr, nullptr);
    surface->Release();
}

// ---------------------------------------------------------------------------------------------
// The sprite batch's states and draw, and the textured quad of the movies

namespace {

// Whether a pixel of alpha 255 passes the alpha test with this function and reference.
bool OpaquePassesAlphaTest(DWORD function, DWORD reference)
{
    // Only the low byte of the reference counts, since alpha is compared in 0..255. With GREATER,
    // a reference of 254 lets alpha 255 pass and a reference of 255 does not.
    const DWORD ref = reference & 0xFF;
    switch (function) {
    case D3DCMP_ALWAYS: return true;
    case D3DCMP_EQUAL: return ref == 255;
    case D3DCMP_NOTEQUAL: return ref != 255;
    case D3DCMP_GREATER: return ref < 255;
    case D3DCMP_GREATEREQUAL: return true;
    case D3DCMP_LESSEQUAL: return ref == 255;
    default: return false; // NEVER, LESS, or a value outside the comparisons
    }
}

} // namespace

void D3D9RenderSystem::SetBlendMode(uint32_t mode)
{
    IDirect3DDevice9* device = GetDevice();
    if (!device)
        return;
    // Alpha gives src*a + dst*(1-a), Add gives src*a + dst, and Multiply gives dst*src colour. An
    // unknown mode leaves the state as it was, and no mode turns blending off.
    switch (mode) {
    case eBlendMode_Alpha:
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        break;
    case eBlendMode_Add:
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        break;
    case eBlendMode_Multiply:
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
        break;
    default: break;
    }
}

void D3D9RenderSystem::SetTextureWrap(bool wrapU, bool wrapV)
{
    if (IDirect3DDevice9* device = GetDevice()) {
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, wrapU ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, wrapV ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    }
}

// The device objects behind the interfaces are this render system's own: it made them.
void D3D9RenderSystem::SetTexture(ITexture* texture)
{
    if (IDirect3DDevice9* device = GetDevice())
        device->SetTexture(0, texture ? static_cast<D3D9Texture*>(texture)->GetD3DTexture() : nullptr);
}

void D3D9RenderSystem::SetVertexShader(IShaderProgram* shader)
{
    if (IDirect3DDevice9* device = GetDevice())
        device->SetVertexShader(shader ? static_cast<D3D9VertexShader*>(shader)->GetShader() : nullptr);
}

void D3D9RenderSystem::SetPixelShader(IShaderProgram* shader)
{
    if (IDirect3DDevice9* device = GetDevice())
        device->SetPixelShader(shader ? static_cast<D3D9PixelShader*>(shader)->GetShader() : nullptr);
}

void D3D9RenderSystem::SetVertexShaderConstants(uint32_t first, const float* values, uint32_t registers)
{
    if (IDirect3DDevice9* device = GetDevice())
        device->SetVertexShaderConstantF(first, values, registers);
}

void D3D9RenderSystem::SetVertexDeclaration(IVertexDeclaration* declaration)
{
    if (IDirect3DDevice9* device = GetDevice())
        device->SetVertexDeclaration(declaration ? static_cast<D3D9VertexDeclaration*>(declaration)->GetD3DDeclaration()
                                                 : nullptr);
}

void D3D9RenderSystem::SetVertexStream(uint32_t stream, IVertexBuffer* buffer, uint32_t stride)
{
    if (IDirect3DDevice9* device = GetDevice())
        device->SetStreamSource(stream, buffer ? static_cast<D3D9VertexBuffer*>(buffer)->GetD3DBuffer() : nullptr, 0,
                                stride);
}

void D3D9RenderSystem::DrawTriangles(uint32_t triangles)
{
    if (IDirect3DDevice9* device = GetDevice())
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
}

void D3D9RenderSystem::PrepareDraw()
{
    if (IDirect3DDevice9* device = GetDevice())
        D3D9PrepareDraw(device);
}

void D3D9RenderSystem::DrawTexturedQuad(IVertexBuffer* quad, uint32_t stride, ITexture* texture, float x, float y,
                                        float z, bool opaque)
{
    IDirect3DDevice9* device = GetDevice();
    // Unlike the static casts in the setters above, dynamic_cast makes a buffer or texture of
    // another type skip the draw instead of being misused.
    D3D9VertexBuffer* buffer = dynamic_cast<D3D9VertexBuffer*>(quad);
    D3D9Texture* picture = dynamic_cast<D3D9Texture*>(texture);
    if (!device || !buffer || !picture)
        return;
    device->SetStreamSource(0, buffer->GetD3DBuffer(), 0, stride);
    // The fixed-function vertex is a position, a diffuse colour and one texture coordinate; the
    // first six vertices of the buffer make the two triangles drawn below.
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, picture->GetD3DTexture());
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    // Looking from the origin along +z with y up gives an identity view.
    const D3DXVECTOR3 eye{0.0f, 0.0f, 0.0f}, at{0.0f, 0.0f, 1.0f}, up{0.0f, 1.0f, 0.0f};
    D3DXMATRIX view, projection, world{};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The screen becomes a 960 x 540 space with y pointing down (top 0, bottom 540), so vertex
    // coordinates are in those units whatever the viewport's pixel size; z must fall within
    // 0.1..100.
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, 960.0f, 540.0f, 0.0f, 0.1f, 100.0f);
    // The world matrix is a pure translation. A vertex at (10,20) with x=100 and y=50 lands at
    // (110,70), which is (220,140) on a 1920 x 1080 viewport.
    world._11 = world._22 = world._33 = world._44 = 1.0f;
    world._41 = x;
    world._42 = y;
    world._43 = z;
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_WORLD, &world);
    // An opaque picture under a white quad passes any alpha test an alpha of 255 passes, and
    // blended by its own alpha over the screen it gives itself: both are switched off for its
    // draw, sparing the rasteriser a discard and a read of the screen for each of its pixels.
    DWORD alphaTest = FALSE, alphaFunc = D3DCMP_ALWAYS, alphaRef = 0;
    DWORD blend = FALSE, sourceBlend = 0, destBlend = 0, blendOp = 0, separateAlpha = FALSE;
    device->GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
    device->GetRenderState(D3DRS_ALPHAFUNC, &alphaFunc);
    device->GetRenderState(D3DRS_ALPHAREF, &alphaRef);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    device->GetRenderState(D3DRS_SRCBLEND, &sourceBlend);
    device->GetRenderState(D3DRS_DESTBLEND, &destBlend);
    device->GetRenderState(D3DRS_BLENDOP, &blendOp);
    device->GetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, &separateAlpha);
    // With BeginScene's GREATEREQUAL against 3, an opaque quad drops the test.
    const bool testOff = opaque && alphaTest && OpaquePassesAlphaTest(alphaFunc, alphaRef);
    // Only the standard src-alpha / inv-src-alpha add, without a separate alpha blend, reduces to
    // the source colour at alpha 255; any other blend setup stays on.
    const bool blendOff = opaque && blend && sourceBlend == D3DBLEND_SRCALPHA && destBlend == D3DBLEND_INVSRCALPHA &&
                          blendOp == D3DBLENDOP_ADD && !separateAlpha;
    if (testOff)
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    if (blendOff)
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    // Only the two states that were switched off are restored, to their saved values; the
    // transforms, FVF, texture and stage states set above remain for later draws.
    if (testOff)
        device->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
    if (blendOff)
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
}

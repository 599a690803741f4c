// Textures (D3D9Texture).
#include "System/Graphics/D3D9Texture.h"

#include "Platform/D3DX/D3DX9.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Common/Log.h"
#include "System/Common/StreamIO.h"
#include "System/Graphics/D3D9RenderSystem.h"

#include <algorithm>
#include <cstring>

namespace {

// Maps the five eTextureFormat values to their Direct3D formats; any other value becomes
// D3DFMT_UNKNOWN.
D3DFORMAT FormatOfKind(int32_t kind)
{
    switch (kind) {
    case eTextureFormat_R8G8B8: return D3DFMT_R8G8B8;
    case eTextureFormat_A8R8G8B8: return D3DFMT_A8R8G8B8;
    case eTextureFormat_DXT1: return D3DFMT_DXT1;
    case eTextureFormat_DXT3: return D3DFMT_DXT3;
    case eTextureFormat_DXT5: return D3DFMT_DXT5;
    default: return D3DFMT_UNKNOWN;
    }
}

// The usage is compared by equality, not tested as bits: 1 gives D3DUSAGE_DYNAMIC, 3 gives
// D3DUSAGE_RENDERTARGET, and every other value, 2 included, gives no usage flags.
DWORD UsageOfKind(int32_t kind)
{
    if (kind == eTextureUsage_Dynamic)
        return D3DUSAGE_DYNAMIC;
    if (kind == eTextureUsage_RenderTarget)
        return D3DUSAGE_RENDERTARGET;
    return 0;
}

} // namespace

// Every result field of `out` is reset first, so a record reused for another file carries nothing
// from its last one; fileId is left as the caller set it.
void DecodeTextureFile(StreamIO* stream, std::vector<uint8_t, UnclearedAllocator<uint8_t>>& staging,
                       TextureFileImage& out)
{
    out.decoded = false;
    out.error.clear();
    out.fileBytes = 0;
    // A null stream is how an archive miss reaches here; fileBytes stays 0 and the error line says
    // so.
    if (!stream) {
        out.error = "the file is not in the archives";
        return;
    }
    out.streamId = stream->GetNameId();
    out.name = stream->GetName();
    const uint32_t size = stream->GetSize();
    // The staging buffer only grows: after a 4 MB file, a 1 MB file reuses the same bytes and only
    // its first 1 MB is read over.
    if (staging.size() < size)
        staging.resize(size);
    // Read may return fewer bytes than GetSize reported; only the bytes actually read are decoded.
    out.fileBytes = stream->Read(staging.data(), size);
    // The stream is owned from here on and deleted once read, whether or not anything was read.
    delete stream;
    if (out.fileBytes == 0) {
        out.error = "the file is empty or could not be read";
        return;
    }
    out.decoded = DecodeImageFile(staging.data(), out.fileBytes, out.image, out.error);
}

D3D9Texture::~D3D9Texture() { Release(); }

// Drops any earlier texture and shadow first, then makes an empty texture in the default pool,
// whose contents are reached only through the system-memory shadow made below.
bool D3D9Texture::Create(uint32_t width, uint32_t height, int32_t usage, int32_t format)
{
    Release();
    m_ePool = D3DPOOL_DEFAULT;
    m_nWidth = width;
    m_nHeight = height;
    m_nUsage = usage;
    m_nFormat = format;
    switch (format) {
    case eTextureFormat_R8G8B8: m_nBitsPerPixel = 24; break;
    case eTextureFormat_A8R8G8B8: m_nBitsPerPixel = 32; break;
    // DXT1 stores a 4x4 block in 8 bytes, so 4 bits a pixel; DXT3 and DXT5 use 16 bytes a block,
    // so 8.
    case eTextureFormat_DXT1: m_nBitsPerPixel = 4; break;
    case eTextureFormat_DXT3:
    case eTextureFormat_DXT5: m_nBitsPerPixel = 8; break;
    default: m_nBitsPerPixel = 32; break;
    }
    // This is in bits, not bytes: 256 x 256 in A8R8G8B8 gives 256 * 256 * 32 = 2,097,152.
    m_nSizeValue = width * height * m_nBitsPerPixel;
    // Created textures have no material key.
    m_nUserData = 0;
    IDirect3DDevice9* device = GetD3DDevice();
    CreateDeviceTexture(device);
    D3DSURFACE_DESC desc;
    // The shadow copies level 0's size and format but lives in system memory, where it can be
    // locked; it is made only if the device texture exists.
    if (device && m_pTexture && SUCCEEDED(m_pTexture->GetLevelDesc(0, &desc)) &&
        FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &m_pShadow,
                                                   nullptr)))
        m_pShadow = nullptr;
    // Without a shadow the texture cannot be locked or rebuilt after a reset, so this is the one
    // failure logged; the call still returns true.
    if (!m_pShadow)
        LOG_ERROR << "Texture " << width << " x " << height << " of format " << format << " could not be created";
    return true;
}

// A missing device or a refused creation leaves m_pTexture null; nothing is logged here.
void D3D9Texture::CreateDeviceTexture(IDirect3DDevice9* device)
{
    if (!device || FAILED(device->CreateTexture(m_nWidth, m_nHeight, m_nMipLevels, UsageOfKind(m_nUsage),
                                                FormatOfKind(m_nFormat), m_ePool, &m_pTexture, nullptr)))
        m_pTexture = nullptr;
}

// Keeps the file's bytes in m_Bytes so OnDeviceReset can decode them again; the pool is left as it
// was.
bool D3D9Texture::LoadFromMemory(StreamIO* stream, uint32_t width, uint32_t height, int32_t usage, int32_t format)
{
    Release();
    m_nWidth = width;
    m_nHeight = height;
    m_nUsage = usage;
    m_nFormat = format;
    // The stream's name id becomes the material key; with no stream it is 0 and the name empty.
    m_nUserData = stream ? stream->GetNameId() : 0;
    m_Name = stream ? stream->GetName() : std::string();
    if (stream) {
        m_Bytes.resize(stream->GetSize());
        // Sized to GetSize, then cut down to what Read actually returned.
        m_Bytes.resize(stream->Read(m_Bytes.data(), static_cast<uint32_t>(m_Bytes.size())));
        delete stream;
    }
    // With no bytes or no device, Decode logs the failure and leaves a 1 x 1 size.
    Decode(GetD3DDevice());
    return true;
}

bool D3D9Texture::LoadFromImage(TextureFileImage& file)
{
    // The result does not report failure: a file that did not decode is logged by Build and leaves
    // HasImage false.
    LoadImage(file, false);
    return true;
}

bool D3D9Texture::LoadFromImageInBands(TextureFileImage& file)
{
    LoadImage(file, true);
    return true;
}

// Band uploads are handled by helpers keyed on the device texture; with no device texture they are
// given null.
size_t D3D9Texture::UploadSome(size_t maxBytes) { return D3D9UploadTextureRows(m_pTexture, maxBytes); }
bool D3D9Texture::IsUploadPending() const { return D3D9TextureUploadPending(m_pTexture); }
void D3D9Texture::FinishUpload() { D3D9FinishTextureUpload(m_pTexture); }

// Release clears m_bFromArchive, so it must run before the flag is set here. The size is zeroed
// before Build, and TakeInfo replaces it on success; A8R8G8B8 stays the kind unless the decoded
// format maps to another.
void D3D9Texture::LoadImage(TextureFileImage& file, bool inBands)
{
    Release();
    m_nWidth = 0;
    m_nHeight = 0;
    m_nUsage = 0;
    m_nFormat = eTextureFormat_A8R8G8B8;
    m_nUserData = file.streamId;
    m_Name = file.name;
    m_bFromArchive = true;
    m_nFileId = file.fileId;
    Build(GetD3DDevice(), file, inBands);
}

// The size value here is the file's byte count, unlike Create's bit count. On failure the device
// texture is null and each size is raised to at least 1: a failed 0 x 0 file ends as 1 x 1.
void D3D9Texture::Build(IDirect3DDevice9* device, TextureFileImage& file, bool inBands)
{
    D3DXIMAGE_INFO info{};
    m_nSizeValue = static_cast<uint32_t>(file.fileBytes);
    if (device && file.decoded &&
        SUCCEEDED(D3DXCreateTextureFromDecodedImage(device, file.image, m_nWidth, m_nHeight, UsageOfKind(m_nUsage),
                                                    D3DFMT_UNKNOWN, m_ePool, 0, &info, &m_pTexture, inBands))) {
        TakeInfo(info);
        return;
    }
    m_pTexture = nullptr;
    // The decoder's reason is appended only when the file did not decode and gave one; a decoded
    // image the device refused gets the plain line.
    if (file.decoded || file.error.empty())
        LOG_ERROR << "Texture '" << m_Name << "' (" << file.fileBytes << " bytes) could not be decoded";
    else
        LOG_ERROR << "Texture '" << m_Name << "' (" << file.fileBytes << " bytes) could not be decoded: " << file.error;
    m_nWidth = std::max(m_nWidth, 1u);
    m_nHeight = std::max(m_nHeight, 1u);
}

// A format outside the five kinds keeps the earlier m_nFormat; bits per pixel follow the resulting
// kind, so an unmapped format on an A8R8G8B8 texture gives 32.
void D3D9Texture::TakeInfo(const D3DXIMAGE_INFO& info)
{
    m_nWidth = info.Width;
    m_nHeight = info.Height;
    switch (info.Format) {
    case D3DFMT_R8G8B8: m_nFormat = eTextureFormat_R8G8B8; break;
    case D3DFMT_A8R8G8B8: m_nFormat = eTextureFormat_A8R8G8B8; break;
    case D3DFMT_DXT1: m_nFormat = eTextureFormat_DXT1; break;
    case D3DFMT_DXT3: m_nFormat = eTextureFormat_DXT3; break;
    case D3DFMT_DXT5: m_nFormat = eTextureFormat_DXT5; break;
    default: break;
    }
    m_nBitsPerPixel = m_nFormat == eTextureFormat_R8G8B8                                     ? 24
                      : m_nFormat == eTextureFormat_DXT1                                     ? 4
                      : m_nFormat == eTextureFormat_DXT3 || m_nFormat == eTextureFormat_DXT5 ? 8
                                                                                             : 32;
}

// Needs a device and kept bytes; on success the size value is the kept byte count, as Build's is
// the file size.
void D3D9Texture::Decode(IDirect3DDevice9* device)
{
    D3DXIMAGE_INFO info{};
    if (device && !m_Bytes.empty() &&
        SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, m_Bytes.data(), static_cast<UINT>(m_Bytes.size()),
                                                      m_nWidth, m_nHeight, m_nMipLevels, UsageOfKind(m_nUsage),
                                                      D3DFMT_UNKNOWN, m_ePool, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                                      nullptr, &m_pTexture))) {
        TakeInfo(info);
        m_nSizeValue = static_cast<uint32_t>(m_Bytes.size());
        return;
    }
    m_pTexture = nullptr;
    // The texture stays without a device texture; its size stays usable as a divisor.
    LOG_ERROR << "Texture '" << m_Name << "' (" << m_Bytes.size() << " bytes) could not be decoded";
    m_nWidth = std::max(m_nWidth, 1u);
    m_nHeight = std::max(m_nHeight, 1u);
    m_nSizeValue = static_cast<uint32_t>(m_Bytes.size());
}

// The shadow and device texture are released, the kept bytes freed and the archive flag cleared,
// so a later reset has nothing to rebuild from; size, format and name are left as they were.
void D3D9Texture::Release()
{
    SafeRelease(m_pShadow);
    SafeRelease(m_pTexture);
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
    m_bFromArchive = false;
}

// LockSurface ignores the offset and size it is given and always returns the start of the whole
// shadow; ReadPixels and WritePixels add the offset themselves.
void* D3D9Texture::LockAll(int32_t mode) { return LockRect(0, m_nSizeValue, mode); }
void* D3D9Texture::LockRect(uint32_t offset, uint32_t size, int32_t mode) { return LockSurface(offset, size, mode); }
void D3D9Texture::Unlock() { UnlockSurface(); }

// Only textures made by Create have a shadow. Level 0 is first copied into it so the lock shows
// the device's current pixels.
void* D3D9Texture::LockSurface(uint32_t, uint32_t, int32_t mode)
{
    IDirect3DDevice9* device = GetD3DDevice();
    if (!m_pShadow) {
        LOG_ERROR << "Only created textures can be locked";
        return nullptr;
    }
    IDirect3DSurface9* level = nullptr;
    if (device && m_pTexture && SUCCEEDED(m_pTexture->GetSurfaceLevel(0, &level))) {
        device->GetRenderTargetData(level, m_pShadow);
        level->Release();
    }
    DWORD flags = 0;
    // The usage is tested as bits here: usage 1 or 3 allows a discard lock; usage 3 has bit 2 set,
    // so it never gets a read-only lock, while 0 and 1 do.
    if (mode == eLockMode_Discard && (m_nUsage & 1))
        flags = D3DLOCK_DISCARD;
    else if (mode == eLockMode_ReadOnly && !(m_nUsage & 2))
        flags = D3DLOCK_READONLY;
    D3DLOCKED_RECT locked;
    if (FAILED(m_pShadow->LockRect(&locked, nullptr, flags)))
        return nullptr;
    return locked.pBits;
}

// Unlocking copies the whole shadow back into level 0, whatever range was written.
void D3D9Texture::UnlockSurface()
{
    if (!m_pShadow)
        return;
    m_pShadow->UnlockRect();
    IDirect3DDevice9* device = GetD3DDevice();
    IDirect3DSurface9* level = nullptr;
    if (device && m_pTexture && SUCCEEDED(m_pTexture->GetSurfaceLevel(0, &level))) {
        device->UpdateSurface(m_pShadow, nullptr, level, nullptr);
        level->Release();
    }
}

// The pitch can only be had from a lock, so the shadow is locked read-only once. DXT rows come in
// 4-pixel blocks: height 10 gives (10 + 3) / 4 = 3 block rows.
uint32_t D3D9Texture::ShadowBytes()
{
    D3DSURFACE_DESC desc;
    if (!m_pShadow || FAILED(m_pShadow->GetDesc(&desc)))
        return 0;
    D3DLOCKED_RECT locked;
    if (FAILED(m_pShadow->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return 0;
    m_pShadow->UnlockRect();
    const uint32_t blockRows = (desc.Format == D3DFMT_DXT1 || desc.Format == D3DFMT_DXT3 || desc.Format == D3DFMT_DXT5)
                                   ? (desc.Height + 3) / 4
                                   : desc.Height;
    return static_cast<uint32_t>(locked.Pitch) * blockRows;
}

void D3D9Texture::ReadPixels(uint32_t offset, uint32_t size, void* destination)
{
    const uint32_t available = ShadowBytes();
    // Comparing with available - offset cannot wrap: with 1024 bytes, offset 1000 and size 100 are
    // refused since 100 > 24.
    if (offset > available || size > available - offset) {
        LOG_ERROR << "Texture read of " << size << " bytes at " << offset << " outside its " << available << " bytes";
        return;
    }
    // The returned pointer is the shadow's start, so the offset is added at the copy.
    const uint8_t* p = static_cast<const uint8_t*>(LockRect(offset, size, eLockMode_ReadOnly));
    if (!p)
        return;
    std::memcpy(destination, p + offset, size);
    Unlock();
}

void D3D9Texture::WritePixels(uint32_t offset, uint32_t size, const void* source)
{
    const uint32_t available = ShadowBytes();
    if (offset > available || size > available - offset) {
        LOG_ERROR << "Texture write of " << size << " bytes at " << offset << " outside its " << available << " bytes";
        return;
    }
    // Every byte is replaced: the device texture's bytes need not be read back into the shadow
    // first (a movie frame's worth each time).
    if (available != 0 && offset == 0 && size == available) {
        D3DLOCKED_RECT locked;
        // A plain write lock on the shadow alone; UnlockSurface then uploads it to level 0.
        if (FAILED(m_pShadow->LockRect(&locked, nullptr, 0)))
            return;
        std::memcpy(locked.pBits, source, size);
        UnlockSurface();
        return;
    }
    // A partial write goes through LockSurface, which first reads level 0 back, so the bytes not
    // written keep the device's contents.
    uint8_t* p = static_cast<uint8_t*>(LockRect(offset, size, eLockMode_Write));
    if (!p)
        return;
    std::memcpy(p + offset, source, size);
    Unlock();
}

// Only the device texture is lost; the shadow and the kept bytes survive to rebuild it.
void D3D9Texture::OnDeviceLost(IDirect3DDevice9*) { SafeRelease(m_pTexture); }

// Rebuilds from whichever source the texture was made from: kept file bytes (LoadFromMemory), the
// archive file (LoadFromImage), or the shadow (Create); a texture with none of these stays without
// a device texture.
void D3D9Texture::OnDeviceReset(IDirect3DDevice9* device)
{
    if (!m_Bytes.empty()) {
        Decode(device);
        return;
    }
    if (m_bFromArchive) {
        // Its file's bytes were not kept: read again, as when it was loaded.
        TextureFileImage file;
        file.fileId = m_nFileId;
        file.streamId = m_nUserData;
        file.name = m_Name;
        std::vector<uint8_t, UnclearedAllocator<uint8_t>> staging;
        // With no archive system the stream is null, so the file records that it is not in the
        // archives and Build logs it.
        DecodeTextureFile(g_pArchiveSystem ? g_pArchiveSystem->Open(m_nFileId) : nullptr, staging, file);
        // The rebuilt texture is sent whole, not in bands.
        Build(device, file);
        return;
    }
    // The shadow's contents, as last locked or written, go into the fresh texture; with no device
    // CreateDeviceTexture leaves no texture and the copy is skipped.
    if (!m_pShadow)
        return;
    CreateDeviceTexture(device);
    IDirect3DSurface9* level = nullptr;
    if (m_pTexture && SUCCEEDED(m_pTexture->GetSurfaceLevel(0, &level))) {
        device->UpdateSurface(m_pShadow, nullptr, level, nullptr);
        level->Release();
    }
}

// Textures, surfaces, vertex buffers, declarations and shaders of the OpenGL device.
#include "Platform/Backend/PlatformLog.h"
#include "Platform/D3D9/D3D9Device.h"
#include "Platform/D3D9/SurfaceFormat.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr GLenum kCompressedRgbaDxt1 = 0x83F1; // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum kCompressedRgbaDxt3 = 0x83F2;
constexpr GLenum kCompressedRgbaDxt5 = 0x83F3;

} // namespace

// ---------------------------------------------------------------------------------------------
// Texture

D3D9TextureImpl::D3D9TextureImpl(D3D9DeviceImpl* device, UINT width, UINT height, DWORD usage, D3DFORMAT format,
                                 D3DPOOL pool)
    : m_pDevice(device), m_nWidth(width), m_nHeight(height), m_nUsage(usage), m_eFormat(format), m_ePool(pool)
{
    DeviceAddRef(m_pDevice);
    if (m_ePool == D3DPOOL_DEFAULT)
        DeviceCountDefaultPool(m_pDevice, 1);
}

// Takes the caller's pixels only when `initial` holds exactly one full surface. The vector is
// swapped, so the caller gets back whatever m_Bits held before. Any other size, or null, is not an
// error: the texture starts zeroed. Returns false when OpenGL reported an error during this setup.
bool D3D9TextureImpl::Init(std::vector<uint8_t>* initial, bool inBands)
{
    const size_t size = FormatSurfaceSize(m_eFormat, m_nWidth, m_nHeight);
    // A size mismatch silently drops the initial data rather than copying part of it, so a short
    // or long buffer gives a black texture.
    const bool taken = initial && initial->size() == size;
    if (taken)
        m_Bits.swap(*initial);
    else
        m_Bits.assign(size, 0);
    // Pending errors are cleared first, so the glGetError at the end reports only errors raised by
    // the calls below.
    DrainGLErrors();
    glGenTextures(1, &m_nTexture);
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    // Base and max level 0 declare a single mip level, so the texture is complete and samples
    // correctly without any mipmaps being built.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // An X8R8G8B8 texel has an unused byte in the alpha slot. The swizzle makes sampling read
    // alpha as 1 whatever that byte holds, so the byte never leaks into blending.
    if (m_eFormat == D3DFMT_X8R8G8B8)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    // The banded path applies only when pixels were taken and the format is not block-compressed.
    // DXT data, a zeroed texture, or a caller not asking for bands goes up whole through
    // UploadToGL.
    if (taken && inBands && !IsBlockFormat(m_eFormat)) {
        // Storage only, of the format a whole upload would give: the bands replace its rows.
        const GLsizei w = static_cast<GLsizei>(m_nWidth), h = static_cast<GLsizei>(m_nHeight);
        if (m_eFormat == D3DFMT_R8G8B8)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_BGR, GL_UNSIGNED_BYTE, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // Zero rows uploaded marks the upload as pending, so later UploadRows and FinishUpload
        // calls copy the rows in from m_Bits, top row first.
        m_nRowsUploaded = 0;
    } else {
        UploadToGL();
    }
    return glGetError() == GL_NO_ERROR;
}

// Sends the next band of rows and returns the bytes sent, or 0 when nothing is pending. The band
// is sized by maxBytes but is at least one row and at most the rows left. Example: pitch 1024 and
// maxBytes 4096 with 10 rows left send 4 rows and return 4096. maxBytes 500 still sends one row
// and returns 1024.
size_t D3D9TextureImpl::UploadRows(size_t maxBytes)
{
    if (!UploadPending())
        return 0;
    const size_t pitch = FormatPitch(m_eFormat, m_nWidth);
    const UINT left = m_nHeight - m_nRowsUploaded;
    const UINT rows = static_cast<UINT>(std::clamp<size_t>(maxBytes / pitch, 1, left));
    UploadRowRange(m_nRowsUploaded, rows);
    return pitch * rows;
}

// Sends every remaining row in one call, so the texture is complete before it is sampled. Does
// nothing when no banded upload is pending.
void D3D9TextureImpl::FinishUpload()
{
    if (UploadPending())
        UploadRowRange(m_nRowsUploaded, m_nHeight - m_nRowsUploaded);
}

// Writes rows first..first+count-1 of level 0 from m_Bits, where row `first` starts at byte
// pitch*first. It then records first+count as uploaded, so consecutive calls continue where the
// last one stopped.
void D3D9TextureImpl::UploadRowRange(UINT first, UINT count)
{
    const size_t pitch = FormatPitch(m_eFormat, m_nWidth);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    // Alignment 1 lets rows whose byte length is not a multiple of four be read without padding,
    // for example 15-byte rows of a 5-wide R8G8B8 surface. Row length 0 means each row is as wide
    // as the upload. Alignment returns to 4, OpenGL's default, afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(first), static_cast<GLsizei>(m_nWidth),
                    static_cast<GLsizei>(count), m_eFormat == D3DFMT_R8G8B8 ? GL_BGR : GL_BGRA, GL_UNSIGNED_BYTE,
                    m_Bits.data() + pitch * first);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_nRowsUploaded = first + count;
}

D3D9TextureImpl::~D3D9TextureImpl()
{
    // The device is told about the destruction first, while the GL texture still exists.
    DeviceForget(m_pDevice, static_cast<IDirect3DBaseTexture9*>(this));
    if (m_nTexture)
        glDeleteTextures(1, &m_nTexture);
    if (m_ePool == D3DPOOL_DEFAULT)
        DeviceCountDefaultPool(m_pDevice, -1);
    DeviceRelease(m_pDevice);
}

// Builds the level-0 description from the values stored at creation. Surfaces made by
// GetSurfaceLevel return this same description.
D3DSURFACE_DESC D3D9TextureImpl::Desc() const
{
    D3DSURFACE_DESC d{};
    d.Format = m_eFormat;
    d.Type = D3DRTYPE_SURFACE;
    d.Usage = m_nUsage;
    d.Pool = m_ePool;
    d.MultiSampleType = D3DMULTISAMPLE_NONE;
    d.Width = m_nWidth;
    d.Height = m_nHeight;
    return d;
}

HRESULT D3D9TextureImpl::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    if (Level != 0 || !pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = Desc();
    return D3D_OK;
}

// Each call makes a new surface object that holds a reference on this texture, so the caller must
// release it. Only level 0 exists.
HRESULT D3D9TextureImpl::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel)
{
    if (Level != 0 || !ppSurfaceLevel)
        return D3DERR_INVALIDCALL;
    *ppSurfaceLevel = new D3D9SurfaceImpl(this, m_pDevice);
    return D3D_OK;
}

// A lock hands out m_Bits directly. Only one lock may be open at a time, and it always covers the
// whole level, so pRect must be null.
HRESULT D3D9TextureImpl::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    // As on the real API, only managed, system-memory and dynamic textures can be locked.
    if (Level != 0 || !pLockedRect || pRect || m_bLocked)
        return D3DERR_INVALIDCALL;
    // A D3DPOOL_DEFAULT texture without D3DUSAGE_DYNAMIC is refused, whatever the flags.
    if (m_ePool == D3DPOOL_DEFAULT && !(m_nUsage & D3DUSAGE_DYNAMIC))
        return D3DERR_INVALIDCALL;
    m_bLocked = true;
    // Remembered so that UnlockRect can skip the re-upload when the caller promised not to write.
    m_bLockReadOnly = (Flags & D3DLOCK_READONLY) != 0;
    pLockedRect->Pitch = static_cast<INT>(FormatPitch(m_eFormat, m_nWidth));
    pLockedRect->pBits = m_Bits.data();
    return D3D_OK;
}

HRESULT D3D9TextureImpl::UnlockRect(UINT Level)
{
    if (Level != 0 || !m_bLocked)
        return D3DERR_INVALIDCALL;
    m_bLocked = false;
    // A writable unlock re-uploads the whole level from m_Bits. This also ends any banded upload
    // in progress, since UploadToGL marks every row as sent.
    if (!m_bLockReadOnly)
        UploadToGL();
    return D3D_OK;
}

// Copies exactly m_Bits.size() bytes from `bits`, so the source must hold a full surface, then
// replaces the GL image.
void D3D9TextureImpl::Upload(const uint8_t* bits)
{
    std::memcpy(m_Bits.data(), bits, m_Bits.size());
    UploadToGL();
}

// Replaces the whole level-0 image from m_Bits and marks every row as uploaded. A format outside
// the cases below sends nothing but is still marked uploaded.
void D3D9TextureImpl::UploadToGL()
{
    const GLsizei w = static_cast<GLsizei>(m_nWidth), h = static_cast<GLsizei>(m_nHeight);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    switch (m_eFormat) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        // The unsized format lets the driver keep the texels in the order they come in (B, G, R,
        // A): asked for GL_RGBA8, a software driver swizzles every texel of every upload.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, m_Bits.data());
        break;
    case D3DFMT_R8G8B8:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_BGR, GL_UNSIGNED_BYTE, m_Bits.data());
        break;
    case D3DFMT_DXT1:
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
        // With compressed upload enabled, the blocks go to OpenGL as they are, their byte count
        // being m_Bits.size(). Otherwise they are decoded into a temporary width*height*4 BGRA
        // image and uploaded like A8R8G8B8.
        if (DeviceCompressedUpload(m_pDevice)) {
            GLenum internal = m_eFormat == D3DFMT_DXT1   ? kCompressedRgbaDxt1
                              : m_eFormat == D3DFMT_DXT3 ? kCompressedRgbaDxt3
                                                         : kCompressedRgbaDxt5;
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, static_cast<GLsizei>(m_Bits.size()),
                                   m_Bits.data());
        } else {
            std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
            DecodeDxtToBgra(m_eFormat, m_Bits.data(), m_nWidth, m_nHeight, bgra.data());
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
        }
        break;
    default: break;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_nRowsUploaded = m_nHeight;
}

// ---------------------------------------------------------------------------------------------
// Surface

D3D9SurfaceImpl::D3D9SurfaceImpl(D3D9DeviceImpl* device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool)
    : m_eKind(eKind_Offscreen), m_pDevice(device), m_nWidth(width), m_nHeight(height), m_eFormat(format), m_ePool(pool)
{
    // An offscreen surface owns a zeroed CPU buffer of the full surface size. Like a texture, it
    // holds a device reference and counts toward the default pool when created there.
    DeviceAddRef(m_pDevice);
    if (m_ePool == D3DPOOL_DEFAULT)
        DeviceCountDefaultPool(m_pDevice, 1);
    m_Bits.assign(FormatSurfaceSize(format, width, height), 0);
}

// A texture-level surface stores no size or format of its own. It holds a reference on its texture
// and forwards Desc, LockRect and UnlockRect to it.
D3D9SurfaceImpl::D3D9SurfaceImpl(D3D9TextureImpl* texture, D3D9DeviceImpl* device)
    : m_eKind(eKind_TextureLevel), m_pDevice(device), m_pTexture(texture)
{
    DeviceAddRef(m_pDevice);
    m_pTexture->AddRef();
}

D3D9SurfaceImpl::D3D9SurfaceImpl(D3D9DeviceImpl* device) : m_eKind(eKind_BackBuffer), m_pDevice(device)
{
    // The device keeps its back buffer object; no reference back, or neither would go.
}

// Each kind releases exactly what its constructor took: the texture reference for levels, the pool
// count for default-pool offscreen surfaces, and the device reference for every kind except the
// back buffer.
D3D9SurfaceImpl::~D3D9SurfaceImpl()
{
    if (m_eKind == eKind_TextureLevel)
        m_pTexture->Release();
    if (m_eKind == eKind_Offscreen && m_ePool == D3DPOOL_DEFAULT)
        DeviceCountDefaultPool(m_pDevice, -1);
    if (m_eKind != eKind_BackBuffer)
        DeviceRelease(m_pDevice);
}

D3DSURFACE_DESC D3D9SurfaceImpl::Desc()
{
    if (m_eKind == eKind_TextureLevel)
        return m_pTexture->Desc();
    D3DSURFACE_DESC d{};
    d.Type = D3DRTYPE_SURFACE;
    d.MultiSampleType = D3DMULTISAMPLE_NONE;
    // The back buffer's size and format are read from the device on every call, so they follow
    // whatever the device currently holds.
    if (m_eKind == eKind_BackBuffer) {
        d.Format = DeviceBackBufferFormat(m_pDevice);
        d.Usage = D3DUSAGE_RENDERTARGET;
        d.Pool = D3DPOOL_DEFAULT;
        d.Width = DeviceBackBufferWidth(m_pDevice);
        d.Height = DeviceBackBufferHeight(m_pDevice);
    } else {
        // Usage stays 0 for offscreen surfaces, because it is not stored for them.
        d.Format = m_eFormat;
        d.Pool = m_ePool;
        d.Width = m_nWidth;
        d.Height = m_nHeight;
    }
    return d;
}

HRESULT D3D9SurfaceImpl::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = Desc();
    return D3D_OK;
}

HRESULT D3D9SurfaceImpl::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    if (m_eKind == eKind_TextureLevel)
        return m_pTexture->LockRect(0, pLockedRect, pRect, Flags);
    // The back buffer is not lockable (it is not created with a lockable flag).
    if (m_eKind == eKind_BackBuffer || !pLockedRect || pRect || m_bLocked)
        return D3DERR_INVALIDCALL;
    // An offscreen surface lives only on the CPU: locking hands out m_Bits, and unlocking has
    // nothing to upload.
    m_bLocked = true;
    pLockedRect->Pitch = static_cast<INT>(FormatPitch(m_eFormat, m_nWidth));
    pLockedRect->pBits = m_Bits.data();
    return D3D_OK;
}

HRESULT D3D9SurfaceImpl::UnlockRect()
{
    if (m_eKind == eKind_TextureLevel)
        return m_pTexture->UnlockRect(0);
    if (!m_bLocked)
        return D3DERR_INVALIDCALL;
    m_bLocked = false;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Vertex buffer

D3D9VertexBufferImpl::D3D9VertexBufferImpl(D3D9DeviceImpl* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : m_pDevice(device), m_nUsage(usage), m_nFVF(fvf), m_ePool(pool), m_Data(length, 0)
{
    // A vertex buffer holds a device reference and counts toward the default pool exactly as
    // textures do, undone in the destructor.
    DeviceAddRef(m_pDevice);
    if (m_ePool == D3DPOOL_DEFAULT)
        DeviceCountDefaultPool(m_pDevice, 1);
    glGenBuffers(1, &m_nBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_nBuffer);
    // The GL buffer starts with the zero-filled contents of m_Data. The usage hint is DYNAMIC or
    // STATIC according to D3DUSAGE_DYNAMIC.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(length), m_Data.data(),
                 (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

D3D9VertexBufferImpl::~D3D9VertexBufferImpl()
{
    DeviceForget(m_pDevice, this);
    glDeleteBuffers(1, &m_nBuffer);
    if (m_ePool == D3DPOOL_DEFAULT)
        DeviceCountDefaultPool(m_pDevice, -1);
    DeviceRelease(m_pDevice);
}

// Returns a pointer into the CPU copy m_Data. Writes reach OpenGL only at the last matching
// Unlock.
HRESULT D3D9VertexBufferImpl::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags)
{
    if (!ppbData || OffsetToLock > m_Data.size())
        return D3DERR_INVALIDCALL;
    // SizeToLock 0 means from OffsetToLock to the end. Example with 100 bytes: Lock(10, 0) gives
    // 90 bytes, Lock(10, 95) fails because 95 > 100 - 10, and Lock(100, 0) succeeds with an empty
    // range. The subtraction form keeps offset plus size from overflowing.
    size_t size = SizeToLock == 0 ? m_Data.size() - OffsetToLock : SizeToLock;
    if (size > m_Data.size() - OffsetToLock)
        return D3DERR_INVALIDCALL;
    // Writable locks grow one dirty byte range [begin, end) covering every write since the last
    // upload; begin == end means clean. Example: locks of [0,20) and [50,60) give [0,60), so the
    // untouched gap is uploaded too.
    if (!(Flags & D3DLOCK_READONLY) && size > 0) {
        if (m_nDirtyBegin == m_nDirtyEnd) {
            m_nDirtyBegin = OffsetToLock;
            m_nDirtyEnd = OffsetToLock + size;
        } else {
            m_nDirtyBegin = std::min<size_t>(m_nDirtyBegin, OffsetToLock);
            m_nDirtyEnd = std::max<size_t>(m_nDirtyEnd, OffsetToLock + size);
        }
    }
    // Locks nest: every successful Lock needs its own Unlock before anything is uploaded.
    ++m_nLocks;
    *ppbData = m_Data.data() + OffsetToLock;
    return D3D_OK;
}

HRESULT D3D9VertexBufferImpl::Unlock()
{
    if (m_nLocks == 0)
        return D3DERR_INVALIDCALL;
    // Only the outermost Unlock uploads, and only the dirty range. The range is then reset to
    // empty so the next lock starts fresh.
    if (--m_nLocks == 0 && m_nDirtyEnd > m_nDirtyBegin) {
        glBindBuffer(GL_ARRAY_BUFFER, m_nBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(m_nDirtyBegin),
                        static_cast<GLsizeiptr>(m_nDirtyEnd - m_nDirtyBegin), m_Data.data() + m_nDirtyBegin);
        m_nDirtyBegin = m_nDirtyEnd = 0;
    }
    return D3D_OK;
}

HRESULT D3D9VertexBufferImpl::GetDesc(D3DVERTEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    pDesc->Format = D3DFMT_VERTEXDATA;
    pDesc->Type = D3DRTYPE_VERTEXBUFFER;
    pDesc->Usage = m_nUsage;
    pDesc->Pool = m_ePool;
    pDesc->Size = static_cast<UINT>(m_Data.size());
    pDesc->FVF = m_nFVF;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Vertex declaration

D3D9VertexDeclarationImpl::D3D9VertexDeclarationImpl(D3D9DeviceImpl* device, std::vector<D3DVERTEXELEMENT9> elements)
    : m_pDevice(device), m_Elements(std::move(elements))
{
    DeviceAddRef(m_pDevice);
}

D3D9VertexDeclarationImpl::~D3D9VertexDeclarationImpl()
{
    DeviceForget(m_pDevice, this);
    DeviceRelease(m_pDevice);
}

// The reported count includes a D3DDECL_END terminator appended after the stored elements, so
// pElement must hold size+1 entries. With pElement null, only the count is written.
HRESULT D3D9VertexDeclarationImpl::GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements)
{
    if (!pNumElements)
        return D3DERR_INVALIDCALL;
    *pNumElements = static_cast<UINT>(m_Elements.size() + 1);
    if (pElement) {
        std::memcpy(pElement, m_Elements.data(), m_Elements.size() * sizeof(D3DVERTEXELEMENT9));
        pElement[m_Elements.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
    }
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Shaders

namespace {

// Null pData asks for the byte size of the tokens. Otherwise pData must be at least that large.
// Example: 30 tokens are 120 bytes, so a 100-byte buffer is refused, and a buffer of 120 or more
// receives them with *pSizeOfData set to 120.
HRESULT GetShaderFunction(const D3D9ShaderCode& code, void* pData, UINT* pSizeOfData)
{
    if (!pSizeOfData)
        return D3DERR_INVALIDCALL;
    const UINT bytes = static_cast<UINT>(code.tokens.size() * sizeof(uint32_t));
    if (pData) {
        if (*pSizeOfData < bytes)
            return D3DERR_INVALIDCALL;
        std::memcpy(pData, code.tokens.data(), bytes);
    }
    *pSizeOfData = bytes;
    return D3D_OK;
}

} // namespace

// The shader takes ownership of its translated code and holds a device reference until
// destruction.
D3D9VertexShaderImpl::D3D9VertexShaderImpl(D3D9DeviceImpl* device, std::unique_ptr<D3D9ShaderCode> code)
    : m_pDevice(device), m_pCode(std::move(code))
{
    DeviceAddRef(m_pDevice);
}

// The device is told to forget this object and its code's serial before the GL shader object is
// deleted.
D3D9VertexShaderImpl::~D3D9VertexShaderImpl()
{
    DeviceForget(m_pDevice, this);
    DeviceForgetShader(m_pDevice, m_pCode->serial);
    glDeleteShader(m_pCode->shader);
    DeviceRelease(m_pDevice);
}

HRESULT D3D9VertexShaderImpl::GetFunction(void* pData, UINT* pSizeOfData)
{
    return GetShaderFunction(*m_pCode, pData, pSizeOfData);
}

D3D9PixelShaderImpl::D3D9PixelShaderImpl(D3D9DeviceImpl* device, std::unique_ptr<D3D9ShaderCode> code)
    : m_pDevice(device), m_pCode(std::move(code))
{
    DeviceAddRef(m_pDevice);
}

D3D9PixelShaderImpl::~D3D9PixelShaderImpl()
{
    DeviceForget(m_pDevice, this);
    DeviceForgetShader(m_pDevice, m_pCode->serial);
    glDeleteShader(m_pCode->shader);
    // Extra shader objects in alphaVariants are deleted as well. A zero entry holds no object and
    // is skipped.
    for (GLuint variant : m_pCode->alphaVariants)
        if (variant)
            glDeleteShader(variant);
    DeviceRelease(m_pDevice);
}

HRESULT D3D9PixelShaderImpl::GetFunction(void* pData, UINT* pSizeOfData)
{
    return GetShaderFunction(*m_pCode, pData, pSizeOfData);
}

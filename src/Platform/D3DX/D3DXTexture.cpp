// Texture creation from image files and PNG output of surfaces.
#include "Platform/Backend/PlatformLog.h"
#include "Platform/D3D9/D3D9Device.h"
#include "Platform/D3D9/SurfaceFormat.h"
#include "Platform/D3DX/D3DX9.h"
#include "Platform/D3DX/ImageDecode.h"
#include "Platform/Win32/FileReplace.h"

#include <cstring>
#include <stb_image_write.h>
#include <string>
#include <vector>

namespace {

// Tells whether a requested width or height keeps the file's own size. 0 and the three D3DX
// default values do; any other value must equal the decoded size exactly, or creation fails.
bool TakesFileSize(UINT size)
{
    return size == 0 || size == D3DX_DEFAULT || size == D3DX_FROM_FILE || size == D3DX_DEFAULT_NONPOW2;
}

} // namespace

// Decodes the bytes with DecodeImageFile, then passes them on to
// D3DXCreateTextureFromDecodedImage. The unnamed parameters are never read. The output is cleared
// first so that every failure leaves the caller holding null.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataSize, UINT Width,
                                            UINT Height, UINT, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD,
                                            DWORD, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY*,
                                            IDirect3DTexture9** ppTexture)
{
    if (ppTexture)
        *ppTexture = nullptr;
    if (!pDevice || !pSrcData || SrcDataSize == 0 || !ppTexture)
        return D3DERR_INVALIDCALL;
    DecodedImage image;
    std::string error;
    if (!DecodeImageFile(pSrcData, SrcDataSize, image, error)) {
        PLATFORM_LOG_ERROR << "Image could not be decoded: " << error;
        return D3DXERR_INVALIDDATA;
    }
    return D3DXCreateTextureFromDecodedImage(pDevice, image, Width, Height, Usage, Format, Pool, ColorKey, pSrcInfo,
                                             ppTexture);
}

// The image is taken by non-const reference because colour keying rewrites its bits and surface
// format in place, so the caller's image is changed after this call.
HRESULT D3DXCreateTextureFromDecodedImage(IDirect3DDevice9* pDevice, DecodedImage& image, UINT Width, UINT Height,
                                          DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, D3DCOLOR ColorKey,
                                          D3DXIMAGE_INFO* pSrcInfo, IDirect3DTexture9** ppTexture, bool inBands)
{
    if (ppTexture)
        *ppTexture = nullptr;
    if (!pDevice || !ppTexture)
        return D3DERR_INVALIDCALL;
    // The texture keeps the file's size; scaling to another size is not offered.
    if ((!TakesFileSize(Width) && Width != image.width) || (!TakesFileSize(Height) && Height != image.height)) {
        PLATFORM_LOG_ERROR << "Image is " << image.width << " x " << image.height << ", not the " << Width << " x "
                           << Height << " asked for";
        return D3DERR_INVALIDCALL;
    }
    // D3DFMT_UNKNOWN and D3DX_FROM_FILE keep the decoded format. Any other value must match it
    // exactly, so asking for D3DFMT_DXT1 from a PNG decoded as X8R8G8B8 fails.
    if (Format != D3DFMT_UNKNOWN && Format != static_cast<D3DFORMAT>(D3DX_FROM_FILE) && Format != image.surfaceFormat) {
        PLATFORM_LOG_ERROR << "Image format conversion is not supported";
        return D3DERR_INVALIDCALL;
    }
    // A key of 0 turns keying off. Block formats are skipped because their bytes are compressed
    // blocks, not four-byte pixels.
    if (ColorKey != 0 && !IsBlockFormat(image.surfaceFormat)) {
        // Pixels of the key colour (alpha included) become transparent black.
        for (size_t i = 0; i + 3 < image.bits.size(); i += 4) {
            // Assembles the B, G, R, A bytes into a little-endian ARGB value. For example, the
            // bytes 00 00 FF FF read as 0xFFFF0000, opaque red, which is how ColorKey is compared.
            uint32_t p = static_cast<uint32_t>(image.bits[i] | (image.bits[i + 1] << 8) | (image.bits[i + 2] << 16)) |
                         (static_cast<uint32_t>(image.bits[i + 3]) << 24);
            if (p == ColorKey)
                std::memset(&image.bits[i], 0, 4);
        }
        // Keyed pixels now have alpha 0, so an X8R8G8B8 image must become A8R8G8B8 for the
        // transparency to take effect.
        image.surfaceFormat = D3DFMT_A8R8G8B8;
    }
    IDirect3DTexture9* texture = nullptr;
    HRESULT hr = DeviceCreateTextureWithBits(pDevice, image.width, image.height, Usage, image.surfaceFormat, Pool,
                                             image.bits, &texture, inBands);
    if (FAILED(hr))
        return hr;
    // Reached only after the texture exists, so a failed creation leaves pSrcInfo untouched.
    if (pSrcInfo) {
        pSrcInfo->Width = image.width;
        pSrcInfo->Height = image.height;
        pSrcInfo->Depth = 1;
        pSrcInfo->MipLevels = 1;
        // Reports the file's own layout, such as R8G8B8 for a JPEG, rather than the surface format
        // the texture was made with.
        pSrcInfo->Format = image.fileFormat;
        pSrcInfo->ResourceType = D3DRTYPE_TEXTURE;
        pSrcInfo->ImageFileFormat = image.fileType;
    }
    *ppTexture = texture;
    return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat, IDirect3DSurface9* pSrcSurface,
                               const PALETTEENTRY*, const RECT* pSrcRect)
{
    // Only whole-surface PNG output is done: any source rectangle or other file format is
    // rejected.
    if (!pDestFile || !pSrcSurface || pSrcRect || DestFormat != D3DXIFF_PNG)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    // The conversion loop below steps through exactly four bytes per source pixel.
    if (FAILED(pSrcSurface->GetDesc(&desc)) || FormatBytesPerPixel(desc.Format) != 4)
        return D3DERR_INVALIDCALL;
    std::vector<uint8_t> bits;
    D3D9SurfaceImpl* surface = static_cast<D3D9SurfaceImpl*>(pSrcSurface);
    IDirect3DSurface9* copy = nullptr;
    if (surface->GetKind() == D3D9SurfaceImpl::eKind_BackBuffer) {
        // The back buffer is not lockable: read it through a system-memory copy.
        IDirect3DDevice9* device = surface->Device();
        if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                       nullptr)))
            return D3DERR_INVALIDCALL;
        // The copy is released here because this return comes before the shared release further
        // down.
        if (FAILED(device->GetRenderTargetData(pSrcSurface, copy))) {
            copy->Release();
            return D3DERR_INVALIDCALL;
        }
        // From here on, locking and unlocking act on the copy. For lockable surfaces, copy stays
        // null.
        pSrcSurface = copy;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(pSrcSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        SafeRelease(copy);
        return D3DERR_INVALIDCALL;
    }
    // Only A8R8G8B8 keeps its alpha. Other four-byte formats, such as X8R8G8B8, are written as
    // three-channel RGB and drop the fourth byte.
    const bool alpha = desc.Format == D3DFMT_A8R8G8B8;
    const int comps = alpha ? 4 : 3;
    bits.resize(static_cast<size_t>(desc.Width) * desc.Height * comps);
    for (UINT y = 0; y < desc.Height; ++y) {
        // Source rows advance by locked.Pitch, which may exceed Width * 4, while output rows are
        // packed tightly at Width * comps.
        const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(locked.Pitch) * y;
        uint8_t* out = bits.data() + static_cast<size_t>(desc.Width) * comps * y;
        for (UINT x = 0; x < desc.Width; ++x, out += comps) {
            // Surface pixels are stored B, G, R, A, but PNG wants R, G, B, A, so bytes 0 and 2
            // trade places.
            out[0] = row[x * 4 + 2];
            out[1] = row[x * 4 + 1];
            out[2] = row[x * 4 + 0];
            if (alpha)
                out[3] = row[x * 4 + 3];
        }
    }
    // The surface is unlocked and the copy freed before encoding, so neither is held if encoding
    // or writing fails.
    pSrcSurface->UnlockRect();
    SafeRelease(copy);
    // Encoded in memory and written by our own file code, so that a failure can say why; a
    // screenshot is never left half written.
    std::string png;
    // Having no captures, the lambda converts to the plain function pointer the PNG writer takes;
    // its context is the png string that grows with each chunk.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, static_cast<int>(desc.Width), static_cast<int>(desc.Height), comps,
                                bits.data(), static_cast<int>(desc.Width) * comps)) {
        PLATFORM_LOG_ERROR << "PNG file " << pDestFile << " could not be encoded";
        return E_FAIL;
    }
    std::string error;
    if (!ReplaceFileContents(pDestFile, png.data(), png.size(), &error)) {
        PLATFORM_LOG_ERROR << "PNG file " << pDestFile << " could not be written: " << error;
        return E_FAIL;
    }
    return D3D_OK;
}

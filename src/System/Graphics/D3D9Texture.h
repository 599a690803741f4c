// Textures: created empty (with a system-memory shadow that locks go through) or decoded from
// an image file, whose bytes are kept so the texture can be decoded again after a reset.
#pragma once

#include "Platform/D3DX/ImageDecode.h"
#include "System/Common/NameHash.h"
#include "System/Graphics/D3D9Resource.h"
#include "System/Graphics/RenderSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class StreamIO;

// Makes the bytes of a vector without clearing them first: a file's bytes are read over them
// at once, and clearing megabytes of them would only fault their pages in twice.
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <typename U>
    UnclearedAllocator(const UnclearedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// An image file decoded away from the device (by the texture loader's thread): its pixels, or
// why they could not be had.
struct TextureFileImage {
    NameId fileId = 0;    // the archive's id of the file, to open it again
    NameId streamId = 0;  // the id of the stream's name: the texture's material key
    std::string name;     // the stream's name, for error lines
    size_t fileBytes = 0; // the file's size
    bool decoded = false;
    std::string error; // why not decoded
    DecodedImage image;
};

// Reads the whole stream into `staging` (grown as needed and kept by the caller for the next
// file, so that no file costs fresh pages) and decodes it into `out` (all but its fileId);
// deletes the stream. Calls no device and logs nothing: safe on any thread.
void DecodeTextureFile(StreamIO* stream, std::vector<uint8_t, UnclearedAllocator<uint8_t>>& staging,
                       TextureFileImage& out);

enum eTextureFormat : int32_t {
    eTextureFormat_R8G8B8 = 1,
    eTextureFormat_A8R8G8B8 = 2,
    eTextureFormat_DXT1 = 3,
    eTextureFormat_DXT3 = 4,
    eTextureFormat_DXT5 = 5,
};

enum eTextureUsage : int32_t {
    eTextureUsage_Dynamic = 1,
    eTextureUsage_RenderTarget = 3,
};

class ITexture {
public:
    virtual ~ITexture() = default;
    virtual bool Create(uint32_t width, uint32_t height, int32_t usage, int32_t format) = 0;
    // Takes ownership of the stream (deleted once read).
    virtual bool LoadFromMemory(StreamIO* stream, uint32_t width, uint32_t height, int32_t usage, int32_t format) = 0;
    // Makes the texture from a file decoded elsewhere (taking its pixels) on the thread that
    // draws; a file that did not decode is logged with its name, as LoadFromMemory does. The
    // file is read again from the archives, by its name id, when the device is reset.
    virtual bool LoadFromImage(TextureFileImage& file) = 0;
    // As LoadFromImage, with the pixels sent to the device a band at a time by UploadSome over
    // later frames; a draw that samples the texture, or FinishUpload, sends what is left first.
    virtual bool LoadFromImageInBands(TextureFileImage& file) { return LoadFromImage(file); }
    // Sends about `maxBytes` more of a texture loaded in bands (at least a row); the bytes sent,
    // 0 when none were left.
    virtual size_t UploadSome(size_t /*maxBytes*/) { return 0; }
    virtual bool IsUploadPending() const { return false; }
    virtual void FinishUpload() {}
    virtual void Release() = 0;
    virtual void* LockAll(int32_t mode) = 0;
    virtual void* LockRect(uint32_t offset, uint32_t size, int32_t mode) = 0;
    virtual void Unlock() = 0;
    virtual void ReadPixels(uint32_t offset, uint32_t size, void* destination) = 0;
    virtual void WritePixels(uint32_t offset, uint32_t size, const void* source) = 0;
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual uint32_t GetBitsPerPixel() const = 0;
    virtual int32_t GetUsage() const = 0;
    virtual int32_t GetFormat() const = 0;
    // The material key: the name id of the image file, 0 for created textures.
    virtual NameId GetUserData() const = 0;
    // There are pixels to sample: a size, and (on a device) an image that decoded.
    virtual bool HasImage() const { return GetWidth() != 0 && GetHeight() != 0; }
    virtual void* LockSurface(uint32_t offset, uint32_t size, int32_t mode) = 0;
    virtual void UnlockSurface() = 0;
};

class D3D9Texture : public ITexture, public D3D9Resource {
public:
    D3D9Texture() = default;
    ~D3D9Texture() override;

    bool Create(uint32_t width, uint32_t height, int32_t usage, int32_t format) override;
    bool LoadFromMemory(StreamIO* stream, uint32_t width, uint32_t height, int32_t usage, int32_t format) override;
    bool LoadFromImage(TextureFileImage& file) override;
    bool LoadFromImageInBands(TextureFileImage& file) override;
    size_t UploadSome(size_t maxBytes) override;
    bool IsUploadPending() const override;
    void FinishUpload() override;
    void Release() override;
    void* LockAll(int32_t mode) override;
    void* LockRect(uint32_t offset, uint32_t size, int32_t mode) override;
    void Unlock() override;
    void ReadPixels(uint32_t offset, uint32_t size, void* destination) override;
    void WritePixels(uint32_t offset, uint32_t size, const void* source) override;
    uint32_t GetWidth() const override { return m_nWidth; }
    uint32_t GetHeight() const override { return m_nHeight; }
    uint32_t GetBitsPerPixel() const override { return m_nBitsPerPixel; }
    int32_t GetUsage() const override { return m_nUsage; }
    int32_t GetFormat() const override { return m_nFormat; }
    NameId GetUserData() const override { return m_nUserData; }
    void* LockSurface(uint32_t offset, uint32_t size, int32_t mode) override;
    void UnlockSurface() override;
    void OnDeviceLost(IDirect3DDevice9* device) override;
    void OnDeviceReset(IDirect3DDevice9* device) override;

    IDirect3DTexture9* GetD3DTexture() const { return m_pTexture; }
    bool HasImage() const override { return ITexture::HasImage() && m_pTexture != nullptr; }

private:
    void Decode(IDirect3DDevice9* device);
    void LoadImage(TextureFileImage& file, bool inBands);
    // The texture from a decoded image, or (not decoded) the error line and a usable size.
    void Build(IDirect3DDevice9* device, TextureFileImage& file, bool inBands = false);
    void TakeInfo(const D3DXIMAGE_INFO& info);
    void CreateDeviceTexture(IDirect3DDevice9* device);
    uint32_t ShadowBytes();

    IDirect3DTexture9* m_pTexture = nullptr;
    IDirect3DSurface9* m_pShadow = nullptr;
    D3DPOOL m_ePool = D3DPOOL_MANAGED;
    std::vector<uint8_t, UnclearedAllocator<uint8_t>> m_Bytes;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    uint32_t m_nBitsPerPixel = 0;
    int32_t m_nUsage = 0;
    int32_t m_nFormat = 0;
    uint32_t m_nMipLevels = 1;
    NameId m_nUserData = 0;
    uint32_t m_nSizeValue = 0;
    std::string m_Name;
    bool m_bFromArchive = false; // made by LoadFromImage: a reset reads the file again
    NameId m_nFileId = 0;        // then: the archive's id of the file
};

// A render system without a device, for the texture table's loads in tests: its textures take
// any file and hold no pixels, and it counts their loads and how many are alive. A hook runs
// at each load, for a test that makes loading take time.
#pragma once

#include "System/Common/StreamIO.h"
#include "System/Graphics/D3D9Texture.h"
#include "System/Graphics/RenderSystem.h"

#include <functional>

// Shared by every texture that one NullRenderSystem creates: loads counts load calls, alive counts
// textures constructed but not yet destroyed, and onLoad, when set, runs inside each load after
// the count rises.
struct NullTextureCounts {
    int loads = 0;
    int alive = 0;
    std::function<void()> onLoad;
};

class NullTexture : public ITexture {
public:
    // Every texture keeps a reference to the counts, so the counts must outlive it; alive returns
    // to its earlier value only once the table has deleted every texture it made.
    explicit NullTexture(NullTextureCounts& counts) : m_Counts(counts) { ++m_Counts.alive; }
    ~NullTexture() override { --m_Counts.alive; }
    NullTexture(const NullTexture&) = delete;
    NullTexture& operator=(const NullTexture&) = delete;

    bool Create(uint32_t, uint32_t, int32_t, int32_t) override { return true; }
    bool LoadFromMemory(StreamIO* stream, uint32_t, uint32_t, int32_t, int32_t) override
    {
        // Takes ownership of the stream and deletes it without reading it, which is why any file
        // loads.
        delete stream;
        Loaded();
        return true;
    }
    bool LoadFromImage(TextureFileImage&) override
    {
        Loaded();
        return true;
    }
    // Does nothing; only deleting the texture lowers alive.
    void Release() override {}
    void* LockAll(int32_t) override { return nullptr; }
    void* LockRect(uint32_t, uint32_t, int32_t) override { return nullptr; }
    void Unlock() override {}
    void ReadPixels(uint32_t, uint32_t, void*) override {}
    void WritePixels(uint32_t, uint32_t, const void*) override {}
    // Reports a 1 x 1, 32-bit texture whatever size was requested.
    uint32_t GetWidth() const override { return 1; }
    uint32_t GetHeight() const override { return 1; }
    uint32_t GetBitsPerPixel() const override { return 32; }
    int32_t GetUsage() const override { return 0; }
    int32_t GetFormat() const override { return 0; }
    NameId GetUserData() const override { return 0; }
    void* LockSurface(uint32_t, uint32_t, int32_t) override { return nullptr; }
    void UnlockSurface() override {}

private:
    void Loaded()
    {
        ++m_Counts.loads;
        if (m_Counts.onLoad)
            m_Counts.onLoad();
    }

    NullTextureCounts& m_Counts;
};

class NullRenderSystem : public RenderSystem {
public:
    bool Init(RenderWindow*) override { return true; }
    void Shutdown() override {}
    void Clear(float, float, float, float, float, uint32_t) override {}
    void BeginScene() override {}
    void EndScene() override {}
    HRESULT Present() override { return 0; }
    bool ResetDisplay(int32_t, int32_t, int32_t) override { return true; }
    bool IsDeviceReady() override { return true; }
    bool RecoverDevice() override { return true; }
    IVertexDeclaration* CreateVertexDeclaration(const VertexElement*, uint32_t) override { return nullptr; }
    IVertexBuffer* CreateVertexBuffer(uint32_t, uint32_t, uint32_t, bool) override { return nullptr; }
    IShaderProgram* CreateShaderProgram(int32_t) override { return nullptr; }
    // The texture refers to this system's counts, so this system must outlive every texture it
    // creates.
    ITexture* CreateTexture() override { return new NullTexture(counts); }
    void SaveScreenshot(const char*) override {}

    // Public, so a test can read loads and alive and set onLoad directly.
    NullTextureCounts counts;
};

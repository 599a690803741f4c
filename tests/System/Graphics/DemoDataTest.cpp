// The demo game folder as the build lays it out: its texture and atlas tables read through the
// archives as start-up mounts them (loose folders and paks), every texture decoding to the size
// its header gives, every sprite on a texture the table knows, and a sprite drawn from a pak.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/Backend/Video.h"
#include "Support/ScopedGlobal.h"
#include "Support/TempDir.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Archive/FileSystemArchive.h"
#include "System/Archive/ZEVArchive.h"
#include "System/Common/StringUtil.h"
#include "System/Graphics/AtlasTable.h"
#include "System/Graphics/D3D9RenderSystem.h"
#include "System/Graphics/D3D9Texture.h"
#include "System/Graphics/IWindowProc.h"
#include "System/Graphics/RenderWindow.h"
#include "System/Graphics/SpriteBatch.h"
#include "System/Graphics/TextureTable.h"
#include "System/Lua/ScriptSystem.h"

namespace {

// The fixture is its own IWindowProc so it can hand itself to window.Create; WindowProc passes
// every message to DefWindowProcA.
class DemoDataTest : public testing::Test, public IWindowProc {
protected:
    void SetUp() override
    {
        // Runs with the game's bin folder as the working directory and the folder above it as the
        // archive root.
        m_pCwd = std::make_unique<ScopedCwd>(std::string(QM_GAME_DIR) + "/bin");
        // Any archive system a previous test left behind is deleted before GetInstance is asked
        // for one.
        delete g_pArchiveSystem;
        ArchiveSystem* archives = ArchiveSystem::GetInstance();
        archives->SetRoot(GetCurrentDirectoryPath() + "../");
        for (const char* folder : {"assets.v1/2d", "assets.v1/scripts", "assets.v1/shaders"})
            archives->Mount(new FileSystemArchive(folder));
        // A null return from Mount fails SetUp and prints the pak's path.
        for (const char* pak : {"../data/script.pak", "../data/shader.pak", "../data/sprite.pak"})
            ASSERT_NE(archives->Mount(new ZEVArchive(pak)), nullptr) << pak;
        // The script system is made before any table loads. It is published through m_ScriptScope,
        // which was bound to g_pScriptSystem when the fixture was built.
        m_pScript = std::make_unique<ScriptSystem>();
        m_ScriptScope.Set(m_pScript.get());
        ASSERT_NE(window.Create(this, "demo data", 960, 540, false), nullptr);
        renderSystem = new D3D9RenderSystem;
        ASSERT_TRUE(renderSystem->Init(&window));
        // Created last in SetUp, once the device exists and the paks are mounted.
        g_pSpriteBatch = new SpriteBatch;
        ASSERT_TRUE(g_pSpriteBatch->Initialize()); // its shaders come from shader.pak
    }
    // Teardown runs roughly opposite to SetUp. The table's device textures and the sprite batch go
    // before the render system, the window goes before the video backend shuts down, and the
    // archives go after the script system.
    void TearDown() override
    {
        textures.Clear();
        SpriteBatch::Destroy(g_pSpriteBatch);
        delete renderSystem;
        window.Destroy();
        BackendShutdownVideo();
        m_pScript.reset();
        delete g_pArchiveSystem;
        m_pCwd.reset();
    }
    LRESULT WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }

    std::unique_ptr<ScopedCwd> m_pCwd;
    RenderWindow window;
    D3D9RenderSystem* renderSystem = nullptr;
    TextureTable textures;
    AtlasTable atlas;
    std::unique_ptr<ScriptSystem> m_pScript;
    ScopedGlobal<ScriptSystem*> m_ScriptScope{g_pScriptSystem};
};

// The counts are lower bounds, so the demo data may grow without breaking the test.
TEST_F(DemoDataTest, TablesMatchTheImages)
{
    textures.LoadFolder("assets.v1/scripts/textures/");
    atlas.LoadFolder("assets.v1/scripts/atlases/");
    ASSERT_GE(textures.GetCount(), 8u);
    ASSERT_GE(atlas.GetCount(), 30u);

    // Each listed sprite must sit on a texture the texture table knows. Its UV box must be
    // non-empty and lie inside 0 to 1, and its trimmed width must be no larger than the original.
    for (const char* name :
         {"player_idle_0", "enemy_blob_0", "enemy_wisp_damage_0", "bullet_orb", "item_coin", "fx_hit_2", "ui_frame"}) {
        const AtlasEntry* sprite = atlas.Find(HashName(name));
        ASSERT_NE(sprite, nullptr) << name;
        const TextureEntry* texture = textures.Find(sprite->textureId);
        ASSERT_NE(texture, nullptr) << name << " is on a texture the table does not list";
        EXPECT_GT(sprite->du, 0.0f) << name;
        EXPECT_LE(sprite->u0 + sprite->du, 1.0f) << name;
        EXPECT_LE(sprite->v0 + sprite->dv, 1.0f) << name;
        EXPECT_LE(sprite->sourceWidth, sprite->originalWidth) << name;
        // Find returns a const entry, so it is cast to mark the texture as used; the three
        // backgrounds below are marked directly.
        TextureTable::AddUse(const_cast<TextureEntry*>(texture));
    }
    for (const char* name : {"bg_sky", "bg_hills", "white"})
        TextureTable::AddUse(textures.Find(HashName(name)));

    // After Update, every marked texture must have a device texture whose size matches the width
    // and height the table read from the header.
    EXPECT_TRUE(textures.Update());
    for (const char* name :
         {"chara_player", "chara_enemies", "bullets", "items", "effects", "ui_parts", "bg_sky", "bg_hills", "white"}) {
        const TextureEntry* entry = textures.Find(HashName(name));
        ASSERT_NE(entry, nullptr) << name;
        ASSERT_NE(entry->texture, nullptr) << name;
        EXPECT_GT(entry->width, 0u) << name;
        EXPECT_EQ(entry->texture->GetWidth(), entry->width) << name;
        EXPECT_EQ(entry->texture->GetHeight(), entry->height) << name;
        EXPECT_NE(static_cast<D3D9Texture*>(entry->texture)->GetD3DTexture(), nullptr) << name;
    }

    // The heart from the items sheet, which is only in sprite.pak, drawn twice its size.
    const AtlasEntry* heart = atlas.Find(HashName("item_heart"));
    ASSERT_NE(heart, nullptr);
    ITexture* sheet = textures.Find(heart->textureId)->texture;
    renderSystem->Clear(0, 0, 0, 1, 1, 0);
    renderSystem->BeginScene();
    // 480, 270 is the middle of the 960 by 540 window, and the pixel scan below looks at a box
    // around that point.
    g_pSpriteBatch->DrawSprite({.depth = 1.0f,
                                .texture = sheet,
                                .x = 480,
                                .y = 270,
                                .width = float(heart->sourceWidth),
                                .height = float(heart->sourceHeight),
                                .scaleX = 2,
                                .scaleY = 2,
                                .u0 = heart->u0,
                                .v0 = heart->v0,
                                .du = heart->du,
                                .dv = heart->dv});
    g_pSpriteBatch->Render();
    renderSystem->EndScene();
    // GetRenderTargetData copies a render target only into a system-memory surface of the same
    // size, hence the 960 by 540 offscreen surface in D3DPOOL_SYSTEMMEM.
    IDirect3DDevice9* device = renderSystem->GetDevice();
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(960, 540, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(back, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    int red = 0;
    // Scans the 80 by 60 box from (440, 240) to (519, 299). Rows step by Pitch because a locked
    // row may be wider than 960 pixels.
    for (int y = 240; y < 300; ++y)
        for (int x = 440; x < 520; ++x) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                 size_t(y) * size_t(locked.Pitch))[x];
            // In X8R8G8B8, red is bits 16 to 23 and green is bits 8 to 15; a pixel counts when red
            // is above 0xC0 and green below 0x60.
            red += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60;
        }
    copy->UnlockRect();
    copy->Release();
    back->Release();
    EXPECT_GT(red, 200); // the heart's red fill, scaled up
}

} // namespace

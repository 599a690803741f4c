#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SpriteDeviceFixture.h"
#include "System/Graphics/D3D9Texture.h"
#include "System/Graphics/TextureTable.h"

namespace {

class TextureLoadTest : public SpriteDeviceTest {
protected:
    void WriteGameFiles() override
    {
        Write("assets.v1/2d/sprites/resident.tga", TgaFile(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}));
        Write("assets.v1/2d/sprites/ondemand.tga", TgaFile(4, 1, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00}));
        Write("assets.v1/2d/sprites/large.tga", TgaFile(kLarge, kLarge, LargeTexels()));
        Write("assets.v1/2d/sprites/broken.tga", std::string(40, '\x7F'));
        Write("assets.v1/scripts/textures/texture_test.lua",
              "texture_table = {\n"
              "  resident = { texture_name = \"assets.v1/2d/sprites/resident\", load_type = 1 },\n"
              "  ondemand = { texture_name = \"assets.v1/2d/sprites/ondemand\", load_type = 2 },\n"
              "  large = { texture_name = \"assets.v1/2d/sprites/large\" },\n"
              "  broken = { texture_name = \"assets.v1/2d/sprites/broken\" },\n"
              "}\n");
    }

public:
    static constexpr uint32_t kLarge = 512;
    static std::vector<uint32_t> LargeTexels()
    {
        std::vector<uint32_t> texels(size_t{kLarge} * kLarge);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        return texels;
    }
};

TEST_F(TextureLoadTest, LoadsWhileRequestedAndReleasesAfterwards)
{
    TextureTable table;
    table.SetIdleBudget(0); // nothing idle is kept: released as soon as no longer requested
    table.LoadFolder("assets.v1/scripts/textures/");
    TextureEntry* resident = table.Find(HashName("resident"));
    TextureEntry* onDemand = table.Find(HashName("ondemand"));
    ASSERT_NE(resident, nullptr);
    ASSERT_NE(onDemand, nullptr);
    EXPECT_EQ(onDemand->width, 4u);
    EXPECT_EQ(onDemand->height, 1u);

    struct Step {
        int change;  // use count change of the on-demand entry before the update
        bool loaded; // what Update returns
        bool onDemandLoaded;
    } steps[] = {
        {0, true, false},                      // the resident texture loads at the first update
        {0, false, false}, {+1, true, true},   // requested: loaded
        {0, false, true},  {-1, false, false}, // no longer requested: released
        {+1, true, true},  {-1, false, false},
    };
    for (const Step& s : steps) {
        if (s.change > 0)
            TextureTable::AddUse(onDemand);
        if (s.change < 0)
            TextureTable::RemoveUse(onDemand);
        EXPECT_EQ(table.Update(), s.loaded);
        ASSERT_NE(resident->texture, nullptr);
        EXPECT_EQ(resident->texture->GetWidth(), 2u);
        EXPECT_NE(resident->texture->GetUserData(), 0u); // the material key comes from the file
        EXPECT_EQ(onDemand->texture != nullptr, s.onDemandLoaded);
    }

    // Requested and given up again between two updates: neither loaded nor released.
    TextureTable::AddUse(onDemand);
    TextureTable::RemoveUse(onDemand);
    EXPECT_FALSE(table.Update());
    EXPECT_EQ(onDemand->texture, nullptr);

    table.Clear();
    EXPECT_EQ(table.GetCount(), 0u);
}

// A texture asked for ahead is decoded on the loader's thread; used at once (its decoding not
// begun or not done), after its decoding, or never asked for ahead, it comes out whole, with
// every texel of its file; a file that does not decode is logged with its name and reason,
// whichever thread decoded it.
TEST_F(TextureLoadTest, TexturesDecodedAheadAreWholeWhenUsed)
{
    struct Case {
        const char* what;
        bool ahead;
        bool waitUntilMade;
    } cases[] = {
        {"asked for ahead, used at once", true, false},
        {"asked for ahead, used once made", true, true},
        {"used without being asked for ahead", false, false},
    };
    const std::vector<uint32_t> texels = LargeTexels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureTable table;
        table.LoadFolder("assets.v1/scripts/textures/");
        TextureEntry* large = table.Find(HashName("large"));
        TextureEntry* broken = table.Find(HashName("broken"));
        ASSERT_NE(large, nullptr);
        ASSERT_NE(broken, nullptr);
        if (c.ahead)
            table.Prefetch({HashName("large"), HashName("broken")});
        for (int update = 0; c.waitUntilMade && update < 2000 && !(large->texture && broken->texture); ++update) {
            table.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(large->texture != nullptr, c.waitUntilMade);
        TextureTable::AddUse(large);
        TextureTable::AddUse(broken);
        testing::internal::CaptureStdout();
        table.Update();
        const std::string log = testing::internal::GetCapturedStdout();
        if (!c.waitUntilMade) {
            EXPECT_NE(log.find("broken.tga' (40 bytes) could not be decoded"), std::string::npos) << log;
        }
        ASSERT_NE(large->texture, nullptr);
        ASSERT_EQ(large->texture->GetWidth(), kLarge);
        IDirect3DTexture9* d3d = static_cast<D3D9Texture*>(large->texture)->GetD3DTexture();
        ASSERT_NE(d3d, nullptr);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(d3d->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        size_t wrong = 0;
        for (uint32_t y = 0; y < kLarge; ++y)
            for (uint32_t x = 0; x < kLarge; ++x) {
                uint32_t texel = 0;
                std::memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + size_t(locked.Pitch) * y + x * 4, 4);
                wrong += texel != texels[size_t{y} * kLarge + x];
            }
        d3d->UnlockRect(0);
        EXPECT_EQ(wrong, 0u);
        ASSERT_NE(broken->texture, nullptr);
        EXPECT_EQ(static_cast<D3D9Texture*>(broken->texture)->GetD3DTexture(), nullptr);
        table.Clear();
    }
}

// A texture decoded ahead and not in use has its pixels sent a budget's worth an update, the
// first band in the update that makes it; one that comes into use before the last band is
// finished in that update, never left half sent for a draw.
TEST_F(TextureLoadTest, TexturesDecodedAheadAreSentInBandsWithinTheBudget)
{
    constexpr size_t kImageBytes = size_t{kLarge} * kLarge * 4;
    struct Case {
        const char* what;
        size_t budget;
        int usedAfter;      // updates after the one that made it before it comes into use, or -1
        int pendingUpdates; // updates (the making one included) after which bands are left
    } cases[] = {
        {"a quarter of the image an update", kImageBytes / 4, -1, 3},
        {"a little less than a third", kImageBytes / 3 - 1, -1, 3},
        {"more than the image", kImageBytes * 4, -1, 0},
        {"comes into use after two bands", kImageBytes / 4, 1, 2},
        {"comes into use at once", kImageBytes / 4, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureTable table;
        table.SetUploadBudget(c.budget);
        table.LoadFolder("assets.v1/scripts/textures/");
        TextureEntry* large = table.Find(HashName("large"));
        ASSERT_NE(large, nullptr);
        table.Prefetch({HashName("large")});
        for (int update = 0; update < 2000 && !large->texture; ++update) {
            table.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(large->texture, nullptr);
        std::string pending = large->texture->IsUploadPending() ? "P" : "-";
        for (int update = 0; update < 5; ++update) {
            if (update == c.usedAfter)
                TextureTable::AddUse(large);
            table.Update();
            pending += large->texture->IsUploadPending() ? "P" : "-";
        }
        const std::string wanted =
            std::string(size_t(c.pendingUpdates), 'P') + std::string(6 - size_t(c.pendingUpdates), '-');
        EXPECT_EQ(pending, wanted);
        table.Clear();
    }
}

// The table let go while its loader's thread is still decoding drops what it was asked for.
TEST_F(TextureLoadTest, ClearingWhileDecodingAheadLosesNothingElse)
{
    for (int round = 0; round < 20; ++round) {
        TextureTable table;
        table.LoadFolder("assets.v1/scripts/textures/");
        table.Prefetch({HashName("large"), HashName("ondemand"), HashName("broken")});
        if (round % 2)
            table.Update();
        table.Clear();
        EXPECT_EQ(table.GetCount(), 0u);
    }
}

} // namespace

// What the player must be able to see and read on each screen, probed in the pixels of the
// running game: the ground under the player's feet in the meadow, menu text over the panels.
#include "Components/Core/SpriteRenderer.h"
#include "Components/UI/UIRoot.h"
#include "Support/GameHarness.h"
#include "Support/GameplayDriver.h"
#include "System/Common/NameHash.h"
#include "World/GameObj.h"
#include "World/PlayerSaveData.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr uint32_t kEarth = 0xFF8A5A3B; // the ground strips' and the earth's brown
constexpr uint32_t kPlate = 0xFF283048; // the menu panels' fill, unmixed with what lies behind

} // namespace

// Standing on each floor of the meadow's areas (the default seed's row: the pond, the hill, the
// field), the player is drawn whole with ground under the feet: the camera cannot look below
// the stage's bottom, so each floor lies high enough above it that earth shows below the line
// the player stands on, down to the screen's edge.
TEST(LegibilityEndToEndTest, InTheMeadowTheGroundShowsUnderThePlayersFeet)
{
    GameHarness game;
    GameplayDriver driver(game);
    ASSERT_TRUE(driver.StartInQuest("quest_Meadow", "stage_Meadow"));
    const struct {
        const char* floor;
        float x;
    } floors[] = {
        {"the pond's near bank", 150.0f},
        {"the pond's bed", 500.0f},
        {"the hill's foot", 1024.0f + 200.0f},
        {"the field", 2048.0f + 500.0f},
    };
    for (const auto& f : floors) {
        SCOPED_TRACE(f.floor);
        driver.PlaceAt(f.x, 300.0f);
        game.Tick();
        ASSERT_TRUE(driver.WaitUntil([&] { return driver.Grounded(); }, "the player lands", 300));
        game.Ticks(150); // the camera's spring settles on the player
        ASSERT_TRUE(driver.PlayerOnScreen());
        const ScreenBox body = driver.BodyOnScreen(driver.Player());
        EXPECT_LE(body.bottom, 540 - 32) << "the feet at " << body << " stand too near the screen's bottom edge";
        const HarnessFrame frame = game.ReadFrame();
        // Beside the feet (clear of the player's own sprite): earth below the floor's line, to the edge.
        const int x = body.right + 30;
        EXPECT_TRUE(frame.Probe(x, std::min(body.bottom + 12, 539), kEarth, 12)) << "ground just under the floor";
        EXPECT_TRUE(frame.Probe(x, 538, kEarth, 12)) << "ground at the screen's bottom edge";
        if (HasFailure())
            frame.WritePpm("meadow-floor.ppm");
    }
}

// The home's menus open over the yard: the quest select and the upgrade screen. Where their plate
// lies over a cloud, the house and the training spot's key hint, and over the quest board, it is
// the plate's own colour, so that nothing of the yard shows through between the menu's letters.
TEST(LegibilityEndToEndTest, TheHomesMenuPanelsHideTheYardBehindThem)
{
    GameHarness game;
    GameplayDriver pad(game);
    ASSERT_TRUE(pad.StartAtHome());
    game.Ticks(2);
    g_PlayerSaveData.m_nExperience = 1000;
    // Before the training spot: its key hint shows, and stays behind the screens opened there.
    ASSERT_TRUE(pad.WalkTo(600.0f));
    game.Ticks(2);
    const struct {
        const char* what;
        int x, y, w, h;
    } behind[] = {
        {"a cloud", 530, 60, 80, 30},
        {"the house and the key hint", 480, 420, 140, 30},
        {"the quest board", 660, 412, 70, 30},
    };
    auto look = [&](const char* screen) {
        SCOPED_TRACE(screen);
        const HarnessFrame frame = game.ReadFrame();
        for (const auto& b : behind)
            EXPECT_GE(frame.Share(b.x, b.y, b.w, b.h, kPlate, 6), 0.99) << "the plate over " << b.what;
        if (HasFailure())
            frame.WritePpm(std::string(screen) + ".ppm");
    };
    GameObj* upgrade = game.FindObjectByTag("ui_upgrade_parameter");
    ASSERT_NE(upgrade, nullptr);
    pad.Press("up");
    ASSERT_TRUE(game.TickUntil([&] { return upgrade->IsActive(); }, "Up on the training spot opens the screen", 10));
    game.Ticks(120); // the rows slide in
    look("the upgrade screen");
    pad.Press("B");
    ASSERT_TRUE(game.TickUntil([&] { return !upgrade->IsActive(); }, "B closes the screen", 120));
    game.Ticks(30);
    ASSERT_NE(UIRoot::OpenPanel(HashName("ui_quest_select")), nullptr);
    game.Ticks(120);
    look("the quest select");
}

// Touching the yard's signpost shows its name in the HUD's name plate: the letters sit inside the
// bar, clear of its frame, and centred on it from top to bottom.
TEST(LegibilityEndToEndTest, TheNamePlatesLettersSitInsideItsBar)
{
    GameHarness game;
    GameplayDriver pad(game);
    ASSERT_TRUE(pad.StartAtHome());
    game.Ticks(2);
    GameObj* sign = game.FindObjectByTag("Signpost");
    ASSERT_NE(sign, nullptr);
    GameObj* plate = game.FindObjectByTag("object_name");
    GameObj* bar = game.FindObjectByTag("sliced_sprite_bar");
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(bar, nullptr);
    pad.PlaceAt(GameplayDriver::XOf(sign), GameplayDriver::YOf(sign) + 40);
    ASSERT_TRUE(game.TickUntil([&] { return plate->IsActive(); }, "touching the signpost shows its name", 120));
    game.Ticks(30); // the plate fades in
    const ScreenBox box = GameplayDriver::ScreenSpriteBox(bar->GetComponent<SlicedSpriteRenderer>());
    ASSERT_FALSE(box.Empty());
    const HarnessFrame frame = game.ReadFrame();
    // The letters: white pixels between the bar's sides, from well above it to well below.
    int top = 540, bottom = -1;
    for (int y = std::max(0, box.top - 30); y < std::min(540, box.bottom + 30); ++y)
        for (int x = box.left; x < box.right; ++x) {
            const uint32_t p = frame.Pixel(x, y);
            if ((p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200) {
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    ASSERT_GE(bottom, 0) << "no letters on the plate at " << box;
    constexpr int kFrame = 3; // the bar's border
    EXPECT_GE(top, box.top + kFrame) << "letters rows " << top << ".." << bottom << " over the bar's top at " << box;
    EXPECT_LE(bottom, box.bottom - kFrame)
        << "letters rows " << top << ".." << bottom << " below the bar's bottom at " << box;
    EXPECT_NEAR((top + bottom) / 2.0, (box.top + box.bottom) / 2.0, 2.0) << "letters off the bar's middle";
    if (HasFailure())
        frame.WritePpm("name-plate.ppm");
}

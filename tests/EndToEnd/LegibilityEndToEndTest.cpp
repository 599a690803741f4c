// What the player must be able to see and read on each screen, probed in the pixels of the
// running game: the ground under the player's feet in the meadow, menu text over the panels.
#include "Support/GameHarness.h"
#include "Support/GameplayDriver.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr uint32_t kEarth = 0xFF8A5A3B; // the ground strips' and the earth's brown

} // namespace

// Standing on each floor of the meadow's areas (the default seed's row: the pond, the hill, the
// field), the player is drawn whole with ground under the feet: the camera cannot look below
// the stage's bottom, so each floor lies high enough above it that earth shows below the line
// the player stands on, down to the screen's edge.
TEST(LegibilityEndToEndTest, InTheMeadowTheGroundShowsUnderThePlayersFeet)
{
    GameHarness game;
    ASSERT_TRUE(game.Start());
    game.Tick();
    ASSERT_TRUE(game.EnterQuestStage("quest_Meadow", "stage_Meadow"));
    GameplayDriver driver(game);
    ASSERT_NE(driver.Player(), nullptr);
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

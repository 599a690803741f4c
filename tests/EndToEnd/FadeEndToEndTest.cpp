// The screen fades as a player sees them: a stage's fade-in from black darkens the finished
// picture evenly, and the cave's Oskel event flashes white without hiding the fight.
#include "Components/Game/EnemyController.h"
#include "Components/Game/HealthController.h"
#include "Support/GameHarness.h"
#include "System/Graphics/ScreenFader.h"
#include "World/GameObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Frames go to this folder as PPM when QM_FADE_FRAMES names one, to look at them.
void Keep(const HarnessFrame& frame, const std::string& name)
{
    if (const char* folder = std::getenv("QM_FADE_FRAMES"))
        frame.WritePpm(std::string(folder) + "/" + name + ".ppm");
}

} // namespace

// Black that the fade does not explain: while the meadow fades in, and for a second after, the
// upper part of the screen (right of the HUD) is no blacker than its lower part. Black is exact
// (a channel at most 1): even at the fade's first step the sky shows through dimly.
TEST(FadeEndToEndTest, TheMeadowFadesInAsOnePicture)
{
    GameHarness game;
    ASSERT_TRUE(game.StartInQuest("quest_Meadow", "stage_Meadow", GameHarness::kDefaultSeed, true));
    ASSERT_TRUE(game.TickUntil([] { return g_pScreenFader->m_nMode == eScreenFade_FadeIn; }, "the fade-in", 10));
    for (int frame = 0; frame < 90; ++frame) {
        const HarnessFrame f = game.ReadFrame();
        Keep(f, "meadow" + std::to_string(frame));
        const int split = f.height * 7 / 10;
        const double top = f.Share(240, 0, f.width - 240, split, 0xFF000000, 1);
        const double bottom = f.Share(240, split, f.width - 240, f.height - split, 0xFF000000, 1);
        EXPECT_LT(top - bottom, 0.25) << "frame " << frame << " of the fade-in: the top 70 % is " << top * 100
                                      << " % black, the bottom " << bottom * 100 << " %";
        game.Tick();
    }
}

// Each defeat in the Oskel event covers the screen while the form is swapped behind it, in slow
// motion: a fade out of 1.0 s for the first defeat and of 2.0 s for the second (game time), then
// a clear. The cover is a soft light colour, never near white: no frame of the event is mostly
// near-white, however long the cover lasts.
TEST(FadeEndToEndTest, TheOskelFlashesDoNotBlind)
{
    constexpr uint32_t kSoftFlash = 0xFFA8A0BC; // the cover at full strength
    GameHarness game;
    ASSERT_TRUE(game.StartInQuest("quest501", "stage_Cave"));
    const struct {
        const char* tag;
        float rise; // the fade out's duration, game seconds
    } defeats[] = {{"Oskel", 1.0f}, {"LiberatedOskel", 2.0f}};
    for (const auto& d : defeats) {
        SCOPED_TRACE(d.tag);
        GameObj* form = game.FindObjectByTag(d.tag);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(game.TickUntil([&] { return form->IsActive(); }, std::string(d.tag) + " active", 600));
        auto* enemy = form->GetComponent<EnemyController>();
        ASSERT_NE(enemy, nullptr);
        ASSERT_TRUE(game.TickUntil([&] { return enemy->IsStarted(); }, std::string(d.tag) + " started", 60));
        game.Ticks(10);
        ASSERT_NE(enemy->m_pHealth, nullptr);
        enemy->m_pHealth->m_nHealth = 0;
        ASSERT_TRUE(
            game.TickUntil([] { return g_pScreenFader->m_nMode == eScreenFade_FadeOut; }, "the cover starts", 5));
        EXPECT_FLOAT_EQ(g_pScreenFader->m_fDuration, d.rise);
        int brightest = 0, covered = 0;
        double mostWhite = 0.0;
        for (int frame = 0; frame < 900; ++frame) {
            game.Tick();
            const HarnessFrame f = game.ReadFrame();
            const double white = f.Share(0, 0, f.width, f.height, 0xFFFFFFFF, 48);
            if (white > mostWhite) {
                mostWhite = white;
                brightest = frame;
                Keep(f, std::string(d.tag) + std::to_string(frame));
            }
            covered += f.Share(0, 0, f.width, f.height, kSoftFlash, 12) > 0.95 ? 1 : 0;
            if (covered > 0 && g_pScreenFader->m_nMode == eScreenFade_Idle)
                break;
        }
        EXPECT_GT(covered, 0) << "the defeat covers the screen";
        EXPECT_LT(mostWhite, 0.5) << "frame " << brightest << " is " << mostWhite * 100 << " % near-white";
        EXPECT_EQ(g_pScreenFader->m_nMode, eScreenFade_Idle) << "the cover clears";
    }
}

// The HUD, the damage numbers and the companion's talk window in the running game, fed by the
// game alone: on the meadow quest a slime's bite, a slash's power and a chain's hits reach the
// status bar, the damage numbers and the combo count through the quest's own flow; at home the
// companion, spoken to, fills her talk window with a line and A moves it on.
#include "Components/Core/SpriteNumberRenderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Game/ActorController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/PlayerController.h"
#include "Components/Game/PowerController.h"
#include "Components/UI/UIHud.h"
#include "Components/UI/UILayoutWidgets.h"
#include "Components/UI/UIRoot.h"
#include "Components/UI/UITalkWindow.h"
#include "Components/UI/UITweener.h"
#include "Support/GameHarness.h"
#include "Support/GameplayDriver.h"
#include "World/GameObj.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The image generator's digits of an enemy's hit, and of a critical one.
constexpr uint32_t kEnemyDamageWhite = 0xFFFFFFFF;
constexpr uint32_t kCriticalYellow = 0xFFF2C94C;
// Where the companion stands on the home stage.
constexpr float kCompanionX = 300.0f;

// The player's health and power: the quest copies them into the bar once in each frame, so after
// a frame the bar holds them as they were at its start or at its end.
struct Status {
    float life = 0.0f, lifeMax = 0.0f, special = 0.0f, specialMax = 0.0f;
};

Status PlayerStatus(const GameplayDriver& driver)
{
    const GameObj* player = driver.Player();
    const ActorController* actor = player ? player->GetActorController() : nullptr;
    Status s;
    if (actor && actor->m_pHealth) {
        s.life = static_cast<float>(actor->m_pHealth->m_nHealth);
        s.lifeMax = static_cast<float>(actor->m_pHealth->m_nMaxHealth);
    }
    if (actor && actor->m_pPower) {
        s.special = static_cast<float>(actor->m_pPower->m_nPower);
        s.specialMax = static_cast<float>(actor->m_pPower->m_nMaxPower);
    }
    return s;
}

// One frame, after which the bar holds what the player had at its start or at its end.
testing::AssertionResult TickShowingStatus(GameHarness& game, const GameplayDriver& driver, const UIHudStatusBar& bar)
{
    const Status before = PlayerStatus(driver);
    game.Tick();
    const Status after = PlayerStatus(driver);
    const auto either = [](float shown, float a, float b) { return shown == a || shown == b; };
    if (either(bar.m_fLife, before.life, after.life) && either(bar.m_fLifeMax, before.lifeMax, after.lifeMax) &&
        either(bar.m_fSpecial, before.special, after.special) &&
        either(bar.m_fSpecialMax, before.specialMax, after.specialMax))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the bar shows life " << bar.m_fLife << " of " << bar.m_fLifeMax
                                       << " and power " << bar.m_fSpecial << " of " << bar.m_fSpecialMax
                                       << "; the player had " << before.life << " of " << before.lifeMax << " and "
                                       << before.special << " of " << before.specialMax << " as the frame began, "
                                       << after.life << " of " << after.lifeMax << " and " << after.special << " of "
                                       << after.specialMax << " as it ended";
}

// Frames until the condition holds, the bar following the player in each.
testing::AssertionResult TickShowingStatusUntil(GameHarness& game, const GameplayDriver& driver,
                                                const UIHudStatusBar& bar, const std::function<bool()>& condition,
                                                const std::string& description, int frameLimit)
{
    for (int i = 0; i < frameLimit; ++i) {
        if (condition())
            return testing::AssertionSuccess();
        testing::AssertionResult shown = TickShowingStatus(game, driver, bar);
        if (!shown)
            return shown << " (frame " << i << ", waiting until " << description << ")";
    }
    if (condition())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << description << ": not within " << frameLimit << " frames";
}

// The part of each third of the power the special sliders show.
float SpecialShare(const Status& s, int slider)
{
    return std::clamp(s.special / (s.specialMax / 3.0f) - static_cast<float>(slider), 0.0f, 1.0f);
}

} // namespace

TEST(HudEndToEndTest, ABiteSpentPowerAndAChainReachTheHudThroughTheQuest)
{
    GameHarness game;
    GameplayDriver driver(game);
    ASSERT_TRUE(driver.StartInQuest("quest_Meadow", "stage_Meadow"));
    UIFrameHud* hud = FindHud();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->m_pStatusBar, nullptr);
    const UIHudStatusBar& bar = *hud->m_pStatusBar;
    ASSERT_TRUE(TickShowingStatusUntil(
        game, driver, bar, [&] { return driver.Grounded() && driver.PlayerState() == ePlayerState_Stand; },
        "the player lands", 120));
    ASSERT_GT(bar.m_fLifeMax, 0.0f);
    ASSERT_GT(bar.m_fSpecialMax, 0.0f);
    EXPECT_EQ(bar.GetFlower()->GetForce(), 0.0f) << "the first copy moves no flower";
    EXPECT_EQ(bar.GetLifeSlider()->GetValue(), 0.0f) << "nothing lost";

    // A slash spends power: the bar follows it down, and its three sliders show the thirds.
    const bool right = driver.PlayerX() < 1536.0f;
    const std::string ahead = right ? "right" : "left";
    const float side = right ? 1.0f : -1.0f;
    const float fullPower = bar.m_fSpecial;
    driver.Hold(ahead + "+slash");
    ASSERT_TRUE(TickShowingStatusUntil(
        game, driver, bar, [&] { return static_cast<float>(driver.Power()) < fullPower; }, "the slash spends power",
        60));
    driver.ReleaseAll();
    ASSERT_TRUE(TickShowingStatusUntil(
        game, driver, bar, [&] { return driver.PlayerState() == ePlayerState_Stand && driver.Grounded(); },
        "the slash ends and the player lands", 240));
    ASSERT_TRUE(TickShowingStatus(game, driver, bar));
    EXPECT_LT(bar.m_fSpecial, fullPower);
    {
        const Status shown{bar.m_fLife, bar.m_fLifeMax, bar.m_fSpecial, bar.m_fSpecialMax};
        game.Tick(); // the sliders follow the bar's values within the frame after the copy
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(bar.GetSpecialSlider(i)->GetValue(), SpecialShare(shown, i), 0.02f) << "slider " << i;
    }

    // The chain into a slime: every hit is counted on the HUD, and the count shakes when it
    // changes, then settles where it stood.
    UIHudCombo* combo = hud->m_pCombo;
    ASSERT_NE(combo, nullptr);
    Transform* comboAt = combo->GetOwner()->GetTransform();
    const float comboX = comboAt->WorldMatrix().m[3][0], comboY = comboAt->WorldMatrix().m[3][1];
    GameObj* slime = g_pSceneManager->Spawn("enemy_Slime", game.Root(), driver.PlayerX() + 40.0f * side, 40.0f);
    ASSERT_NE(slime, nullptr);
    float shaken = 0.0f;
    for (int i = 0; i < 12 && combo->GetNumber()->GetNumber() < 2; ++i) {
        driver.Controller()->SetFacing(right);
        driver.Press("attack");
        for (int t = 0; t < 5; ++t) {
            ASSERT_TRUE(TickShowingStatus(game, driver, bar));
            shaken = std::max(
                shaken, std::hypot(comboAt->WorldMatrix().m[3][0] - comboX, comboAt->WorldMatrix().m[3][1] - comboY));
        }
    }
    EXPECT_GE(combo->GetNumber()->GetNumber(), 2) << "the chain's hits are counted on the HUD";
    EXPECT_GT(combo->GetRemainingTime(), 0.0f) << "the count is up";
    EXPECT_GT(shaken, 2.0f) << "the combo count shakes";
    ASSERT_TRUE(TickShowingStatusUntil(
        game, driver, bar,
        [&] {
            return comboAt->WorldMatrix().m[3][0] == comboX && comboAt->WorldMatrix().m[3][1] == comboY &&
                   driver.PlayerState() == ePlayerState_Stand;
        },
        "the count settles where it stood", 240));
    ASSERT_TRUE(TickShowingStatusUntil(
        game, driver, bar, [&] { return game.FindObject("gameobj_effect_damage_number") == nullptr; },
        "the chain's damage numbers fade out", 240));

    // A bite: the bar follows the life down, the life slider shows the share lost and the
    // flower spins back; the damage number rises in its digits' colour above the player,
    // falls and fades out.
    const float lifeBefore = bar.m_fLife;
    const float y0 = driver.PlayerY();
    GameObj* biter = g_pSceneManager->Spawn("enemy_Slime", game.Root(), driver.PlayerX() + 250.0f * side, 40.0f);
    ASSERT_NE(biter, nullptr);
    ASSERT_TRUE(TickShowingStatusUntil(
        game, driver, bar, [&] { return static_cast<float>(driver.Health()) < lifeBefore; }, "the slime bites", 900));
    ASSERT_TRUE(TickShowingStatus(game, driver, bar));
    EXPECT_LT(bar.m_fLife, lifeBefore);
    EXPECT_LT(bar.GetFlower()->GetForce(), 0.0f) << "the flower spins back on the loss";
    game.Tick();
    EXPECT_NEAR(bar.GetLifeSlider()->GetValue(), 1.0f - static_cast<float>(driver.Health()) / bar.m_fLifeMax, 0.02f);
    EXPECT_EQ(bar.GetLifeSlider()->GetForeground()->GetWidth(),
              float(int(bar.GetLifeSlider()->GetWidth() * bar.GetLifeSlider()->GetValue())));
    GameObj* number = game.FindObject("gameobj_effect_damage_number");
    ASSERT_NE(number, nullptr);
    const auto* digits = number->GetComponent<SpriteNumberRenderer>();
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->GetNumber(), static_cast<int32_t>(lifeBefore) - driver.Health());
    // An enemy's hit: the enemy digits, or the critical ones when the roll made it one.
    const bool critical = digits->GetDigitSprite(0) == HashName("dmg_critical_0");
    EXPECT_TRUE(critical || digits->GetDigitSprite(0) == HashName("dmg_enemy_0"));
    const uint32_t digitColour = critical ? kCriticalYellow : kEnemyDamageWhite;
    // The biter is sent away, so that the number is watched alone.
    g_pSceneManager->DestroyLater(biter, 0.0f);
    std::vector<float> heights;
    bool drawn = false;
    for (int i = 0; i < 90 && game.FindObject("gameobj_effect_damage_number"); ++i) {
        heights.push_back(number->GetTransform()->WorldMatrix().m[3][1]);
        if (!drawn && i < 20) {
            int sx = 0, sy = 0;
            driver.ToScreen(number->GetTransform()->WorldMatrix().m[3][0], heights.back(), sx, sy);
            const HarnessFrame frame = game.ReadFrame();
            for (int y = sy - 14; y <= sy + 14 && !drawn; ++y)
                for (int x = sx - 40; x <= sx + 40 && !drawn; ++x)
                    drawn =
                        x >= 0 && y >= 0 && x < frame.width && y < frame.height && frame.Probe(x, y, digitColour, 12);
        }
        ASSERT_TRUE(TickShowingStatus(game, driver, bar));
    }
    EXPECT_TRUE(drawn) << "the number is drawn in its digits' colour";
    ASSERT_GE(heights.size(), 20u);
    EXPECT_GT(heights.front(), y0 + 30.0f) << "starts above the player";
    const auto top = std::max_element(heights.begin(), heights.end());
    EXPECT_GT(top - heights.begin(), 3) << "rises first";
    EXPECT_LT(heights.back(), *top - 10.0f) << "then falls";
    EXPECT_EQ(game.FindObject("gameobj_effect_damage_number"), nullptr) << "faded out and removed";
}

TEST(HudEndToEndTest, TheCompanionSpokenToFillsHerTalkWindowAndAMovesItOn)
{
    GameHarness game;
    GameplayDriver driver(game);
    ASSERT_TRUE(driver.StartAtHome());
    ASSERT_TRUE(driver.WaitUntil([&] { return driver.Grounded(); }, "the player lands", 120));
    GameObj* panel = UIRoot::FindPanel(HashName("ui_lisvet_window"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsActive());
    UITalkWindow* window = FindCompanionTalkWindow();
    ASSERT_NE(window, nullptr);

    // Up beside her: the window opens on a line of hers, reveals it and shows the marker.
    ASSERT_TRUE(driver.WalkTo(kCompanionX, 20.0f));
    driver.Wait(2);
    driver.Press("up");
    ASSERT_TRUE(driver.WaitUntil([&] { return panel->IsActive(); }, "the talk window opens", 60));
    ASSERT_TRUE(
        driver.WaitUntil([&] { return window->GetLength() > 0 && window->GetRevealed() == window->GetLength(); },
                         "the line is revealed", 240));
    const std::string first = window->m_Text;
    EXPECT_FALSE(first.empty());
    driver.Wait(2);
    EXPECT_TRUE(window->GetNext()->GetOwner()->IsActive()) << "the marker asks for A";
    {
        // Legible: the line's brightest letters against the see-through frame behind them (the
        // frame is 640 x 120 round (480, 110), the line hangs from 40 above its middle) reach a
        // contrast of 4.5:1.
        const auto luminance = [](uint32_t argb) {
            const auto channel = [](uint32_t c) {
                const double v = c / 255.0;
                return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(argb >> 16 & 0xFF) + 0.7152 * channel(argb >> 8 & 0xFF) +
                   0.0722 * channel(argb & 0xFF);
        };
        const HarnessFrame frame = game.ReadFrame();
        double letters = 0.0;
        for (int y = 540 - 150; y < 540 - 150 + 26; ++y)
            for (int x = 180; x < 420; ++x)
                letters = std::max(letters, luminance(frame.Pixel(x, y)));
        const double behind = luminance(frame.Pixel(600, 540 - 110 + 40));
        EXPECT_GE((letters + 0.05) / (behind + 0.05), 4.5)
            << "letters of luminance " << letters << " on the panel " << std::hex << frame.Pixel(600, 540 - 110 + 40);
    }

    // A moves the talk on, line by line, until she has said all and the window switches off.
    driver.Press("A", 2);
    ASSERT_TRUE(driver.WaitUntil(
        [&] { return !panel->IsActive() || window->m_Text != first || window->GetRevealed() < window->GetLength(); },
        "A moves the talk on", 120));
    for (int line = 0; line < 20 && panel->IsActive(); ++line) {
        ASSERT_TRUE(driver.WaitUntil([&] { return !panel->IsActive() || window->GetRevealed() == window->GetLength(); },
                                     "a line is revealed", 240));
        if (panel->IsActive())
            driver.Press("A", 2);
        driver.Wait(4);
    }
    EXPECT_FALSE(panel->IsActive()) << "the talk ends and the window switches off";
}

// Frame times along the game's flow: the title with its logo and opening, home, the meadow quest
// with the player running and attacking by pad, the cave's boss quest and the ending, a few
// seconds each, timed per stage by the harness's recorder. Home, the meadow and the cave are
// entered as the game enters them, behind half a second of the screen fading out. The table is printed; in an optimised
// build without sanitizers each stage's slowest steady frames (p99) must stay within twice its
// median. `scripts/frame-times` runs this test from the Release build.
#include "Components/Core/Kinematics.h"
#include "Components/Game/PlayerStates.h"
#include "Support/GameHarness.h"
#include "Support/GameplayDriver.h"
#include "System/Graphics/ScreenFader.h"
#include "World/GameObj.h"
#include "World/SceneManager.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define QM_FRAME_TIMES_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QM_FRAME_TIMES_SANITIZED 1
#endif

// Only an optimised build without sanitizers has frame times worth a goal.
#if defined(NDEBUG) && !defined(QM_FRAME_TIMES_SANITIZED)
constexpr bool kOptimised = true;
#else
constexpr bool kOptimised = false;
#endif

// The goal is a benchmark's, judged when scripts/frame-times asks for it (QM_FRAME_TIME_GOAL=1):
// a plain test run on a busy machine would fail it for the machine's sake, not the game's.
bool JudgeFrameTimes()
{
    const char* text = std::getenv("QM_FRAME_TIME_GOAL");
    return kOptimised && text && std::atoi(text) == 1;
}

// Frames on each stage (fewer where nothing is judged, as a sanitizer build runs several times
// slower); QM_FRAME_TIME_TICKS overrides it.
int StageTicks()
{
    const char* text = std::getenv("QM_FRAME_TIME_TICKS");
    const int ticks = text ? std::atoi(text) : 0;
    return ticks > 0 ? ticks : kOptimised ? 300 : 150;
}

float XOf(GameObj* object) { return object && object->GetKinematics() ? object->GetKinematics()->m_fPosX : 0.0f; }

// The player by pad alone for `ticks` frames: toward the nearest enemy and attacking in rhythm
// when one is near, otherwise running to and fro.
void Fight(GameHarness& game, GameplayDriver& pad, int ticks)
{
    std::string held;
    const auto hold = [&](const std::string& buttons) {
        if (held == buttons)
            return;
        if (!held.empty())
            pad.Release(held);
        if (!buttons.empty())
            pad.Hold(buttons);
        held = buttons;
    };
    for (int t = 0; t < ticks;) {
        GameObj* enemy = pad.NearestEnemy();
        const float toEnemy = enemy ? XOf(enemy) - pad.PlayerX() : 0.0f;
        if (enemy && std::fabs(toEnemy) < 600.0f) {
            const std::string toward = toEnemy > 0.0f ? "right" : "left";
            if (std::fabs(toEnemy) > 50.0f) {
                hold(toward);
                game.Ticks(4);
                t += 4;
            } else {
                // A tap toward it to face it, then the attack.
                hold("");
                pad.Press(toward);
                pad.Press("attack");
                game.Ticks(6);
                t += 8;
            }
        } else {
            hold((t / 90) % 2 ? "left" : "right");
            game.Ticks(6);
            t += 6;
        }
    }
    hold("");
    pad.ReleaseAll();
}

// The quest's stage entered as the game enters a stage: the screen fades out for half a second,
// with the stage's textures asked for as the fade starts, and the stage is requested once the
// screen is black.
constexpr size_t kFadeTicks = 30;

bool EnterBehindFade(GameHarness& game, const std::string& quest, const std::string& stage)
{
    if (g_pScreenFader)
        g_pScreenFader->Start(eScreenFade_FadeOut, 0, Color{0, 0, 0, 255}, 0.5f);
    if (g_pSceneManager)
        g_pSceneManager->PrepareStage(stage);
    game.Ticks(static_cast<int>(kFadeTicks));
    return game.EnterQuestStage(quest, stage);
}

// For each stage entered behind a fade: the slowest of the fade's frames (the ones before the
// frame that built the stage, where the stage's textures are made) and the building frame.
std::string FadeReport(const FrameTimeRecorder& recorder)
{
    const std::vector<FrameTimeSample>& samples = recorder.Samples();
    std::ostringstream out;
    out << "Stages entered behind a fade: the slowest fade frame, and the frame that built the stage\n";
    for (size_t i = 0; i < samples.size(); ++i) {
        const std::string& stage = recorder.StageNames()[samples[i].stage];
        if (!(samples[i].events & eFrameEvent_StageSwitch) ||
            (stage != "stage_Home" && stage != "stage_Meadow" && stage != "stage_Cave"))
            continue;
        double slowest = 0.0;
        int slowestTick = 0;
        for (size_t k = i >= kFadeTicks ? i - kFadeTicks : 0; k < i; ++k)
            if (samples[k].frameMs > slowest) {
                slowest = samples[k].frameMs;
                slowestTick = samples[k].tick;
            }
        out << "  " << std::left << std::setw(14) << stage << std::right << " fade max " << std::fixed
            << std::setprecision(3) << std::setw(8) << slowest << " ms (frame " << slowestTick << ")  stage switch "
            << std::setw(8) << samples[i].frameMs << " ms (frame " << samples[i].tick << ")\n";
    }
    return out.str();
}

} // namespace

TEST(FrameTimeEndToEndTest, EveryStageOfTheFlowKeepsItsSlowFramesWithinTwiceItsMedian)
{
    const int ticks = StageTicks();
    GameHarness game;
    GameplayDriver pad(game);
    ASSERT_TRUE(game.Start());
    game.RecordFrameTimes(true);

    // The logo, cut by A halfway; the opening plays on.
    game.Ticks(ticks / 2);
    pad.Press("A");
    game.Ticks(ticks / 2);

    ASSERT_TRUE(EnterBehindFade(game, "vididezare", "stage_Home"));
    for (int t = 0; t < ticks; t += 40) {
        pad.Press(t / 40 % 2 ? "right" : "left", 20);
        game.Ticks(20);
    }

    ASSERT_TRUE(EnterBehindFade(game, "quest_Meadow", "stage_Meadow"));
    Fight(game, pad, ticks);

    ASSERT_TRUE(EnterBehindFade(game, "quest501", "stage_Cave"));
    Fight(game, pad, ticks);

    ASSERT_TRUE(game.RequestStage("stage_Ending"));
    game.Ticks(ticks);
    game.RecordFrameTimes(false);

    const FrameTimeRecorder& recorder = game.FrameTimes();
    std::cout << recorder.Report() << FadeReport(recorder) << std::flush;
    const std::vector<StageFrameTimes> stages = recorder.Stages();
    for (const char* name : {"stage_TitleScene", "stage_Home", "stage_Meadow", "stage_Cave", "stage_Ending"}) {
        SCOPED_TRACE(name);
        const StageFrameTimes* stage = nullptr;
        for (const StageFrameTimes& s : stages)
            if (s.stage == name)
                stage = &s;
        ASSERT_NE(stage, nullptr) << "the walk reached the stage";
        EXPECT_GE(stage->frame.count, static_cast<size_t>(ticks) / 2) << "most of its frames are steady";
        bool built = false;
        for (const FrameTimeSample& sample : stage->apart)
            built = built || (sample.events & eFrameEvent_StageSwitch);
        EXPECT_TRUE(built) << "the frame that built the stage is reported apart";
        if (JudgeFrameTimes()) {
            EXPECT_TRUE(stage->MeetsGoal(2.0))
                << "p99 " << stage->frame.p99 << " ms, median " << stage->frame.median << " ms";
        }
    }
}

// The quest select screen and the quest report in the running game, on the demo data's home and
// meadow stages: opened by tag, driven by keys, read back as pixels.
#include "Components/Core/Camera2D.h"
#include "Components/Core/Renderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Game/HealthController.h"
#include "Components/UI/UIDialogFrames.h"
#include "Components/UI/UILayoutWidgets.h"
#include "Components/UI/UIQuestSelect.h"
#include "Components/UI/UIRoot.h"
#include "Components/UI/UITweener.h"
#include "Support/GameHarness.h"
#include "Support/GameplayDriver.h"
#include "Support/ScopedGlobal.h"
#include "Support/UIRecorder.h"
#include "World/ComponentFactory.h"
#include "World/GameObj.h"
#include "World/IMessage.h"
#include "World/PlayStatistics.h"
#include "World/PlayerSaveData.h"
#include "World/QuestTable.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The image generator's colours: banner middles, the tab plate, the new icon, the dialog plate.
constexpr uint32_t kMeadowGreen = 0xFF5DAA4F;
constexpr uint32_t kFlowersPink = 0xFFE87FB0;
constexpr uint32_t kCaveBlue = 0xFF3D6FD9;
constexpr uint32_t kTabGrey = 0xFF8C8C99;
constexpr uint32_t kNewYellow = 0xFFF2C94C;
constexpr uint32_t kDialogTeal = 0xFF3BA3A3;

// The tab's lit tint over its plate.
uint32_t Lit(uint32_t plate)
{
    const uint32_t tint[3] = {80, 200, 255}; // b, g, r as in the tab's TweenColor "to"
    uint32_t out = 0xFF000000u;
    for (int i = 0; i < 3; ++i)
        out |= (((plate >> (8 * i)) & 0xFF) * tint[i] / 255) << (8 * i);
    return out;
}

// The pad event, its copy to the tab and the tab's result each take a delivery.
constexpr int kDeliveryTicks = 6;

} // namespace

TEST(QuestScreenEndToEndTest, PickingTheCaveQuestOnTheSelectScreen)
{
    GameHarness game;
    GameplayDriver driver(game);
    const ScopedGlobal lastSelected(g_LastSelectedQuestKey, 0u);
    ASSERT_TRUE(game.StartOnTitle());
    // The meadow cleared, so the cave tab has its quest; the screen opens on the first quest.
    g_PlayerSaveData.m_nFlagBits |= 1;
    ASSERT_TRUE(game.EnterQuest(GameHarness::kHomeQuest));
    // The home base's crates come to rest first: the open screen holds the world still.
    game.Ticks(120);

    UIRecorder* recorder = MountUIRecorder(game);
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(UIRoot::AddListenerToAll(recorder->GetOwner()), 1);

    GameObj* panel = game.FindObjectByTag("ui_quest_select");
    GameObj* meadowTab = game.FindObjectByTag("tab_meadow");
    GameObj* caveTab = game.FindObjectByTag("tab_cave");
    GameObj* banner = game.FindObjectByTag("sprite_title");
    GameObj* newIcon = game.FindObjectByTag("sprite_new");
    GameObj* cursor = game.FindObjectByTag("sprite_reward_cursor");
    GameObj* rows = game.FindObjectByTag("table_progress");
    for (GameObj* o : {panel, meadowTab, caveTab, banner, newIcon, cursor, rows})
        ASSERT_NE(o, nullptr);
    auto* frame = panel->GetComponent<UIFrameQuestSelect>();
    auto* slide = panel->GetComponent<TweenPosition>();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(slide, nullptr);

    // Opening: the frame time of each tick until the first quest shows.
    ASSERT_EQ(UIRoot::OpenPanel(HashName("ui_quest_select")), panel);
    int frames = 0;
    double slowest = 0.0;
    while (frames < 30 && !(frame->GetQuestWindow() && frame->GetQuestWindow()->GetQuest())) {
        const auto t0 = std::chrono::steady_clock::now();
        game.Tick();
        slowest =
            std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        ++frames;
    }
    ASSERT_LT(frames, 30) << "the first quest never showed";
    std::printf("quest select: %d frame(s) from the request to the first quest shown; slowest of them %.2f ms\n",
                frames, slowest);
    ASSERT_TRUE(
        game.TickUntil([&] { return slide->IsFinished() && UIScreenX(panel) == 480; }, "the screen slides in", 60));
    game.Ticks(8); // the tab's light settles

    {
        // The stage's sprites stay behind the open screen: where one lies under the plate, only
        // a tint of it shows through the plate's dark, nearly opaque face.
        const HarnessFrame f = game.ReadFrame();
        constexpr int kLeft = 480 - 360, kRight = 480 + 360, kTop = 270 - 210, kBottom = 270 + 210;
        // The shown reward's two lines (a 300 x 60 box hanging from its label's place) are the
        // screen's own bright text, wherever a sprite lies under them.
        const GameObj* rewardInfo = game.FindObjectByTag("label_reward_info");
        ASSERT_NE(rewardInfo, nullptr);
        const int infoX = UIScreenX(rewardInfo), infoY = UIScreenY(rewardInfo);
        const auto screenText = [&](int x, int y) {
            return x >= infoX && x < infoX + 300 && y >= infoY && y < infoY + 60;
        };
        int covered = 0;
        std::function<void(GameObj*)> check = [&](GameObj* o) {
            auto* sprite = o->GetComponent<SpriteRenderer>();
            // The yard's props and the player (the sky and the comet lie under the screen's
            // bright texts and pictures, which this check cannot tell apart).
            const std::string& name = o->GetPrototypeName();
            const bool prop =
                name == "prop_Post" || name == "prop_Crate" || name == "prop_Ball" || name == "gameobj_player_pemba";
            if (prop && o->IsActive() && sprite && sprite->GetCamera() && sprite->GetCameraTag() == GameCameraTag() &&
                sprite->GetColor().a != 0) {
                float sx = 0, sy = 0;
                const Vec3 world = o->GetTransform()->WorldPosition();
                MapToScreen(*sprite->GetCamera(), world.x, world.y, sx, sy);
                const float halfW = sprite->GetWidth() * 0.5f, halfH = sprite->GetHeight() * 0.5f;
                const int x0 = std::max(kLeft, int(sx - halfW) + 1), x1 = std::min(kRight, int(sx + halfW) - 1);
                const int y0 = std::max(kTop, int(sy - halfH) + 1), y1 = std::min(kBottom, int(sy + halfH) - 1);
                int bright = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) {
                        const uint32_t p = f.Pixel(x, y);
                        bright += !screenText(x, y) &&
                                  (((p >> 16) & 0xFF) > 110 || ((p >> 8) & 0xFF) > 110 || (p & 0xFF) > 120);
                    }
                if (x0 < x1 && y0 < y1) {
                    ++covered;
                    EXPECT_EQ(bright, 0) << o->GetPrototypeName() << " shows over the screen";
                }
            }
            for (GameObj* c = o->GetFirstChild(); c; c = c->GetNextSibling())
                if (c->GetTag() != HashName("UIRoot"))
                    check(c);
        };
        check(game.Root());
        EXPECT_GE(covered, 2) << "the post and the player stand under the screen";
    }

    const uint32_t meadowKey = HashName("quest_Meadow");
    ASSERT_EQ(frame->GetQuestWindow()->GetQuest()->m_nKey, meadowKey);
    {
        const HarnessFrame f = game.ReadFrame();
        EXPECT_TRUE(f.Probe(UIScreenX(banner) - 70, UIScreenY(banner), kMeadowGreen)) << "meadow banner";
        EXPECT_TRUE(f.Probe(UIScreenX(newIcon) - 18, UIScreenY(newIcon), kNewYellow)) << "never seen: new";
        EXPECT_TRUE(f.Probe(UIScreenX(meadowTab) - 38, UIScreenY(meadowTab), Lit(kTabGrey))) << "meadow tab lit";
        EXPECT_TRUE(f.Probe(UIScreenX(caveTab) - 38, UIScreenY(caveTab), kTabGrey)) << "cave tab plain";
    }

    ASSERT_EQ(frame->GetQuests().size(), 2u) << "the meadow tab's quests";
    driver.Press("down");
    driver.Wait(kDeliveryTicks);
    EXPECT_EQ(frame->GetQuestWindow()->GetQuest()->m_nKey, HashName("quest_MeadowFlowers"));
    EXPECT_TRUE(game.ReadFrame().Probe(UIScreenX(banner) - 70, UIScreenY(banner), kFlowersPink))
        << "second meadow quest";

    driver.Press("RB");
    driver.Wait(kDeliveryTicks);
    game.Ticks(8);
    const uint32_t caveKey = frame->GetQuestWindow()->GetQuest()->m_nKey;
    EXPECT_EQ(caveKey, HashName("quest501"));
    {
        const HarnessFrame f = game.ReadFrame();
        EXPECT_TRUE(f.Probe(UIScreenX(banner) - 70, UIScreenY(banner), kCaveBlue)) << "cave banner";
        EXPECT_TRUE(f.Probe(UIScreenX(caveTab) - 38, UIScreenY(caveTab), Lit(kTabGrey))) << "cave tab lit";
        EXPECT_TRUE(f.Probe(UIScreenX(meadowTab) - 38, UIScreenY(meadowTab), kTabGrey)) << "meadow tab plain";
    }

    driver.Press("right");
    driver.Wait(kDeliveryTicks);
    const std::vector<GameObj*> items = rows->GetComponent<UITable>()->GetItems();
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(frame->GetQuestWindow()->GetRewardPage(), 1);
    EXPECT_EQ(UIScreenX(cursor), UIScreenX(items[1]));
    EXPECT_EQ(UIScreenY(cursor), UIScreenY(items[1])) << "the cursor on the second row";

    GameObj* dialog = game.FindObjectByTag("ui_common_yes_no");
    ASSERT_NE(dialog, nullptr);
    driver.Press("A");
    driver.Wait(kDeliveryTicks);
    auto* fade = dialog->GetComponent<TweenAlpha>();
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(game.TickUntil([&] { return dialog->IsActive() && fade->IsFinished(); }, "the dialog fades in", 60));
    game.Tick();
    // The window stands at the screen's confirmation offset (0, -60) from the dialog's centre.
    EXPECT_TRUE(game.ReadFrame().Probe(480 - 160, 270 + 60, kDialogTeal)) << "the dialog's plate";

    driver.Press("left");
    driver.Wait(kDeliveryTicks);
    driver.Press("return");
    driver.Wait(kDeliveryTicks);
    ASSERT_TRUE(game.TickUntil([&] { return !panel->IsActive(); }, "the screen closes after a yes", 120));
    // The root hears the dialog's yes as well as the screen that asked, and then the screen's
    // request to start the quest, once.
    std::vector<UIResultSeen> starts, answers;
    for (const UIResultSeen& r : UIRecorder::Results())
        (r.Name() == int32_t(HashName("StartQuest")) ? starts : answers).push_back(r);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(uint32_t(starts[0].Value()), caveKey);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Name(), int32_t(HashName("CloseWindow")));
    EXPECT_EQ(answers[0].Value(), 1);
    EXPECT_FALSE(dialog->IsActive());
    EXPECT_EQ(g_LastSelectedQuestKey, caveKey);
}

TEST(QuestScreenEndToEndTest, TheReportShowsTheQuestAndClosesOnB)
{
    GameHarness game;
    GameplayDriver driver(game);
    ASSERT_TRUE(driver.StartInQuest("quest_Meadow"));
    game.Ticks(2);
    g_PlayStatistics.m_fPlayTime = 3725.9f;
    g_PlayStatistics.m_nKillCount = 12;
    g_PlayStatistics.m_nExperience = 340;

    GameObj* panel = game.FindObjectByTag("ui_report");
    GameObj* banner = game.FindObjectByTag("bg_quest_title");
    GameObj* label = game.FindObjectByTag("label_report");
    for (GameObj* o : {panel, banner, label})
        ASSERT_NE(o, nullptr);
    auto* drop = panel->GetComponent<TweenPosition>();
    ASSERT_NE(drop, nullptr);
    ASSERT_EQ(UIRoot::OpenPanel(HashName("ui_report")), panel);
    ASSERT_TRUE(game.TickUntil([&] { return !drop->IsFinished(); }, "the report starts dropping in", 5));
    ASSERT_TRUE(game.TickUntil([&] { return drop->IsFinished(); }, "the report drops in", 60));
    game.Tick();

    const HarnessFrame f = game.ReadFrame();
    EXPECT_TRUE(f.Probe(UIScreenX(banner) - 70, UIScreenY(banner), kMeadowGreen)) << "the meadow's banner";
    // Text: bright pixels over the dark panel, inside the label's 400 x 200 box.
    int bright = 0;
    for (int y = UIScreenY(label) - 100; y < UIScreenY(label) + 100; ++y)
        for (int x = UIScreenX(label) - 200; x < UIScreenX(label) + 200; ++x) {
            const uint32_t p = f.Pixel(x, y);
            bright += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
        }
    EXPECT_GT(bright, 200) << "the report's text";

    driver.Press("B");
    driver.Wait(kDeliveryTicks);
    EXPECT_TRUE(game.TickUntil([&] { return !panel->IsActive(); }, "the report closes on B", 60));
}

// Every menu takes Return as it takes A: on the select screen either asks the question, once.
TEST(QuestScreenEndToEndTest, ReturnAndAAskTheQuestionOnTheSelectScreen)
{
    for (const char* key : {"return", "A"}) {
        SCOPED_TRACE(key);
        GameHarness game;
        GameplayDriver driver(game);
        const ScopedGlobal lastSelected(g_LastSelectedQuestKey, 0u);
        ASSERT_TRUE(driver.StartAtHome());
        game.Ticks(10);
        UIRecorder* recorder = MountUIRecorder(game);
        ASSERT_NE(recorder, nullptr);
        ASSERT_EQ(UIRoot::AddListenerToAll(recorder->GetOwner()), 1);
        GameObj* panel = game.FindObjectByTag("ui_quest_select");
        GameObj* dialog = game.FindObjectByTag("ui_common_yes_no");
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(UIRoot::OpenPanel(HashName("ui_quest_select")), panel);
        auto* slide = panel->GetComponent<TweenPosition>();
        ASSERT_NE(slide, nullptr);
        ASSERT_TRUE(game.TickUntil([&] { return slide->IsFinished(); }, "the screen slides in", 60));
        game.Ticks(4);

        driver.Press(key);
        driver.Wait(kDeliveryTicks);
        ASSERT_TRUE(game.TickUntil([&] { return dialog->IsActive(); }, "the question opens", 30));
        game.Ticks(10);
        int opened = 0;
        for (const UIEventSeen& e : UIRecorder::Events())
            opened += e.origin == HashName("ui_common_yes_no") && e.kind == eUIEvent_Open;
        EXPECT_EQ(opened, 1) << "the question opens once";

        driver.Press("left"); // yes
        driver.Wait(kDeliveryTicks);
        driver.Press(key);
        driver.Wait(kDeliveryTicks);
        ASSERT_TRUE(game.TickUntil([&] { return !panel->IsActive(); }, "the screen closes after a yes", 120));
        int starts = 0;
        for (const UIResultSeen& r : UIRecorder::Results())
            starts += r.Name() == int32_t(HashName("StartQuest"));
        EXPECT_EQ(starts, 1);
    }
}

// A damage number still rising when a screen opens stays behind it: over the report and over
// the quest's upgrade screen the number's digits do not show.
TEST(QuestScreenEndToEndTest, ADamageNumberStaysBehindTheScreens)
{
    for (const char* tag : {"ui_report", "ui_upgrade_parameter"}) {
        SCOPED_TRACE(tag);
        GameHarness game;
        GameplayDriver driver(game);
        ASSERT_TRUE(driver.StartInQuest("quest_Meadow"));
        game.Ticks(30);
        GameObj* panel = game.FindObjectByTag(tag);
        ASSERT_NE(panel, nullptr);
        // The number where the screen's middle is drawn (the screen's middle through the game
        // camera), shown while the stage runs; then the screen opens over it.
        Camera2D* camera = g_CameraRegistry.Find(GameCameraTag());
        ASSERT_NE(camera, nullptr);
        const int sx = 480, sy = 270;
        GameObj* number =
            g_pSceneManager->Spawn("gameobj_effect_damage_number", game.Root(), camera->GetX() - 480.0f + float(sx),
                                   camera->GetY() + 270.0f - float(sy));
        ASSERT_NE(number, nullptr);
        ASSERT_NE(g_pfnShowDamageNumber, nullptr);
        g_pfnShowDamageNumber(number, 888888, 0);
        game.Ticks(2);
        ASSERT_EQ(UIRoot::OpenPanel(HashName(tag)), panel);
        game.Ticks(90); // opened and settled; the stage, the number with it, stands still
        ASSERT_TRUE(number->IsActive());
        const HarnessFrame with = game.ReadFrame();
        number->Deactivate();
        game.Ticks(2);
        const HarnessFrame without = game.ReadFrame();
        int changed = 0;
        for (int y = 0; y < 540; ++y)
            for (int x = 0; x < 960; ++x) {
                const uint32_t a = with.Pixel(x, y), b = without.Pixel(x, y);
                for (int i = 0; i < 24; i += 8)
                    if (std::abs(int((a >> i) & 0xFF) - int((b >> i) & 0xFF)) > 48) {
                        ++changed;
                        break;
                    }
            }
        EXPECT_LE(changed, 10) << "pixels of the number over " << tag;
    }
}

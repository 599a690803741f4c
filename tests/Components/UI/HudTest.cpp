/*
 * Tests the HUD frame and its widgets: the combo counter, name plate, status bar, quest target
 * lists and floating damage numbers. HudFiles assembles script text for a stage holding the quest
 * controller, a UI root with the HUD, and the player, plus a damage-number prefab. Each test
 * builds a HudWorld, or a UIWorld from edited files or a one-object stage. It then writes widget
 * fields or calls their methods and ticks the world with chosen frame times. Finally it reads back
 * gauges, tween directions, labels, transforms and captured stdout.
 */
#include "Components/UI/UIFixture.h"

#include <unistd.h>

#include <cmath>

#include "Components/Core/FontRenderer.h"
#include "Components/Core/SpriteNumberRenderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Flow/QuestController.h"
#include "Components/Game/ComboController.h"
#include "Components/Game/HealthController.h"
#include "Components/UI/UIDamageNumber.h"
#include "Components/UI/UIHud.h"
#include "Components/UI/UILayoutWidgets.h"
#include "World/Transform.h"

namespace {

// Builds one object script whose table name is also its object_name, on layer 2048 and active. The
// children clause appears only when children is non-empty; for example, Obj("nl", "nl",
// "FontRenderer = {}") gives "nl = { object_name = 'nl', object_tag = 'nl', object_layer = 2048,
// object_activity = 1, components = { FontRenderer = {} } }".
std::string Obj(const std::string& name, const std::string& tag, const std::string& components,
                const std::string& children = "")
{
    std::string s = name + " = { object_name = '" + name + "', object_tag = '" + tag +
                    "', object_layer = 2048, object_activity = 1, components = { " + components + " }";
    if (!children.empty())
        s.append(", children = { ").append(children).append(" }");
    s += " }";
    return s;
}

// Each name becomes "{ base_script = 'name' }, ", so the list keeps a trailing comma after its
// last entry.
std::string Kids(std::initializer_list<const char*> names)
{
    std::string s;
    for (const char* n : names)
        s.append("{ base_script = '").append(n).append("' }, ");
    return s;
}

// stage (the quest controller) > root > hud > combo, name plate, status bar, targets (and a
// second target list whose row prototype is missing); the player's status apart.
std::map<std::string, std::string> HudFiles()
{
    std::map<std::string, std::string> f;
    // Files go under "game_objects/<name>", where base_script names are looked up.
    auto add = [&](const std::string& name, const std::string& tag, const std::string& comps,
                   const std::string& kids = "") { f["game_objects/" + name] = Obj(name, tag, comps, kids); };
    f["stage/stage_H"] = "stage_H = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                         " components = { QuestController = {} },"
                         " children = { { base_script = 'ui_root' }, { base_script = 'player' } } }";
    add("ui_root", "", "UIRoot = {}", Kids({"hud"}));
    // The frame finds its widgets by these tags; not_select = true keeps it from taking the root's
    // selection.
    add("hud", "ui_hud",
        "UIFrameHud = { not_select = true, combo = 'combo', object_name = 'name', status_bar = 'bar',"
        " quest_target = 'targets' }",
        Kids({"combo", "name", "bar", "targets", "targets2"}));
    // The counter shows for 1 s, shakes over 0.25 s and fades in over 0.2 s; the tests below count
    // ticks against these durations.
    add("combo", "combo",
        "UIHudCombo = { sprite_number_combo = 'num', display_time = 1 }, TweenShake = { duration = 0.25 },"
        " TweenAlpha = { from = 0, to = 1, duration = 0.2 }",
        Kids({"num"}));
    add("num", "num", "SpriteNumberRenderer = { max_digit = 3 }");
    add("name", "name",
        "UIHudObjectName = { label_object_name = 'nl', sliced_sprite_bar = 'nb', display_time = 1 },"
        " TweenAlpha = { from = 0, to = 1, duration = 0.5 }",
        Kids({"nl", "nb"}));
    add("nl", "nl", "FontRenderer = {}");
    // The borders add 8 + 6 = 14 to the text width in the NamePlate test, and the height of 20 is
    // checked there.
    add("nb", "nb", "SlicedSpriteRenderer = { size = { width = 10, height = 20 }, border = { left = 8, right = 6 } }");
    // The red is what the tests expect on a full special slider; a force of 1 stands for 100 life
    // points of change.
    add("bar", "bar",
        "UIHudStatusBar = { sprite_flower = 'flower', sprite_number_life = 'life', slider_life = 'ls',"
        " slider_special01 = 's1', slider_special02 = 's2', slider_special03 = 's3',"
        " special_red = { r = 200, g = 10, b = 20, a = 255 }, helth_per_force = 100 }",
        Kids({"flower", "life", "ls", "s1", "s2", "s3"}));
    // Force is clamped at 1.2 in either direction.
    add("flower", "flower", "UIWheel = { friction = 1, limit_force = 1.2 }");
    add("life", "life", "SpriteNumberRenderer = { max_digit = 4 }");
    // Each of the four sliders gets a foreground sprite named with an "f" suffix, and all are 200
    // wide, which gives the foreground width check.
    for (const char* s : {"ls", "s1", "s2", "s3"}) {
        const std::string fg = std::string(s) + "f";
        add(s, s, "UISlider = { foreground = '" + fg + "', direciton = 0, size = { width = 200, height = 16 } }",
            Kids({fg.c_str()}));
        add(fg, fg, "SpriteRenderer = {}");
    }
    // A vertical table with a y padding of -28 puts rows 28 apart, and counts are capped at 99.
    add("targets", "targets",
        "UITable = { direction = 1, padding = { x = 0, y = -28 } },"
        " UIHudQuestTarget = { limit_max = 99, quest_target_script_name = 'row' }");
    // Its prototype "no_such_row" has no file, which QuestTargets uses for the refusal case.
    add("targets2", "targets2", "UIHudQuestTarget = { quest_target_script_name = 'no_such_row' }");
    add("row", "", "Transform = {}", Kids({"row_icon", "row_label"}));
    add("row_icon", "", "SpriteRenderer = {}, TextureAtlas = {}");
    add("row_label", "", "FontRenderer = {}");
    f["game_objects/player"] = "player = { object_name = 'player', object_layer = 1, object_activity = 1,"
                               " components = { StatusParameter = {}, HealthController = {},"
                               "   ComboController = { comboAcceptableTime = 2, maxComboCount = 999 } } }";
    // The prefab that ApplyDamage spawns, named "dmg"; player damage uses digits p0 to p9 with
    // padding 9.
    f["game_objects/gameobj_effect_damage_number"] =
        "gameobj_effect_damage_number = { object_name = 'dmg', object_layer = 1, object_activity = 1,"
        " components = { SpriteNumberRenderer = {}, UIDamageNumber = { velocity = { x = 0, y = 100 },"
        " damage_number = { player_damage = { { 'p0','p1','p2','p3','p4','p5','p6','p7','p8','p9' }, 9 } } } } }";
    return f;
}

struct HudWorld {
    UIWorld w{HudFiles(), "stage_H"};
    // Initialized after w by declaration order, so the world is already loaded when the frame is
    // looked up.
    UIFrameHud* hud = w.Get<UIFrameHud>("hud");
    QuestController* Quest() { return w.Get<QuestController>("stage"); }
    // The status bar's player-dependent gauges only move once this is set; see the "no player"
    // case.
    void SetPlayer() { Quest()->m_pPlayerObj = w.Find("player"); }
};

// A positive amount per delta means the tween is playing toward its end, which for a fade means
// shown.
bool Forwards(const UITweener* t) { return t->GetAmountPerDelta() > 0.0f; }

} // namespace

TEST(HudTest, FrameFindsItsWidgetsAndIsTheHud)
{
    HudWorld h;
    ASSERT_NE(h.hud, nullptr);
    EXPECT_EQ(h.hud->m_pCombo, h.w.Get<UIHudCombo>("combo"));
    EXPECT_EQ(h.hud->m_pObjectName, h.w.Get<UIHudObjectName>("name"));
    EXPECT_EQ(h.hud->m_pStatusBar, h.w.Get<UIHudStatusBar>("bar"));
    EXPECT_EQ(h.hud->m_pQuestTarget, h.w.Get<UIHudQuestTarget>("targets"));
    EXPECT_TRUE(h.hud->IsKindOf(UIFrame::s_Class.Key));
    EXPECT_EQ(FindHud(), h.hud);
    EXPECT_EQ(h.Quest()->m_pHud, h.hud) << "the root's quest controller caches it";
    EXPECT_EQ(h.w.Root("ui_root")->GetSelected(), nullptr) << "not_select leaves the selection";
}

// The director's five values -> the gauges after one frame.
TEST(HudTest, StatusBar)
{
    constexpr Color kRed = Color{200, 10, 20, 255}, kWhite = Color{255, 255, 255, 255};
    struct Case {
        const char* name;
        bool player;
        float life, prevLife, lifeMax, special;
        float force;             // the flower's force after the frame
        float lifeSlider, scale; // -1: untouched since load
        int32_t number;          // -1: untouched
        float specials[3];
        Color colours[3];
    };
    // The expectations fit a life slider of 1 − life/max (50/200 gives 0.75) and a flower scale of
    // 0.45 + 0.55 × life/max (0.5875 at 0.25, 0.8625 at 0.75). They also fit a force of (life −
    // prevLife)/100, so a rise from 100 to 150 gives 0.5. The special of 1000 is split over three
    // sliders of about 333 each, so 450 fills the first (red) and leaves 0.35 in the second.
    const Case cases[] = {
        {"special 450 of 1000", true, 200, 200, 200, 450, 0, 0, 1, 200, {1, 0.35f, 0}, {kRed, kWhite, kWhite}},
        {"special full", true, 200, 200, 200, 1000, 0, 0, 1, 200, {1, 1, 1}, {kRed, kRed, kRed}},
        {"special 0", true, 200, 200, 200, 0, 0, 0, 1, 200, {0, 0, 0}, {kWhite, kWhite, kWhite}},
        {"life 50 of 200", true, 50, 50, 200, 0, 0, 0.75f, 0.5875f, 50, {0, 0, 0}, {kWhite, kWhite, kWhite}},
        // -150 / 100 = -1.5, beyond the flower's limit of 1.2.
        {"drop 200 to 50", true, 50, 200, 200, 0, -1.2f, 0.75f, 0.5875f, 50, {0, 0, 0}, {kWhite, kWhite, kWhite}},
        {"rise 100 to 150", true, 150, 100, 200, 0, 0.5f, 0.25f, 0.8625f, 150, {0, 0, 0}, {kWhite, kWhite, kWhite}},
        // Before the director writes the maximum nothing of the life gauges moves.
        {"life maximum 0", true, 50, 50, 0, 0, 0, -1, -1, -1, {0, 0, 0}, {kWhite, kWhite, kWhite}},
        // Without the player only the flower follows life.
        {"no player", false, 50, 200, 200, 450, -1.2f, -1, -1, -1, {-1, -1, -1}, {kWhite, kWhite, kWhite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudWorld h;
        if (c.player)
            h.SetPlayer();
        UIHudStatusBar* bar = h.hud->m_pStatusBar;
        ASSERT_NE(bar, nullptr);
        // Values before the tick, against which the -1 entries are compared.
        const float sliderBefore = bar->GetLifeSlider()->GetValue();
        const int32_t numberBefore = bar->GetLifeNumber()->GetNumber();
        float specialsBefore[3];
        for (int i = 0; i < 3; ++i)
            specialsBefore[i] = bar->GetSpecialSlider(i)->GetValue();
        bar->m_fLife = c.life;
        bar->m_fPrevLife = c.prevLife;
        bar->m_fLifeMax = c.lifeMax;
        bar->m_fSpecial = c.special;
        // Each case uses the same special maximum, so the split above holds throughout.
        bar->m_fSpecialMax = 1000;
        h.w.Tick();
        EXPECT_FLOAT_EQ(bar->GetFlower()->GetForce(), c.force);
        // The frame makes the current life the previous life, so the force comes from one frame's
        // change.
        EXPECT_EQ(bar->m_fPrevLife, c.life);
        EXPECT_FLOAT_EQ(bar->GetLifeSlider()->GetValue(), c.lifeSlider < 0 ? sliderBefore : c.lifeSlider);
        EXPECT_FLOAT_EQ(h.w.Find("flower")->GetTransform()->LocalScale().x, c.scale < 0 ? 1.0f : c.scale);
        EXPECT_EQ(bar->GetLifeNumber()->GetNumber(), c.number < 0 ? numberBefore : c.number);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(bar->GetSpecialSlider(i)->GetValue(), c.specials[i] < 0 ? specialsBefore[i] : c.specials[i],
                        1e-5f)
                << i;
            EXPECT_EQ(bar->GetSpecialSlider(i)->GetForeground()->GetColor(), c.colours[i]) << i;
        }
        if (c.lifeSlider >= 0) {
            // The foreground is cut to a whole width: 0.75 × 200 = 150, 0.25 × 200 = 50.
            EXPECT_EQ(bar->GetLifeSlider()->GetForeground()->GetWidth(), float(int(200 * c.lifeSlider)));
        }
    }
}

TEST(HudTest, StatusBarLifePerForceZeroKeepsTheDefault)
{
    auto files = HudFiles();
    // 21 is the length of "helth_per_force = 100", so exactly that setting is replaced.
    files["game_objects/bar"].replace(files["game_objects/bar"].find("helth_per_force = 100"), 21,
                                      "helth_per_force = 0");
    // The warning is printed while the world loads, so capture starts before construction.
    testing::internal::CaptureStdout();
    UIWorld w(files, "stage_H");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("UIHudStatusBar of \"bar\": \"helth_per_force\" 0 is no divisor; 100 is used"),
              std::string::npos)
        << out;
    UIHudStatusBar* bar = w.Get<UIHudStatusBar>("bar");
    EXPECT_EQ(bar->GetLifePerForce(), 100.0f);
    bar->m_fLife = 100;
    w.Tick();
    // With the fallback divisor 100, a life of 100 gives a force of exactly 1.
    EXPECT_FLOAT_EQ(bar->GetFlower()->GetForce(), 1.0f);
}

// Shown with a display time of 1: the fade-out starts in the first frame below 0.
TEST(HudTest, ComboFadesOutAfterItsDisplayTime)
{
    HudWorld h;
    UIHudCombo* combo = h.hud->m_pCombo;
    EXPECT_FALSE(Forwards(combo->GetFade())) << "starts hidden";
    // Showing sets the digits, starts the fade forward and starts the shake backward (not
    // forwards, yet unfinished).
    combo->ShowCount(12);
    EXPECT_EQ(combo->GetNumber()->GetNumber(), 12);
    EXPECT_TRUE(Forwards(combo->GetFade()));
    EXPECT_FALSE(Forwards(combo->GetShake()));
    EXPECT_FALSE(combo->GetShake()->IsFinished());
    EXPECT_EQ(combo->GetRemainingTime(), 1.0f);
    // Three ticks of 0.3 leave 0.1 of the second; the fourth would go below 0, so it clamps to 0
    // and reverses the fade.
    for (int i = 0; i < 3; ++i) {
        h.w.Tick(0.3f);
        EXPECT_TRUE(Forwards(combo->GetFade())) << i;
    }
    EXPECT_GT(combo->GetRemainingTime(), 0.0f);
    h.w.Tick(0.3f);
    EXPECT_EQ(combo->GetRemainingTime(), 0.0f);
    EXPECT_FALSE(Forwards(combo->GetFade()));
}

// Every shown count shakes, the first of the HUD's life too: its shake runs backward from
// the end rather than ending at once from the start it rests at.
TEST(HudTest, EveryComboCountShakes)
{
    HudWorld h;
    UIHudCombo* combo = h.hud->m_pCombo;
    // A second count, 4, checks that the shake starts again after the first one has finished.
    for (int count : {3, 4}) {
        SCOPED_TRACE(count);
        combo->ShowCount(count);
        // The shake starts from factor 1, its end, and runs backward.
        EXPECT_EQ(combo->GetShake()->GetFactor(), 1.0f);
        h.w.Tick(0.05f);
        EXPECT_FALSE(combo->GetShake()->IsFinished());
        EXPECT_LT(combo->GetShake()->GetFactor(), 1.0f);
        EXPECT_GT(combo->GetShake()->GetFactor(), 0.0f);
        // Eleven ticks of 0.05 (0.55 s in all) outlast the 0.25 s shake.
        for (int i = 0; i < 10; ++i)
            h.w.Tick(0.05f);
        EXPECT_TRUE(combo->GetShake()->IsFinished());
    }
}

// The countdown waits for the fade-in; the bar spans the text and both borders.
TEST(HudTest, NamePlate)
{
    HudWorld h;
    UIHudObjectName* name = h.hud->m_pObjectName;
    name->Show("Slime", 1.0f);
    float w = 0, ht = 0;
    // Setting the same text again returns its measured width, which the bar's width is checked
    // against.
    name->GetLabel()->SetText("Slime", w, ht);
    EXPECT_EQ(name->GetLabel()->GetText(), "Slime");
    EXPECT_EQ(name->GetBar()->GetDrawWidth(), w + 14.0f);
    EXPECT_EQ(name->GetBar()->GetDrawHeight(), 20.0f);
    // With a 0.5 s fade-in, one 0.25 tick leaves the countdown untouched; after the next two ticks
    // it has begun.
    h.w.Tick(0.25f);
    EXPECT_EQ(name->GetRemainingTime(), 1.0f) << "still fading in";
    h.w.Tick(0.25f);
    h.w.Tick(0.25f);
    EXPECT_LT(name->GetRemainingTime(), 1.0f);
    // Five more ticks bring the total to 2 s, well past the 1 s display time.
    for (int i = 0; i < 5; ++i)
        h.w.Tick(0.25f);
    EXPECT_EQ(name->GetRemainingTime(), 0.0f);
    EXPECT_FALSE(Forwards(name->GetFade()));
    // Once faded out the plate stays idle: the fade-out is not started again frame after frame.
    for (int i = 0; i < 4; ++i)
        h.w.Tick(0.25f);
    ASSERT_TRUE(name->GetFade()->IsFinished());
    for (int i = 0; i < 3; ++i) {
        h.w.Tick(0.25f);
        EXPECT_TRUE(name->GetFade()->IsFinished()) << i;
    }
}

TEST(HudTest, QuestTargets)
{
    HudWorld h;
    UIHudQuestTarget* targets = h.hud->m_pQuestTarget;
    const NameId slime = HashName("icon_slime"), bat = HashName("icon_bat");
    // Each key gets one row; a repeat returns false and adds nothing.
    EXPECT_TRUE(targets->AddTarget(slime));
    EXPECT_FALSE(targets->AddTarget(slime)) << "a key once";
    EXPECT_TRUE(targets->AddTarget(bat));
    EXPECT_EQ(targets->GetTargetCount(), 2u);
    struct Case {
        NameId key;
        int32_t count;
        const char* label;
    };
    // Labels pad to two characters; 120 is capped at limit_max 99, while -3 is shown as it is.
    const Case cases[] = {{slime, 0, "x  0"}, {slime, 7, "x  7"}, {slime, 120, "x 99"}, {bat, -3, "x -3"}};
    for (const Case& c : cases) {
        targets->SetCount(c.key, c.count);
        EXPECT_EQ(targets->GetCount(c.key), c.count);
        EXPECT_EQ(targets->GetLabel(c.key)->GetText(), c.label) << c.count;
    }
    // A key with no row is ignored and adds no row.
    targets->SetCount(HashName("unlisted"), 5);
    EXPECT_EQ(targets->GetTargetCount(), 2u);
    // Laid out one row pitch apart.
    std::vector<GameObj*> rows = targets->GetTable()->GetItems();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FLOAT_EQ(std::fabs(rows[0]->GetTransform()->WorldPosition().y - rows[1]->GetTransform()->WorldPosition().y),
                    28.0f);
    // Without its row prototype a list refuses, naming it.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(h.w.Get<UIHudQuestTarget>("targets2")->AddTarget(slime));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no row prototype \"no_such_row\""), std::string::npos) << out;
}

// A list whose data leaves out "limit_max" still shows the counts, up to two digits' worth.
TEST(HudTest, QuestTargetCountsWithoutALimit)
{
    auto files = HudFiles();
    // The same list as in HudFiles, but without limit_max.
    files["game_objects/targets"] = Obj("targets", "targets",
                                        "UITable = { direction = 1, padding = { x = 0, y = -28 } },"
                                        " UIHudQuestTarget = { quest_target_script_name = 'row' }");
    UIWorld w(files, "stage_H");
    auto* targets = w.Get<UIHudQuestTarget>("targets");
    const NameId slime = HashName("icon_slime");
    ASSERT_TRUE(targets->AddTarget(slime));
    // 120 still shows as 99.
    for (const auto& [count, label] : {std::pair<int32_t, const char*>{0, "x  0"}, {7, "x  7"}, {120, "x 99"}}) {
        targets->SetCount(slime, count);
        EXPECT_EQ(targets->GetLabel(slime)->GetText(), label) << count;
    }
}

namespace {

// One active object at (10, 20, 5); keys is spliced into the UIDamageNumber table.
std::map<std::string, std::string> NumberFiles(const std::string& keys)
{
    return {
        {"stage/stage_N", "stage_N = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                          " children = { { base_script = 'num' } } }"},
        {"game_objects/num", "num = { object_name = 'num', object_layer = 1, object_activity = 1,"
                             " components = { Transform = { position = { x = 10, y = 20, z = 5 } },"
                             " SpriteNumberRenderer = {}, UIDamageNumber = { " +
                                 keys + " } } }"},
    };
}

// The enemy set has ten digits with padding 10. The critical set lists twelve names with padding
// 14.7, which are expected to load as ten digits and padding 14.
const char* const kDigitSets =
    "damage_number = { enemy_damage = { { 'e0','e1','e2','e3','e4','e5','e6','e7','e8','e9' }, 10 },"
    " critical = { { 'c0','c1','c2','c3','c4','c5','c6','c7','c8','c9','c10','c11' }, 14.7 } }";

} // namespace

// Velocity (0, 200) and gravity -300: after one second the velocity is -100 and the depth has
// grown by one.
TEST(HudTest, DamageNumberMoves)
{
    UIWorld w(NumberFiles("velocity = { x = 0, y = 200 }, gravity = -300"), "stage_N");
    UIDamageNumber* n = w.Get<UIDamageNumber>("num");
    // Depth grows by one per second; the load's first frame of 1/60 s already added 1/60.
    EXPECT_FLOAT_EQ(n->GetDepth(), 5.0f + 1.0f / 60.0f) << "the start frame moved it once";
    n->SetVelocity(0.0f, 200.0f);
    const float y0 = w.Find("num")->GetTransform()->LocalMatrix().m[3][1];
    const float depth0 = n->GetDepth();
    // Gravity adds -300 × 0.25 = -75 each tick, so the velocity runs 200, 125, 50, -25, -100. Each
    // tick moves y by the updated velocity × 0.25, 12.5 in total.
    for (int i = 0; i < 4; ++i)
        w.Tick(0.25f);
    EXPECT_EQ(n->GetVelocityY(), -100.0f);
    EXPECT_EQ(n->GetDepth(), depth0 + 1.0f);
    const Matrix4x4& m = w.Find("num")->GetTransform()->LocalMatrix();
    EXPECT_EQ(m.m[3][0], 10.0f) << "no sideways velocity";
    EXPECT_EQ(m.m[3][1], y0 + (125.0f + 50.0f - 25.0f - 100.0f) * 0.25f);
    EXPECT_EQ(m.m[3][2], depth0 + 1.0f);
}

// Load: ranges within their bounds, a list over ten keeps ten, padding truncated; Show takes the
// type's digits and padding.
TEST(HudTest, DamageNumberDigits)
{
    // x is drawn from the range [-40, 40], which is why only its bounds are checked.
    UIWorld w(NumberFiles(std::string("velocity = { x = { -40, 40 }, y = 220 }, ") + kDigitSets), "stage_N");
    UIDamageNumber* n = w.Get<UIDamageNumber>("num");
    EXPECT_GE(n->GetVelocityX(), -40.0f);
    EXPECT_LE(n->GetVelocityX(), 40.0f);
    EXPECT_EQ(n->GetVelocityY(), 220.0f);
    EXPECT_EQ(n->GetDigitSprite(eDamageType_Critical, 9), HashName("c9"));
    EXPECT_EQ(n->GetPadding(eDamageType_Critical), 14);
    // A type with no digit set in the data answers 0.
    EXPECT_EQ(n->GetDigitSprite(eDamageType_Player, 0), 0u) << "absent type";
    // Show copies the type's digits and padding into the sprite-number renderer and sets the
    // colour to white.
    n->Show(305, eDamageType_Critical);
    auto* digits = w.Get<SpriteNumberRenderer>("num");
    EXPECT_EQ(digits->GetNumber(), 305);
    EXPECT_EQ(digits->GetDigitSprite(3), HashName("c3"));
    EXPECT_EQ(digits->GetPaddingX(), 14.0f);
    EXPECT_EQ(digits->GetColor(), (Color{255, 255, 255, 255}));
    // Switching type replaces the digit sprites and padding.
    n->Show(8, eDamageType_Enemy);
    EXPECT_EQ(digits->GetDigitSprite(3), HashName("e3"));
    EXPECT_EQ(digits->GetPaddingX(), 10.0f);
}

TEST(HudDeathTest, DamageNumberTypeOutOfRangeIsFatal)
{
    // The threadsafe style runs the death statement in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            UIWorld w(NumberFiles(""), "stage_N");
            w.Get<UIDamageNumber>("num")->Show(1, 4);
        },
        "Assertion failed: nDamageType >=0 && nDamageType < eDamageType_max\\. ");
}

// The game's callers reach the HUD: the second hit of a combo shows 1; a hit spawns a number
// in the type's digits.
TEST(HudTest, GameplayReachesTheHud)
{
    HudWorld h;
    auto* combo = h.w.Get<ComboController>("player");
    combo->AddHit();
    combo->AddHit();
    EXPECT_EQ(h.hud->m_pCombo->GetNumber()->GetNumber(), 1);
    EXPECT_TRUE(Forwards(h.hud->m_pCombo->GetFade()));

    auto* health = h.w.Get<HealthController>("player");
    // Healing comes first so that the number checked below is the newest one, the 42 from player
    // damage.
    health->ApplyDamage(-37, eDamageType_Healing);
    health->ApplyDamage(42, eDamageType_Player);
    GameObj* number = h.w.Find("dmg");
    ASSERT_NE(number, nullptr);
    auto* digits = number->GetComponent<SpriteNumberRenderer>();
    EXPECT_EQ(digits->GetNumber(), 42) << "the newest number";
    // Digit sprites and padding come from the prefab's player_damage set.
    EXPECT_EQ(digits->GetDigitSprite(4), HashName("p4"));
    EXPECT_EQ(digits->GetPaddingX(), 9.0f);
}

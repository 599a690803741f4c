/*
 * Builds a small stage world from Lua-style tables and drives gimmick components by calling their
 * collision callbacks directly and ticking the world frame by frame. GimmickFiles assembles the
 * file map: a stage with a UI root, a toucher on layer 2, a prop on layer 1 and the gimmick under
 * test, with optional panels under the root. GimmickTest::Build must run before Find or Tick. It
 * clears the UI lock and talk channel queue, creates the world and ticks once so the stage exists.
 * Each test then checks one gimmick: showing and hiding a target, a name plate, opening a menu on
 * a pad press, or stepping a talk window.
 */
#include <gtest/gtest.h>

#include "Components/Core/FontRenderer.h"
#include "Components/Flow/GimmickActivateObject.h"
#include "Components/Flow/GimmickObjectName.h"
#include "Components/Flow/GimmickOpenMenu.h"
#include "Components/Flow/GimmickTalkMessage.h"
#include "Components/Game/GameFixture.h"
#include "Components/Game/TalkChannel.h"
#include "Components/UI/UIFixture.h"
#include "Components/UI/UIHud.h"
#include "Components/UI/UITalkWindow.h"

namespace {

// The stage: a UI root with its panels, a toucher on the player's layer, one on the stage's,
// and the gimmick under test.
std::map<std::string, std::string> GimmickFiles(const std::string& gimmick, const std::string& panels = "")
{
    // Each key is a script path and each value the table it holds; the gimmick's text must define
    // a table named `gimmick` for the stage's `base_script = 'gimmick'` child to find it. The
    // panels string is spliced verbatim into the UI root's children, so an empty string leaves the
    // root with no panels.
    return {
        {"stage/stage_G", "stage_G = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                          "  components = { Transform = {}, TestStageSize = {} },"
                          "  children = { { base_script = 'ui_root' }, { base_script = 'toucher' },"
                          "    { base_script = 'prop' }, { base_script = 'gimmick' } } }"},
        {"game_objects/ui_root", "ui_root = { object_name = 'root', object_layer = 2048, object_activity = 1,"
                                 "  components = { UIRoot = {} }, children = { " +
                                     panels + " } }"},
        {"game_objects/toucher", "toucher = { object_name = 'toucher', object_layer = 2, object_activity = 1,"
                                 "  components = { Transform = {} } }"},
        {"game_objects/prop", "prop = { object_name = 'prop', object_layer = 1, object_activity = 1,"
                              "  components = { Transform = {} } }"},
        {"game_objects/gimmick", gimmick},
        // UI pieces to build on: a prototype may not contain itself, so one per level.
        {"game_objects/piece", "piece = { object_layer = 2048, object_activity = 1, components = { Transform = {} } }"},
        {"game_objects/piece2",
         "piece2 = { object_layer = 2048, object_activity = 1, components = { Transform = {} } }"},
        {"game_objects/piece3",
         "piece3 = { object_layer = 2048, object_activity = 1, components = { Transform = {} } }"},
    };
}

class GimmickTest : public ::testing::Test {
protected:
    // The world goes first, then the channel queue is cleared, so lines pushed by this test's
    // components cannot reach the next test.
    void TearDown() override
    {
        m_pWorld.reset();
        g_TalkChannelQueue.Clear(0);
    }
    void Build(const std::map<std::string, std::string>& files)
    {
        // Destroying the previous case's world before making the next keeps only one world alive
        // at a time within a loop of cases.
        m_pWorld.reset();
        g_bUILocked = 0;
        // Starting each case with an empty queue matters for the talk tests, whose channel
        // contents decide what gets shown.
        g_TalkChannelQueue.Clear(0);
        m_pWorld = std::make_unique<UIWorld>(files);
        // The stage table lists `TestStageSize`, so it has to be registered before the stage is
        // requested and built.
        g_pComponentFactory->RegisterClass<TestStageSize>();
        m_pWorld->Scene()->RequestStage("stage_G");
        // One frame loads the requested stage; only after it does Find return the stage's objects.
        m_pWorld->Tick();
    }
    // One frame with pad A held or not.
    void Tick(bool holdA = false)
    {
        // Pad A is set on every call, so a press edge appears only when a held frame follows a
        // released one.
        if (holdA)
            m_pWorld->Keyboard().Hold(kKeyPadA);
        else
            m_pWorld->Keyboard().Release(kKeyPadA);
        m_pWorld->Tick();
    }
    GameObj* Find(const std::string& name) const { return m_pWorld->Find(name); }
    // Only the other object is filled in; every remaining field of the contact is zero.
    static CollisionInfo Contact(GameObj* other) { return CollisionInfo{other, 0, 0, 0, 0, 0, 0, 0, 0}; }

    std::unique_ptr<UIWorld> m_pWorld;
    // Declared after m_pWorld, so this member is destroyed first when the fixture goes.
    ScopedGlobal<uint8_t> m_UILockScope{g_bUILocked};
};

} // namespace

// The hidden target moves by its offset and hides; a toucher of the layers shows it (restarting
// it), one of other layers does not; the touch's end hides it only with "only_overlap", through
// its tween (a Closing event, so a frame later) when it has one.
TEST_F(GimmickTest, ActivateObjectShowsAndHides)
{
    struct Case {
        const char* name;
        const char* keys;
        const char* targetMore;
        // Name of the object that touches the gimmick: `toucher` is on layer 2, `prop` on layer 1.
        const char* toucher;
        // `hiddenAtOnce` is checked right after the touch ends and `hiddenNextFrame` after two
        // more frames. In the "another layer" case both are true because the hint was never shown.
        bool shown, hiddenAtOnce, hiddenNextFrame;
    };
    const Case cases[] = {
        {"only_overlap", "only_overlap = true, layer_mask = 2", "", "toucher", true, true, true},
        {"stays without only_overlap", "layer_mask = 2", "", "toucher", true, false, false},
        {"closes through its tween", "only_overlap = true", "UIActivateTween = {},", "toucher", true, false, true},
        {"another layer", "only_overlap = true, layer_mask = 2", "", "prop", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(GimmickFiles(
            std::string("gimmick = { object_name = 'board', object_layer = 1, object_activity = 1,"
                        "  components = { Transform = { position = { x = 100, y = 50 } },"
                        "    GimmickActivateObject = { target = 'hint', target_offset = { x = 5, y = 7 }, ") +
            c.keys +
            " } },"
            "  children = { { base_script = 'piece', object_name = 'hint', object_tag = 'hint',"
            "    components = { " +
            c.targetMore + " } } } }"));
        // After start the target is hidden and placed at the board's (100, 50) plus the offset (5,
        // 7), giving (105, 57).
        GameObj* hint = Find("hint");
        EXPECT_FALSE(hint->IsActive());
        EXPECT_FLOAT_EQ(WorldPosition(hint).x, 105.0f);
        EXPECT_FLOAT_EQ(WorldPosition(hint).y, 57.0f);
        // The gimmick sits on the object named `board`; the callbacks below are invoked by hand,
        // not through collision detection.
        auto& g = *Find("board")->GetComponent<GimmickActivateObject>();
        g.OnCollisionEnter(Contact(Find(c.toucher)));
        EXPECT_EQ(hint->IsActive(), c.shown);
        if (c.shown) {
            // A second enter while shown hides and reshows the target, so it ends up active.
            g.OnCollisionEnter(Contact(Find(c.toucher))); // again: off, then on
            EXPECT_TRUE(hint->IsActive());
        }
        g.OnCollisionExit(Contact(Find(c.toucher)));
        EXPECT_EQ(!hint->IsActive(), c.hiddenAtOnce);
        // Two frames give a tween's Closing event time to arrive and deactivate the target.
        Tick();
        Tick();
        EXPECT_EQ(!hint->IsActive(), c.hiddenNextFrame);
    }
}

// Without a target, or with a tag nothing below it carries, the gimmick reports it and does
// nothing: it neither hides itself nor anything else, and a touch shows nothing.
TEST_F(GimmickTest, ActivateObjectWithoutTargetDoesNothing)
{
    struct Case {
        const char* name;
        const char* keys;
        const char* reason;
    };
    const Case cases[] = {
        {"no target", "", "has no \"target\""},
        {"unknown target", "target = 'nosuch'", "no active object tagged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        // The hint object exists in both cases. In "unknown target" its tag differs from the one
        // asked for, and in "no target" no tag is asked for at all.
        Build(GimmickFiles(std::string("gimmick = { object_name = 'board', object_layer = 1, object_activity = 1,"
                                       "  components = { Transform = {}, GimmickActivateObject = { ") +
                           c.keys +
                           " } },"
                           "  children = { { base_script = 'piece', object_name = 'hint', object_tag = 'hint' } } }"));
        // The frame runs while stdout is still captured, so errors logged as the stage starts are
        // part of `log`.
        Tick();
        const std::string log = testing::internal::GetCapturedStdout();
        GameObj* board = Find("board");
        auto& g = *board->GetComponent<GimmickActivateObject>();
        EXPECT_TRUE(board->IsActive());
        EXPECT_TRUE(Find("hint")->IsActive());
        EXPECT_EQ(g.GetTarget(), nullptr);
        g.OnCollisionEnter(Contact(Find("toucher")));
        g.OnCollisionExit(Contact(Find("toucher")));
        EXPECT_TRUE(board->IsActive());
        EXPECT_TRUE(Find("hint")->IsActive());
        bool reported = false;
        // The log is split into lines, with `end` clamped to its size so a last line without a
        // newline is still read. The three words must appear on the same line to count as the
        // report.
        for (size_t at = 0, end; at < log.size(); at = end + 1) {
            end = std::min(log.find('\n', at), log.size());
            const std::string line = log.substr(at, end - at);
            reported =
                reported || (line.find("ERROR") != std::string::npos && line.find("gimmick") != std::string::npos &&
                             line.find(c.reason) != std::string::npos);
        }
        EXPECT_TRUE(reported) << log;
    }
}

// The name plate on contact (and on every stay with "is_collision_stay"): the own name, or the
// toucher's with "is_other", for the display time; a toucher of other layers shows nothing.
TEST_F(GimmickTest, ObjectNameOnContact)
{
    struct Case {
        const char* name;
        const char* keys;
        const char* toucher;
        bool stay; // the contact is a stay, not an enter
        const char* shown;
    };
    // An empty `shown` means the label stays empty and the plate's time stays at zero.
    const Case cases[] = {
        {"own name on enter", "", "toucher", false, "signpost"},
        {"toucher's name", "is_other = true", "toucher", false, "toucher"},
        {"stay ignored", "", "toucher", true, ""},
        {"stay shown", "is_collision_stay = true", "toucher", true, "signpost"},
        {"other layer", "layer_mask = 2", "prop", false, ""},
    };
    // Three nesting levels, hud, plate and label, each built from its own piece prototype; the
    // hud's UIFrameHud names the plate, and the plate names the label it writes to.
    const std::string hud = "{ base_script = 'piece', object_name = 'hud', object_tag = 'ui_hud',"
                            "  components = { UIFrameHud = { object_name = 'plate' } }, children = {"
                            "    { base_script = 'piece2', object_name = 'plate', object_tag = 'plate',"
                            "      components = { UIHudObjectName = { label_object_name = 'lbl' } },"
                            "      children = { { base_script = 'piece3', object_name = 'lbl', object_tag = 'lbl',"
                            "        components = { FontRenderer = {} } } } } } }";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(GimmickFiles(std::string("gimmick = { object_name = 'signpost', object_layer = 1, object_activity = 1,"
                                       "  components = { Transform = {}, GimmickObjectName = { display_time = 2.5, ") +
                               c.keys + " } } }",
                           hud));
        auto& g = *Find("signpost")->GetComponent<GimmickObjectName>();
        if (c.stay)
            g.OnCollisionStay(Contact(Find(c.toucher)));
        else
            g.OnCollisionEnter(Contact(Find(c.toucher)));
        auto* plate = Find("plate")->GetComponent<UIHudObjectName>();
        auto* label = Find("lbl")->GetComponent<FontRenderer>();
        EXPECT_EQ(label->GetText(), c.shown);
        // `*c.shown` is true for any non-empty expected text. Then the display time of 2.5 must be
        // running; otherwise no plate time was started.
        EXPECT_FLOAT_EQ(plate->GetRemainingTime(), *c.shown ? 2.5f : 0.0f);
    }
}

// A menu opens only on the frame of the press while something stands on the gimmick, and
// locks the UI only when a panel opened.
TEST_F(GimmickTest, OpenMenuOnPressEdge)
{
    struct Step {
        const char* what;
        bool overlap, holdA;
        bool open, locked;
    };
    // The steps run in order on one world, so each sees the pad state left by the one before. The
    // second step holds A after a held frame, which gives no edge.
    const Step steps[] = {
        {"pressed off the gimmick", false, true, false, false},
        {"held onto it: no edge", true, true, false, false},
        {"released", true, false, false, false},
        {"pressed on it", true, true, true, true},
    };
    const std::string menu =
        "{ base_script = 'piece', object_name = 'menu', object_tag = 'ui_menu', object_activity = 0,"
        "  components = { UIFrame = {} } }";
    // `ui_menu` names the menu panel and `ui_nothing` names no panel. With the latter nothing may
    // open and the UI must stay unlocked on every step.
    for (const char* tag : {"ui_menu", "ui_nothing"}) {
        SCOPED_TRACE(tag);
        Build(GimmickFiles(std::string("gimmick = { object_name = 'pad', object_layer = 1, object_activity = 1,"
                                       "  components = { Transform = {}, GimmickOpenMenu = { open_menu_name = '") +
                               tag + "', open_pad = 16 } } }",
                           menu));
        auto& g = *Find("pad")->GetComponent<GimmickOpenMenu>();
        const bool known = std::string(tag) == "ui_menu";
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            if (s.overlap)
                g.OnCollisionStay(Contact(Find("prop"))); // any layer
            Tick(s.holdA);
            Tick(s.holdA); // the opening arrives by message
            EXPECT_EQ(Find("menu")->IsActive(), s.open && known);
            EXPECT_EQ(g_bUILocked, s.locked && known ? 1 : 0);
            // The overlap flag is cleared on each frame, so a step without a stay call sees no
            // overlap.
            EXPECT_FALSE(g.m_bOverlapping) << "forgotten every frame";
        }
    }
}

// The talk gimmick's steps: a random text only into an empty channel, the window opened on the
// press while overlapped, one line per "next", closing at the end and the window freed; without
// a collider no overlap is needed and with "open_pad" 0 no press.
TEST_F(GimmickTest, TalkMessageSteps)
{
    struct Case {
        const char* name;
        const char* keys;
        const char* collider;
        // The lines are pushed into the channel hashed from `message_type` after Build and before
        // the forced fill step.
        std::vector<std::string> waiting; // lines in the channel before the first frame
        bool needsPress, needsOverlap;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"random text, press and overlap",
         "open_pad = 16, random_texts = { 'hello' }",
         "Box2DCollider = { size = { width = 10, height = 10 }, cullingMask = 0 },",
         {},
         true,
         true,
         {"hello"}},
        {"waiting lines, no random text",
         "open_pad = 16, random_texts = { 'hello' }",
         "Box2DCollider = { size = { width = 10, height = 10 }, cullingMask = 0 },",
         {"one", "two"},
         true,
         true,
         {"one", "two"}},
        {"no collider, open_pad 0", "open_pad = 0, auto_display_time = 3", "", {"only"}, false, false, {"only"}},
    };
    const std::string window = "{ base_script = 'piece', object_name = 'talk', object_tag = 'ui_lisvet_window',"
                               "  object_activity = 0, components = { UIActivateTween = {}, UITalkWindow = {} } }";
    const NameId channel = HashName("HomeBaseLisvet");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto files =
            GimmickFiles(std::string("gimmick = { object_name = 'lisvet', object_layer = 1, object_activity = 1,"
                                     "  components = { Transform = {}, ") +
                             c.collider +
                             " GimmickTalkMessage = { talk_window = 'ui_lisvet_window',"
                             "   message_type = 'HomeBaseLisvet', " +
                             c.keys + " } } }",
                         window);
        Build(files);
        // Cleared again after Build so anything the first frame put into the channel is gone
        // before the case's own lines go in.
        g_TalkChannelQueue.Clear(0);
        for (const std::string& line : c.waiting)
            g_TalkChannelQueue.PushBack(channel, line);
        auto& g = *Find("lisvet")->GetComponent<GimmickTalkMessage>();
        UITalkWindow* w = g.GetWindow();
        ASSERT_NE(w, nullptr);
        // The step is forced back to fill so the first tick below runs the fill logic with this
        // case's channel contents.
        g.m_nStep = eGimmickTalk_Fill;
        Tick();
        // With an empty channel the fill adds the single random text, giving one line; with
        // waiting lines it adds nothing, leaving two.
        EXPECT_EQ(g_TalkChannelQueue.Count(channel), c.shown.size());
        if (c.needsPress || c.needsOverlap) {
            // Released first so the next held frame is a press edge.
            Tick(false);
            // Pressed without any overlap, the gimmick must still be waiting in the open step.
            Tick(true); // pressed, not overlapped
            EXPECT_EQ(g.m_nStep, eGimmickTalk_Open);
            Tick(false);
            // The stay call marks the overlap for the coming frame only, and that frame is also a
            // fresh press.
            g.OnCollisionStay(Contact(Find("toucher")));
            Tick(true);
        } else {
            Tick();
        }
        EXPECT_EQ(g.m_nStep, eGimmickTalk_Play);
        EXPECT_TRUE(Find("talk")->IsActive());
        EXPECT_EQ(w->GetListener(), Find("lisvet"));
        if (!c.needsPress) {
            EXPECT_FLOAT_EQ(w->m_fAutoDisplayTime, 3.0f);
        }
        // For each line, one frame shows it and a second frame keeps it. PostNext then asks for
        // the next line, which the following frame takes.
        for (const std::string& line : c.shown) {
            Tick();
            EXPECT_EQ(w->m_Text, line);
            Tick();
            EXPECT_EQ(w->m_Text, line) << "one line per next";
            EXPECT_EQ(g.m_nStep, eGimmickTalk_Play);
            w->PostNext();
            Tick();
        }
        // Once the last line has been passed, the gimmick moves on to closing.
        EXPECT_EQ(g.m_nStep, eGimmickTalk_Close);
        Tick();
        EXPECT_FALSE(Find("talk")->IsActive()) << "closed through its tween";
        EXPECT_EQ(w->GetListener(), nullptr);
        // After the close it returns to fill, and one more frame brings it back to open, ready for
        // the next talk.
        EXPECT_EQ(g.m_nStep, eGimmickTalk_Fill);
        Tick();
        EXPECT_EQ(g.m_nStep, eGimmickTalk_Open) << "ready again";
    }
}

// An empty channel without random texts never opens the window; a missing panel or window is
// one error and the gimmick stays idle.
TEST_F(GimmickTest, TalkMessageIdleCases)
{
    struct Case {
        const char* name;
        const char* panel;
        bool error;
    };
    const Case cases[] = {
        {"nothing to say",
         "{ base_script = 'piece', object_name = 'talk', object_tag = 'ui_lisvet_window',"
         "  object_activity = 0, components = { UIActivateTween = {}, UITalkWindow = {} } }",
         false},
        {"no panel", "", true},
        {"panel without window",
         "{ base_script = 'piece', object_name = 'talk', object_tag = 'ui_lisvet_window',"
         "  object_activity = 0, components = { UIFrame = {} } }",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        // `open_pad = 0` means no press is needed, and without a collider no overlap is needed.
        // Only the channel contents and the panel decide what happens.
        Build(GimmickFiles("gimmick = { object_name = 'lisvet', object_layer = 1, object_activity = 1,"
                           "  components = { Transform = {}, GimmickTalkMessage = { talk_window = 'ui_lisvet_window',"
                           "    message_type = 'ImmediateLisvet', open_pad = 0 } } }",
                           c.panel));
        // Alternating frames hold and release A, so the loop also gives press edges.
        for (int i = 0; i < 10; ++i)
            Tick(i % 2 == 0);
        const std::string log = testing::internal::GetCapturedStdout();
        auto& g = *Find("lisvet")->GetComponent<GimmickTalkMessage>();
        // A missing panel or window leaves the gimmick stuck in fill. An empty channel with no
        // random texts moves it to open, where it waits without opening the window.
        EXPECT_EQ(g.m_nStep, c.error ? eGimmickTalk_Fill : eGimmickTalk_Open);
        if (GameObj* talk = Find("talk")) {
            EXPECT_FALSE(talk->IsActive());
        }
        size_t errors = 0;
        // Each match starts the next search one character later, counting every occurrence of the
        // message. Exactly one is expected across all ten frames.
        for (size_t at = log.find("it shows nothing"); at != std::string::npos;
             at = log.find("it shows nothing", at + 1))
            ++errors;
        EXPECT_EQ(errors, c.error ? 1u : 0u) << log;
    }
}

/*
 * Tests the UI widget components. Each test builds its stage from object text, then drives the
 * widgets either by calling their event handlers directly or by posting UI events and ticking the
 * UIWorld. Obj writes one object file, and PanelFiles puts the given objects under a panel of one
 * UI root next to a listener. The checks read UIRecords, tween state, the sound manager's effect
 * list, transforms and sprite sizes. SilentSound installs a sound manager so played sounds can be
 * counted and cleared between rows. kEvents is the table of handler calls that
 * EachCodeAgainstEachEvent walks in step with its rows.
 */
#include "Components/UI/UIFixture.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include <lua.hpp>

#include "Components/Core/Renderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/UI/UIEventWidgets.h"
#include "Components/UI/UILayoutWidgets.h"
#include "Components/UI/UIMenuFrames.h"
#include "Support/ScopedGlobal.h"
#include "System/Common/Random.h"
#include "System/Graphics/AtlasTable.h"
#include "System/Sound/AudioDevice.h"
#include "System/Sound/SoundManager.h"
#include "World/Transform.h"

namespace {

// "t" and 3 give "t3"; appended, since GCC 12 at -O3 misreads "t" + std::to_string(3) as an
// overlapping copy.
std::string Numbered(const char* prefix, int number)
{
    std::string name = prefix;
    name += std::to_string(number);
    return name;
}

// One object file: name, tag (may be empty), active bit, the components' text, children names.
std::pair<std::string, std::string> Obj(const std::string& name, const std::string& tag, bool active,
                                        const std::string& components, const std::vector<std::string>& children = {})
{
    // Gives text such as "a = { object_name = 'a', object_layer = 2048, object_activity = 1,
    // object_tag = 'btn_a', components = { TestWidget = {} } }"; the tag key is left out when tag
    // is empty, and every object gets layer 2048.
    std::string text = name + " = { object_name = '" + name +
                       "', object_layer = 2048, object_activity = " + (active ? "1" : "0") +
                       (tag.empty() ? "" : ", object_tag = '" + tag + "'") + ", components = { " + components + " }";
    if (!children.empty()) {
        text += ", children = {";
        // Each child becomes "{ base_script = 'name' }," with a trailing comma, which a Lua table
        // constructor accepts.
        for (const std::string& c : children)
            text += " { base_script = '" + c + "' },";
        text += " }";
    }
    // The key is the object's path under game_objects/, matching the base_script names used in
    // children lists.
    return {"game_objects/" + name, text + " }"};
}

// A stage with a UI root whose one panel holds the given children, and a listener beside it.
std::map<std::string, std::string> PanelFiles(const std::vector<std::pair<std::string, std::string>>& objects,
                                              const std::vector<std::string>& panelChildren,
                                              const std::string& panelComponents = "TestFrame = {}")
{
    // The fixed entries are in place before the loop, and map::insert does not replace an existing
    // key. An object in `objects` named ui_root, panel or listener is therefore ignored, and a
    // caller that needs another root must assign over the entry afterwards.
    std::map<std::string, std::string> files = {
        {"stage/stage_W", "stage_W = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                          "  children = { { base_script = 'ui_root' }, { base_script = 'listener' } } }"},
        Obj("ui_root", "", true, "UIRoot = {}", {"panel"}),
        Obj("panel", "ui_panel", true, panelComponents, panelChildren),
        Obj("listener", "", true, "TestListener = {}"),
    };
    for (const auto& o : objects)
        files.insert(o);
    return files;
}

std::vector<std::string> Who(const std::string& who)
{
    std::vector<std::string> out;
    // The records of one receiver in log order, each as "what<sender", for example "Click<fwd".
    for (const UIRecord& r : UIRecords())
        if (r.who == who)
            out.push_back(r.what + "<" + r.sender);
    return out;
}

// A sound manager over the silent device for the test's length.
struct SilentSound {
    // manager is declared before installed, so the global points at the manager only while it
    // exists and is restored before the manager is destroyed.
    SoundManager manager{new NullAudioDevice};
    ScopedGlobal<SoundManager*> installed{g_pSoundManager, &manager};
    // The sources are deleted before the members are destroyed.
    ~SilentSound() { Clear(); }
    void Clear()
    {
        // Deleting every source and emptying the list lets the next row count only the sounds its
        // own event started.
        for (IAudioSource* s : manager.GetSeList())
            delete s;
        manager.GetSeList().clear();
    }
};

// The events a widget's operations stand for, called directly on it.
struct UIEventCall {
    const char* name;
    void (*call)(UIWidget*);
};
// The order here must match the rows of EachCodeAgainstEachEvent one by one; only the two lengths
// are checked.
const UIEventCall kEvents[] = {
    {"Click", [](UIWidget* w) { w->OnClick(); }},
    {"Hover(1)", [](UIWidget* w) { w->OnHover(true); }},
    {"Hover(0)", [](UIWidget* w) { w->OnHover(false); }},
    {"Press(1)", [](UIWidget* w) { w->OnPress(true); }},
    {"Press(0)", [](UIWidget* w) { w->OnPress(false); }},
    {"DoubleClick", [](UIWidget* w) { w->OnDoubleClick(); }},
    {"Select(1)", [](UIWidget* w) { w->OnSelect(true); }},
    {"Select(0)", [](UIWidget* w) { w->OnSelect(false); }},
    {"Open", [](UIWidget* w) { w->Open(); }},
    {"Closing", [](UIWidget* w) { w->OnClosing(nullptr); }},
    {"Close", [](UIWidget* w) { w->Close(); }},
};

} // namespace

// Each class's trigger codes against each event: which message widgets send, which sound
// widgets play, which tween widgets play their tween and in which direction ('+' forwards).
TEST(UIWidgetsTest, EachCodeAgainstEachEvent)
{
    SilentSound sound;
    std::vector<std::pair<std::string, std::string>> objects = {Obj("sink", "sink", true, "TestWidget = {}")};
    std::vector<std::string> children = {"sink"};
    // Seven message buttons m0 to m6, each sending a Click to the object tagged 'sink' when its
    // trigger code i fires.
    for (int i = 0; i <= 6; ++i) {
        const std::string n = Numbered("m", i);
        objects.push_back(
            Obj(n, "", true, "UIButtonMessage = { trigger = " + std::to_string(i) + ", target = 'sink', click = {} }"));
        children.push_back(n);
    }
    // Ten sound triggers s0 to s9, where trigger i plays 'se<i>'.
    for (int i = 0; i <= 9; ++i) {
        const std::string n = Numbered("s", i);
        objects.push_back(
            Obj(n, "", true,
                "UITriggerSound = { { trigger = " + std::to_string(i) + ", sound = 'se" + std::to_string(i) + "' } }"));
        children.push_back(n);
    }
    // Fifteen tween triggers t0 to t14, each set to play its own TweenAlpha forwards (direction 1)
    // on code i.
    for (int i = 0; i <= 14; ++i) {
        const std::string n = Numbered("t", i);
        objects.push_back(Obj(n, "", true,
                              "TestRenderer = {}, TweenAlpha = { duration = 1 }, UITriggerTween = { trigger = " +
                                  std::to_string(i) + ", direction = 1 }"));
        children.push_back(n);
    }
    UIWorld w(PanelFiles(objects, children), "stage_W");
    struct Row {
        const char* event;
        std::set<int> sent;
        std::set<int> played;
        std::map<int, char> tweened;
    };
    // Reading a row: on Hover(1), m1 sends, s1 plays se1, and t1 and t3 run forwards. On Hover(0),
    // t1 and t4 run backwards even though their direction is 1. Select and Open send nothing, and
    // DoubleClick plays no sound.
    const Row rows[] = {
        {"Click", {0}, {0}, {{0, '+'}}},
        {"Hover(1)", {1}, {1}, {{1, '+'}, {3, '+'}}},
        {"Hover(0)", {2}, {2}, {{1, '-'}, {4, '-'}}},
        {"Press(1)", {3}, {3}, {{2, '+'}, {5, '+'}}},
        {"Press(0)", {4}, {4}, {{2, '-'}, {6, '-'}}},
        {"DoubleClick", {5}, {}, {{10, '+'}}},
        {"Select(1)", {}, {5}, {{11, '+'}, {12, '+'}}},
        {"Select(0)", {}, {}, {{11, '-'}, {13, '-'}}},
        {"Open", {}, {6}, {{7, '+'}}},
        {"Closing", {}, {7}, {{8, '-'}}},
        {"Close", {}, {8}, {{9, '-'}}},
    };
    // Stops the test if a row and an event call are missing their partner.
    ASSERT_EQ(std::size(rows), std::size(kEvents));
    for (size_t e = 0; e < std::size(rows); ++e) {
        const Row& row = rows[e];
        SCOPED_TRACE(row.event);
        // Cleared so the sent set counts only this row's deliveries.
        UIRecords().clear();
        sound.Clear();
        // Every tween is reset first, so a tween still unfinished afterwards was started by this
        // row's event.
        for (int i = 0; i <= 14; ++i)
            w.Get<TweenAlpha>(Numbered("t", i))->Reset();
        for (int i = 0; i <= 6; ++i)
            kEvents[e].call(w.Get<UIButtonMessage>(Numbered("m", i)));
        for (int i = 0; i <= 9; ++i)
            kEvents[e].call(w.Get<UITriggerSound>(Numbered("s", i)));
        for (int i = 0; i <= 14; ++i)
            kEvents[e].call(w.Get<UITriggerTween>(Numbered("t", i)));
        std::set<int> played;
        // A played sound is found by matching its key against HashName("se<i>").
        for (IAudioSource* s : sound.manager.GetSeList())
            for (int i = 0; i <= 9; ++i)
                if (s->GetKey() == HashName(Numbered("se", i)))
                    played.insert(i);
        EXPECT_EQ(played, row.played);
        std::map<int, char> tweened;
        for (int i = 0; i <= 14; ++i) {
            auto* tween = w.Get<TweenAlpha>(Numbered("t", i));
            // An unfinished tween counts as played; an amount per delta of zero or more counts as
            // forwards.
            if (!tween->IsFinished())
                tweened[i] = tween->GetAmountPerDelta() >= 0.0f ? '+' : '-';
        }
        EXPECT_EQ(tweened, row.tweened);
        // The messages are posted rather than delivered during the call, so one tick brings them
        // to the sink before they are counted.
        w.Tick();
        std::set<int> sent;
        for (const UIRecord& r : UIRecords())
            if (r.who == "sink" && r.what == "Click")
                sent.insert(std::stoi(r.sender.substr(1)));
        EXPECT_EQ(sent, row.sent);
    }
}

// The direction and reset rules of a tween trigger on any Select.
TEST(UIWidgetsTest, TweenDirectionToggleAndReset)
{
    struct Case {
        const char* keys;
        bool selected;
        float startFactor;
        char direction;    // '+' forwards, '-' backwards
        float factorAfter; // right after the trigger
    };
    // Code 11 is the one the rows above show firing on both Select(1) and Select(0). Direction -1
    // runs backwards on Select(1) and forwards on Select(0), and direction 1 runs backwards on
    // Select(0). Direction 0 picks its way from the current factor, and reset_on_play puts the
    // factor at the start of the chosen direction.
    const Case cases[] = {
        {"direction = -1", true, 0.5f, '-', 0.5f},
        {"direction = -1", false, 0.5f, '+', 0.5f},
        {"direction = 1", false, 0.5f, '-', 0.5f},
        {"direction = 0", true, 0.5f, '-', 0.5f}, // toggle from above 0 runs back
        {"direction = 0", false, 0.0f, '+', 0.0f},
        {"direction = -1, reset_on_play = true", true, 0.5f, '-', 1.0f}, // backwards begins at 1
        {"direction = 1, reset_on_play = true", true, 0.5f, '+', 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.selected ? " Select(1)" : " Select(0)"));
        UIWorld w(PanelFiles({Obj("t", "", true,
                                  std::string("TestRenderer = {}, TweenAlpha = { duration = 1 },"
                                              " UITriggerTween = { trigger = 11, ") +
                                      c.keys + " }")},
                             {"t"}),
                  "stage_W");
        auto* tween = w.Get<TweenAlpha>("t");
        // The factor is set before the trigger, so factorAfter shows whether the trigger moved it:
        // 0.5 stays 0.5 unless reset_on_play is set.
        tween->SetFactor(c.startFactor);
        w.Get<UITriggerTween>("t")->OnSelect(c.selected);
        // Every case must leave the tween playing.
        EXPECT_FALSE(tween->IsFinished());
        EXPECT_EQ(tween->GetAmountPerDelta() >= 0.0f ? '+' : '-', c.direction);
        EXPECT_FLOAT_EQ(tween->GetFactor(), c.factorAfter);
    }
}

// Targets by preset name and by tag; a tag with no active object at Start never sends, even once
// the object is there.
TEST(UIWidgetsTest, PresetsTagsAndALateTag)
{
    UIWorld w(
        PanelFiles({Obj("to_root", "", true, "UIButtonMessage = { target = 'PresetTarget_UIRoot', click = {} }"),
                    Obj("to_frame", "", true, "UIButtonMessage = { target = 'PresetTarget_UIFrame', click = {} }"),
                    Obj("to_tag", "", true, "UIButtonMessage = { target = 'sink', click = {} }"),
                    Obj("to_late", "", true, "UIButtonMessage = { target = 'late', click = {} }"),
                    Obj("to_none", "", true, "UIButtonMessage = { click = {} }"),
                    Obj("sink", "sink", true, "TestWidget = {}"), Obj("late", "late", false, "TestWidget = {}")},
                   {"to_root", "to_frame", "to_tag", "to_late", "to_none", "sink", "late"}, "TestFrame = {}"),
        "stage_W");
    // The listener takes the root's copies, which is how to_root's Click is heard.
    UIRoot::AddListenerToAll(w.Find("listener"));
    // late is switched on only after the world is built, so to_late's target was off when the
    // button started.
    w.Find("late")->Activate();
    w.Tick();
    struct Case {
        const char* sender;
        const char* who; // the one that hears the click, "" for nobody
    };
    const Case cases[] = {
        {"to_root", "listener"}, {"to_frame", "panel"}, {"to_tag", "sink"}, {"to_late", ""}, {"to_none", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        // Cleared per case so only this click's deliveries are read.
        UIRecords().clear();
        w.Get<UIButtonMessage>(c.sender)->OnClick();
        w.Ticks(2); // the root's copy to its listeners takes a second hop
        std::vector<std::string> heard;
        for (const UIRecord& r : UIRecords())
            if (r.sender == c.sender || r.what.find(c.sender) != std::string::npos)
                heard.push_back(r.who);
        // An empty who means no record may mention the sender.
        EXPECT_EQ(heard, c.who[0] ? std::vector<std::string>{c.who} : std::vector<std::string>{});
    }
    // The root's listeners see the event as sent: a Click (kind 4) from the button.
    UIRecords().clear();
    w.Get<UIButtonMessage>("to_root")->OnClick();
    w.Ticks(2);
    EXPECT_EQ(UIEvents(), std::vector<std::string>{"listener:Event(4,0,to_root)"});
}

TEST(UIWidgetsTest, TemplatesFromTheirKeys)
{
    struct Case {
        const char* keys;
        MsgUIEventKind kind;
        int32_t param, param2;
        const char* text;
    };
    // Drag and scroll carry x and y as the raw bits of their floats, so the expected params are
    // 1.5f and -2.0f copied into int32_t; the 4-byte copy matches the int32_t size.
    const float x = 1.5f, y = -2.0f;
    int32_t xb, yb;
    std::memcpy(&xb, &x, 4);
    std::memcpy(&yb, &y, 4);
    // The empty template keeps kind None and zero params; in the click-and-hover case the kind is
    // Click while the param is hover's 1.
    const Case cases[] = {
        {"", eUIEvent_None, 0, 0, ""},
        {"hover = { is_over = true }", eUIEvent_Hover, 1, 0, ""},
        {"press = { is_down = false }", eUIEvent_Press, 0, 0, ""},
        {"select = { selected = true }", eUIEvent_Select, 1, 0, ""},
        {"drag = { x = 1.5, y = -2 }", eUIEvent_Drag, xb, yb, ""},
        {"scroll = { x = 1.5, y = -2 }", eUIEvent_Scroll, xb, yb, ""},
        {"input = { text = 'abc' }", eUIEvent_Input, 0, 0, "abc"},
        {"pad = { key = 8 }", eUIEvent_Pad, 8, 0, ""},
        {"click = {}, hover = { is_over = true }", eUIEvent_Click, 1, 0, ""}, // the later key's kind wins
        {"closed = {}, open = {}", eUIEvent_Close, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // A fresh world per case, holding only the button m.
        UIWorld w(PanelFiles({Obj("m", "", true, std::string("UIButtonMessage = { ") + c.keys + " }")}, {"m"}),
                  "stage_W");
        auto* m = w.Get<UIButtonMessage>("m");
        EXPECT_EQ(m->GetKind(), c.kind);
        EXPECT_EQ(m->GetParam(), c.param);
        EXPECT_EQ(m->GetParam2(), c.param2);
        EXPECT_EQ(m->GetText(), c.text);
    }
}

// Pad navigation between two buttons: only the selected button moves, only on an exact mask.
TEST(UIWidgetsTest, PadMovesToTheNeighbour)
{
    // a starts selected and has down = btn_b; b has up = btn_a.
    UIWorld w(PanelFiles(
                  {Obj("a", "btn_a", true, "UIButtonKeys = { down = 'btn_b', start_selected = true }, TestWidget = {}"),
                   Obj("b", "btn_b", true, "UIButtonKeys = { up = 'btn_a' }, TestWidget = {}")},
                  {"a", "b"}),
              "stage_W");
    auto* frame = w.Get<TestFrame>("panel");
    // start_selected has already made a the panel's selection while the world was built.
    ASSERT_EQ(frame->GetSelected(), w.Find("a"));
    struct Case {
        const char* to;
        uint32_t mask;
        const char* selected;
    };
    // The cases share one world and run in order, each starting from the selection the previous
    // one left. Once mask 2 on a moves to b, Pad events posted to a change nothing until b's up
    // move (mask 1) returns to a.
    const Case cases[] = {
        {"a", 3, "a"},                // two buttons held together move nothing
        {"a", 1, "a"},                // no up neighbour
        {"b", 2, "a"},                // b is not the selected child
        {"a", 2, "b"}, {"a", 1, "b"}, // a is no longer the selected child
        {"b", 1, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.to) + " Pad(" + std::to_string(c.mask) + ")");
        // PanelFiles always creates ui_root, so the pad events come from the root's object.
        w.Post(w.Find("ui_root") ? w.Find("ui_root") : w.Find("panel"), w.Find(c.to), eUIEvent_Pad,
               static_cast<int32_t>(c.mask));
        w.Tick();
        EXPECT_EQ(ObjectLabel(frame->GetSelected()), c.selected);
    }
}

// Buttons made in code move on pad bits 1, 2, 4, 8, and wiring set before their Start stays.
TEST(UIWidgetsTest, MadeInCodeWithWiredNeighbours)
{
    UIWorld w(PanelFiles({Obj("a", "btn_a", true, "TestWidget = {}"), Obj("b", "btn_b", true, "TestWidget = {}")},
                         {"a", "b"}),
              "stage_W");
    GameObj* a = w.Find("a");
    GameObj* b = w.Find("b");
    // Added in code, not from data, so the component starts with its default pad masks.
    auto* keys = static_cast<UIButtonKeys*>(a->AddComponent("UIButtonKeys", nullptr));
    ASSERT_NE(keys, nullptr);
    // Direction d answers pad mask 1 << d: 1, 2, 4 and 8 for directions 0 to 3.
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(keys->GetPadMask(d), 1u << d);
    keys->SetNeighbourTag(eUIDirection_Right, HashName("btn_a")); // would resolve to itself
    keys->SetNeighbour(eUIDirection_Right, b);
    // Marked resolved, the neighbour set by hand is expected to survive Start, which the two ticks
    // below give the chance to run.
    keys->SetResolved(true);
    w.Get<TestFrame>("panel")->SetSelection(a);
    w.Tick();
    w.Tick();
    EXPECT_EQ(keys->GetNeighbour(eUIDirection_Right), b);
    // Pad 8 moves a to its Right neighbour b.
    w.Post(w.Find("panel"), a, eUIEvent_Pad, 8);
    w.Tick();
    EXPECT_EQ(w.Get<TestFrame>("panel")->GetSelected(), b);
}

TEST(UIWidgetsTest, MaskPicksTheKinds)
{
    UIWorld w(PanelFiles({Obj("fwd", "", true, "UIForwardEvents = { target = 'sink', mask = 16 }"),
                          Obj("sink", "sink", true, "TestWidget = {}")},
                         {"fwd", "sink"}),
              "stage_W");
    GameObj* fwd = w.Find("fwd");
    // Five kinds are posted from the panel to fwd, each with param 1; with mask 16 only the Click
    // is forwarded, and it arrives with fwd as its sender.
    for (MsgUIEventKind kind : {eUIEvent_Hover, eUIEvent_Press, eUIEvent_Click, eUIEvent_Select, eUIEvent_DoubleClick})
        w.Post(w.Find("panel"), fwd, kind, 1);
    // One tick brings the events to fwd, and the second brings the forwarded copy to the sink.
    w.Ticks(2);
    EXPECT_EQ(Who("sink"), std::vector<std::string>{"Click<fwd"});
}

// A bound combination posts one Press(true) to its own object in every frame it is held, and
// nothing while any of its bits is up or while its object is off; key 0 matches every frame.
TEST(UIWidgetsTest, PressWhileTheCombinationIsHeld)
{
    constexpr int kKeyStart = 0x12; // the default keyboard key of pad Start
    struct Case {
        const char* what;
        uint32_t key;
        std::vector<int> held;
        bool active;
        size_t presses; // over 3 frames held and 3 released
    };
    // By the case names, 0x4000 is Start alone and 0x4010 is Start with A. A press needs every bit
    // of the key held, other held keys do not stop it, and key 0 presses in all six frames, held
    // or not.
    const Case cases[] = {
        {"Start held", 0x4000, {kKeyStart}, true, 3},
        {"another button", 0x4000, {kKeyPadA}, true, 0},
        {"Start with A held", 0x4000, {kKeyStart, kKeyPadA}, true, 3},
        {"half the combination", 0x4010, {kKeyStart}, true, 0},
        {"the whole combination", 0x4010, {kKeyStart, kKeyPadA}, true, 3},
        {"key 0", 0, {}, true, 6},
        {"object off", 0x4000, {kKeyStart}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIWorld w(PanelFiles({Obj("btn", "btn", c.active,
                                  "TestWidget = {}, UIButtonKeyBinding = { key = " + std::to_string(c.key) + " }")},
                             {"btn"}),
                  "stage_W");
        // Two ticks let the world start before the log is cleared.
        w.Ticks(2);
        UIRecords().clear();
        for (int k : c.held)
            w.Keyboard().Hold(k);
        // Three frames held and then three released: the expected 3 is one press in each held
        // frame.
        w.Ticks(3);
        for (int k : c.held)
            w.Keyboard().Release(k);
        w.Ticks(3);
        std::set<uint32_t> frames;
        size_t presses = 0;
        for (const UIRecord& r : UIRecords()) {
            if (r.who != "btn")
                continue;
            // Every record of btn must be a Press(1) that btn sent to itself.
            EXPECT_EQ(r.what + "<" + r.sender, "Press(1)<btn");
            presses += r.what == "Press(1)";
            // A second record in the same frame fails here.
            EXPECT_TRUE(frames.insert(r.frame).second) << "two presses in frame " << r.frame;
        }
        EXPECT_EQ(presses, c.presses);
    }
}

// The tip icon shows a listed entry, drawn from the seeded pool, each time its object comes on;
// with no entries or no atlas nothing changes and nothing fails.
TEST(UIWidgetsTest, ListedEntriesFromThePool)
{
    // Entries told apart by their widths; "tip_x" is in the sheet but never listed.
    const std::map<std::string, int> widths = {{"tip_a", 8}, {"tip_b", 16}, {"tip_c", 24}, {"tip_x", 40}};
    AtlasTable atlas;
    {
        std::string sprites;
        int x = 0;
        // The map gives the names in order tip_a, tip_b, tip_c, tip_x, so x lays them side by side
        // at 0, 8, 24 and 48, ending at 88 inside the 128-wide texture.
        for (const auto& [name, width] : widths) {
            sprites += "{ name = '" + name + ".png', uvRect = { x = " + std::to_string(x) +
                       ", y = 0, width = " + std::to_string(width) +
                       ", height = 8 }, sourceRect = { x = 0, y = 0, width = " + std::to_string(width) +
                       ", height = 8 }, originalSize = { width = " + std::to_string(width) + ", height = 8 } },";
            x += width;
        }
        const std::string text =
            "return { texture = 'tips.png', textureSize = { width = 128, height = 8 }, sprites = { " + sprites + " } }";
        // A Lua state is used only to evaluate the sheet text, and it is closed once the sheet is
        // read.
        lua_State* L = luaL_newstate();
        ASSERT_EQ(luaL_dostring(L, text.c_str()), 0);
        atlas.ReadSpriteSheet(L, "tips");
        lua_close(L);
    }
    // Installs the atlas table for this test and restores the previous pointer at its end.
    const ScopedGlobal atlases(g_pAtlasTable, &atlas);
    struct Case {
        const char* what;
        const char* components;
        std::vector<std::string> listed; // in the list's order; empty: the width never changes
    };
    const Case cases[] = {
        {"three entries",
         "TextureAtlas = {}, UIRandomAtlas = { atlases = { 'tip_a', 'tip_b', 'tip_c' } }",
         {"tip_a", "tip_b", "tip_c"}},
        {"one entry", "TextureAtlas = {}, UIRandomAtlas = { atlases = { 'tip_b' } }", {"tip_b"}},
        {"an empty list", "TextureAtlas = {}, UIRandomAtlas = { atlases = {} }", {}},
        {"no list", "TextureAtlas = {}, UIRandomAtlas = {}", {}},
        {"no atlas", "UIRandomAtlas = { atlases = { 'tip_a', 'tip_b' } }", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> files = {
            {"stage/stage_W", "stage_W = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                              "  children = { { base_script = 'tip' } } }"},
            Obj("tip", "", true, c.components),
        };
        UIWorld w(files, "stage_W");
        GameObj* tip = w.Find("tip");
        ASSERT_NE(tip, nullptr);
        auto* shown = w.Get<TextureAtlas>("tip");
        // In the no-atlas case shown is null, and the loop only toggles the object, checking just
        // that activation goes through.
        const int before = shown ? shown->GetWidth() : 0;
        std::set<std::string> seen;
        // For each seed: switch off, seed, switch on, so the pick made on activation draws from a
        // freshly seeded generator.
        for (uint32_t seed = 1; seed <= 24; ++seed) {
            tip->Deactivate();
            SfmtInit(seed);
            tip->Activate();
            if (!shown)
                continue;
            if (c.listed.empty()) {
                EXPECT_EQ(shown->GetWidth(), before);
                continue;
            }
            // Reseeding repeats the first draw the widget is expected to use: with three entries a
            // draw of 7 gives 7 % 3 = 1, so tip_b with width 16.
            SfmtInit(seed);
            const std::string& expected = c.listed[RandomNext() % c.listed.size()];
            EXPECT_EQ(shown->GetWidth(), widths.at(expected)) << "seed " << seed;
            seen.insert(expected);
        }
        // With no listed entries, seen stays empty and its size is 0, matching the empty list.
        EXPECT_EQ(seen.size(), c.listed.size()); // every listed entry came up over the seeds
        // One tick after the loop lets the tip update with whatever it shows.
        w.Tick();
    }
}

// A window closing through its tweens: backwards, then off; removal one frame later; without
// tweens off in the same call; a trigger with nothing to play switches its target off.
TEST(UIWidgetsTest, ThroughTheTweensAndWithout)
{
    struct Case {
        const char* components;
        bool offAtOnce;
        bool removed;
    };
    // offAtOnce marks cases where closing finds no tween to play: group = true meets a tween of
    // group 0, group = 1 meets a tween without a group, and the last case has no tween at all.
    // removed is set only with disable_when_remove_gameobj.
    const Case cases[] = {
        {"UIActivateTween = { disable_condition = -1 }, TestRenderer = {}, TweenAlpha = { duration = 0.05 }", false,
         false},
        {"UIActivateTween = { disable_condition = -1, disable_when_remove_gameobj = true }, TestRenderer = {},"
         " TweenAlpha = { duration = 0.05 }",
         false, true},
        {"UIActivateTween = { disable_condition = -1, group = true }, TestRenderer = {}, TweenAlpha = { duration = "
         "0.05 }",
         true, false}, // its tween is of group 0, so nothing plays
        // A number names its group as it does on the tweens.
        {"UIActivateTween = { disable_condition = -1, group = 1 }, TestRenderer = {}, TweenAlpha = { duration = 0.05 }",
         true, false},
        {"UIActivateTween = { disable_condition = -1, group = 1 }, TestRenderer = {},"
         " TweenAlpha = { duration = 0.05, group = 1 }",
         false, false},
        {"UIActivateTween = { disable_condition = -1, group = true }, TestRenderer = {},"
         " TweenAlpha = { duration = 0.05, group = 1 }",
         false, false},
        {"UIActivateTween = { disable_condition = -1, group = 0 }, TestRenderer = {}, TweenAlpha = { duration = 0.05 }",
         false, false},
        {"UIActivateTween = { disable_condition = -1 }", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        UIWorld w(PanelFiles({Obj("win", "win", true, c.components)}, {"win"}), "stage_W");
        GameObj* win = w.Find("win");
        auto* tween = w.Get<TweenAlpha>("win");
        // When a tween plays, opening ran it forwards; five ticks are expected to finish it at
        // factor 1.
        if (tween && !c.offAtOnce) {
            EXPECT_FALSE(tween->IsFinished()); // opening played it forwards
            w.Ticks(5);
            EXPECT_TRUE(tween->IsFinished());
            EXPECT_EQ(tween->GetFactor(), 1.0f);
        }
        // OnClosing is called directly, with the window itself as the argument.
        w.Get<UIActivateTween>("win")->OnClosing(win);
        if (c.offAtOnce) {
            EXPECT_FALSE(win->IsActive());
            continue;
        }
        EXPECT_TRUE(win->IsActive());
        // Closing plays the tween backwards while the window stays on.
        EXPECT_LT(tween->GetAmountPerDelta(), 0.0f);
        w.Ticks(4);
        EXPECT_TRUE(tween->IsFinished());
        // The window goes off on the tick after the tween finishes; removal is checked two ticks
        // after that.
        w.Tick();
        if (!c.removed) {
            ASSERT_NE(w.Find("win"), nullptr);
            EXPECT_FALSE(win->IsActive());
            continue;
        }
        w.Ticks(2);
        EXPECT_EQ(w.Find("win"), nullptr);
    }
}

// Closing by the root's protocol: the panel's Closing plays it out, it switches off, its Close
// reaches the root, which gives the selection back to the button that had it.
TEST(UIWidgetsTest, TheSelectionComesBack)
{
    auto files = PanelFiles({Obj("btn", "", true, "TestWidget = {}")}, {"btn"});
    // PanelFiles already holds ui_root, so plain assignment is used to replace its text and add
    // win as the root's second child; insert would keep the old text.
    files["game_objects/ui_root"] = Obj("ui_root", "", true, "UIRoot = {}", {"panel", "win"}).second;
    // win starts off, tagged ui_win, with its own TestFrame and an opening tween.
    files.insert(Obj("win", "ui_win", false,
                     "TestFrame = {}, UIActivateTween = { disable_condition = -1 }, TestRenderer = {},"
                     " TweenAlpha = { duration = 0.05 }"));
    UIWorld w(files, "stage_W");
    UIRoot* root = w.Root("ui_root");
    // btn is the selection expected to come back.
    root->Select(w.Find("btn"));
    w.Tick();
    GameObj* win = w.Find("win");
    // Switching win on plays its opening tween; six ticks let the root take win as its selection.
    win->Activate();
    w.Ticks(6);
    ASSERT_EQ(root->GetSelected(), win);
    // The Closing names win itself as its parameter.
    w.Post(win, win, eUIEvent_Closing, UIObjectToParam(win));
    // Eight ticks cover the backward tween, the switch-off and the Close reaching the root.
    w.Ticks(8);
    EXPECT_FALSE(win->IsActive());
    EXPECT_EQ(root->GetSelected(), w.Find("btn"));
}

TEST(UIWidgetsTest, NoTweensSwitchTheTargetOff)
{
    // Trigger 0 is the code that fired on Click in EachCodeAgainstEachEvent; t carries no tween,
    // and its target is box.
    UIWorld w(PanelFiles({Obj("t", "", true, "UITriggerTween = { trigger = 0, target = 'box', disable_condition = 1 }"),
                          Obj("box", "box", true, "TestWidget = {}")},
                         {"t", "box"}),
              "stage_W");
    w.Get<UITriggerTween>("t")->OnClick();
    // Checked without a tick: box goes off inside the OnClick call.
    EXPECT_FALSE(w.Find("box")->IsActive());
}

// The layout of three cells under a table at (100, 50) with the step (0, -40); the first cell
// carries a local x of 5, which every layout adds.
TEST(UIWidgetsTest, AlignmentDirectionAndAnInactiveCell)
{
    struct Case {
        const char* keys;
        bool middleActive;
        std::vector<float> ys; // of the three cells
        std::vector<std::string> items;
    };
    // Three cells span two steps, 80. Alignment 0 puts the first cell at the table's y of 50 (50,
    // 10, -30), 2 puts the last one there (130, 90, 50), and 1 centres the run (90, 50, 10);
    // direction 2 mirrors the order. With c1 off, two cells span 40 around 50 (70, 30) and c1
    // stays at 50. Direction 0 lays nothing out and lists no items.
    const Case cases[] = {
        {"direction = 1, alignment = 1", true, {90, 50, 10}, {"c0", "c1", "c2"}},
        {"direction = 1, alignment = 1", false, {70, 50, 30}, {"c0", "c2"}}, // the middle one stays at its own place
        {"direction = 1, alignment = 0", true, {50, 10, -30}, {"c0", "c1", "c2"}},
        {"direction = 1, alignment = 2", true, {130, 90, 50}, {"c0", "c1", "c2"}},
        {"direction = 2, alignment = 0", true, {-30, 10, 50}, {"c0", "c1", "c2"}},
        {"direction = 2, alignment = 2", true, {50, 90, 130}, {"c0", "c1", "c2"}},
        {"direction = 2, alignment = 1", true, {10, 50, 90}, {"c0", "c1", "c2"}},
        {"direction = 0, alignment = 1", true, {50, 50, 50}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.middleActive ? "" : ", middle inactive"));
        std::map<std::string, std::string> files = {
            {"stage/stage_W", "stage_W = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                              "  children = { { base_script = 'table' } } }"},
            Obj("table", "", true,
                std::string(
                    "Transform = { position = { x = 100, y = 50 } }, UITable = { padding = { x = 0, y = -40 }, ") +
                    c.keys + " }",
                {"c2", "c1", "c0"}), // children come out in reverse order: c0 first
            Obj("c0", "c0", true, "Transform = { position = { x = 5, y = 0 } }"),
            Obj("c1", "c1", c.middleActive, "Transform = {}"),
            Obj("c2", "c2", true, "Transform = {}"),
        };
        UIWorld w(files, "stage_W");
        auto* table = w.Get<UITable>("table");
        for (int round = 0; round < 3; ++round) { // repeated layouts do not drift
            table->Reposition(true);
            for (int i = 0; i < 3; ++i) {
                const Vec3 m = w.Find(Numbered("c", i))->GetTransform()->WorldPosition();
                EXPECT_FLOAT_EQ(m.y, c.ys[i]) << "cell " << i << " round " << round;
                // The step has no x part, so only c0's local x of 5 shows.
                EXPECT_FLOAT_EQ(m.x, i == 0 ? 105.0f : 100.0f) << "cell " << i;
            }
        }
        std::vector<std::string> items;
        // Only the cells that were laid out are listed, in layout order.
        for (GameObj* o : table->GetItems())
            items.push_back(o->GetObjectName());
        EXPECT_EQ(items, c.items);
        // ResetChildPositions returns c0 to local y 0, which is the table's 50, and keeps its
        // local x of 5.
        table->ResetChildPositions();
        EXPECT_FLOAT_EQ(w.Find("c0")->GetTransform()->WorldPosition().y, 50.0f);
        EXPECT_FLOAT_EQ(w.Find("c0")->GetTransform()->WorldPosition().x, 105.0f);
    }
}

// A layout pending from the data runs at the first update; a cell added later joins only
// after ResetChildPositions.
TEST(UIWidgetsTest, OnStartAndCellsAddedLater)
{
    std::map<std::string, std::string> files = {
        {"stage/stage_W", "stage_W = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                          "  children = { { base_script = 'table' }, { base_script = 'extra' } } }"},
        Obj("table", "", true,
            "Transform = {}, UITable = { padding = { x = 10, y = 0 }, direction = 1, on_start = true }", {"c1", "c0"}),
        Obj("c0", "c0", true, "Transform = {}"),
        Obj("c1", "c1", true, "Transform = {}"),
        Obj("extra", "extra", true, "Transform = {}"),
    };
    UIWorld w(files, "stage_W");
    auto* table = w.Get<UITable>("table");
    // The on_start layout already ran while the world was built, so nothing is pending and c1 sits
    // at 10.
    EXPECT_FALSE(table->IsRepositionPending());
    EXPECT_FLOAT_EQ(w.Find("c1")->GetTransform()->WorldPosition().x, 10.0f);
    w.Find("extra")->SetParent(w.Find("table")); // becomes the first child
    // Reposition alone keeps the two cells it already had; extra is not picked up.
    table->Reposition(true);
    EXPECT_EQ(table->GetItems().size(), 2u);
    // After ResetChildPositions the next layout takes all three: extra at 0, c0 at 10, c1 at 20.
    table->ResetChildPositions();
    table->Reposition(true);
    ASSERT_EQ(table->GetItems().size(), 3u);
    EXPECT_FLOAT_EQ(w.Find("extra")->GetTransform()->WorldPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(w.Find("c1")->GetTransform()->WorldPosition().x, 20.0f);
}

// The cursor stands on its target cell when enabled, glides to a button's cell on its Select,
// and stays for a tag no cell has.
TEST(UIWidgetsTest, ToCellsByTagWithTheGlide)
{
    std::map<std::string, std::string> files = {
        {"stage/stage_W", "stage_W = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                          "  children = { { base_script = 'table' } } }"},
        Obj("table", "", true,
            "Transform = { position = { x = 0, y = 100 } }, UITable = { padding = { x = 0, y = -50 }, direction = 1 }",
            {"cur", "c1", "c0"}),
        Obj("c0", "c0", true, "Transform = {}"),
        Obj("c1", "c1", true, "Transform = {}"),
        Obj("cur", "", true, "Transform = {}, UISelector = { target_tag = 'c0' }, TweenPosition = { duration = 0.25 }"),
    };
    UIWorld w(files, "stage_W");
    GameObj* cur = w.Find("cur");
    auto y = [&] { return cur->GetTransform()->WorldPosition().y; };
    // Cells in child order: c0, c1, then the cursor itself in a cell of its own.
    EXPECT_FLOAT_EQ(y(), 100.0f);
    // A Select(1) from c1 to the cursor; 21 ticks in all give the 0.25-second glide time to land
    // on c1 at y 50.
    w.Post(w.Find("c1"), cur, eUIEvent_Select, 1);
    w.Tick();
    w.Ticks(20);
    EXPECT_FLOAT_EQ(y(), 50.0f);
    auto* selector = w.Get<UISelector>("cur");
    EXPECT_EQ(selector->GetCurrentTag(), HashName("c1"));
    // Select(0) leaves the cursor where it is, and the current tag stays c1.
    w.Post(w.Find("c0"), cur, eUIEvent_Select, 0); // a deselection moves nothing
    w.Ticks(20);
    EXPECT_FLOAT_EQ(y(), 50.0f);
    // A tag no cell has leaves the cursor in place.
    selector->MoveTo(HashName("nowhere"), true);
    EXPECT_FLOAT_EQ(y(), 50.0f);
    // With true, the cursor lands on c0 at y 100 within the call, as the check without a tick
    // shows.
    selector->MoveTo(HashName("c0"), true);
    EXPECT_FLOAT_EQ(y(), 100.0f);
}

TEST(UIWidgetsTest, ValueAlongTheAxis)
{
    struct Case {
        const char* keys;
        const char* sprite;
        float w, h;
    };
    // The value scales the size along the axis that the key direciton picks: 0 for width, 1 for
    // height. 0.5 of 200 gives 100, and 0.333 of 200 (66.6) is expected as 66. direciton 5 scales
    // neither axis. Without a size the sprite's own 120 x 10 is used, so 0.25 gives 30.
    const Case cases[] = {
        {"value = 0.5, size = { width = 200, height = 16 }, direciton = 0", "SpriteRenderer", 100, 16},
        {"value = 0.333, size = { width = 200, height = 16 }, direciton = 0", "SpriteRenderer", 66, 16},
        {"value = 0.5, size = { width = 200, height = 16 }, direciton = 1", "SpriteRenderer", 200, 8},
        {"value = 0.5, size = { width = 200, height = 16 }", "SpriteRenderer", 100, 16}, // absent: horizontal
        {"value = 0.5, size = { width = 200, height = 16 }, direction = 1", "SpriteRenderer", 100, 16}, // not read
        {"value = 0.5, size = { width = 200, height = 16 }, direciton = 5", "SpriteRenderer", 200, 16},
        {"value = 0.25, direciton = 0", "SpriteRenderer", 30, 10}, // the sprite's own 120 x 10
        {"value = 0.5, size = { width = 200, height = 16 }, direciton = 0", "SlicedSpriteRenderer", 100, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sprite) + " " + c.keys);
        std::map<std::string, std::string> files = {
            {"stage/stage_W", "stage_W = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                              "  children = { { base_script = 'gauge' } } }"},
            Obj("gauge", "", true, std::string("UISlider = { foreground = 'fg', ") + c.keys + " }", {"fg"}),
            Obj("fg", "fg", true, std::string(c.sprite) + " = { size = { width = 120, height = 10 } }"),
        };
        UIWorld w(files, "stage_W");
        // The foreground is found through the slider's foreground key 'fg', which is the child's
        // tag.
        SpriteRenderer* sprite = w.Get<UISlider>("gauge")->GetForeground();
        ASSERT_NE(sprite, nullptr);
        // A sliced sprite is checked through its draw size, a plain one through its width, height
        // and base width.
        if (std::string(c.sprite) == "SlicedSpriteRenderer") {
            auto* sliced = static_cast<SlicedSpriteRenderer*>(sprite);
            EXPECT_EQ(sliced->GetDrawWidth(), c.w);
            EXPECT_EQ(sliced->GetDrawHeight(), c.h);
        } else {
            EXPECT_EQ(sprite->GetWidth(), c.w);
            EXPECT_EQ(sprite->GetHeight(), c.h);
            EXPECT_EQ(sprite->GetBaseWidth(), c.w);
        }
    }
}

// Without its foreground the gauge says so and goes on; Apply then does nothing.
TEST(UIWidgetsTest, MissingForegroundIsAnError)
{
    std::map<std::string, std::string> files = {
        {"stage/stage_W", "stage_W = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                          "  children = { { base_script = 'gauge' } } }"},
        Obj("gauge", "", true, "UISlider = { foreground = 'nothing', value = 1 }"),
    };
    UIWorld w(files, "stage_W");
    auto* slider = w.Get<UISlider>("gauge");
    // The name matches no object, so no foreground is found; SetValue, Apply and a tick must still
    // go through.
    EXPECT_EQ(slider->GetForeground(), nullptr);
    slider->SetValue(0.5f);
    slider->Apply();
    w.Tick();
}

TEST(UIWidgetsTest, ForceDecaysUntilItStops)
{
    std::map<std::string, std::string> files = {
        {"stage/stage_W", "stage_W = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                          "  children = { { base_script = 'wheel' } } }"},
        Obj("wheel", "", true, "Transform = {}, UIWheel = { force = 1, friction = 0.9, base_rps = 1 }"),
    };
    UIWorld w(files, "stage_W");
    auto* wheel = w.Get<UIWheel>("wheel");
    // Starts the spin from force 1; angle0 is the angle before the first tick.
    wheel->SetForce(1.0f);
    const float angle0 = wheel->GetAngle();
    double expected = angle0;
    float force = 1.0f;
    // Each 0.1-second tick multiplies the force by 0.9, then turns by 2π × base_rps × 0.1 × the
    // new force: the first tick adds about 0.5655, and three ticks add about 1.5325 (0.6283 ×
    // 2.439).
    for (int i = 0; i < 3; ++i) {
        w.Tick(0.1f);
        force *= 0.9f;
        expected += 6.2831854820251465 * 0.1 * force;
        EXPECT_FLOAT_EQ(wheel->GetForce(), force);
        EXPECT_NEAR(wheel->GetAngle(), expected, 1e-4);
    }
    // The local matrix holds a rotation by -angle: m[0][0] is its cosine, m[0][1] its sine and
    // m[1][0] minus its sine.
    const Matrix4x4& m = w.Find("wheel")->GetTransform()->LocalMatrix();
    EXPECT_NEAR(m.m[0][0], std::cos(-wheel->GetAngle()), 1e-6);
    EXPECT_NEAR(m.m[0][1], std::sin(-wheel->GetAngle()), 1e-6);
    EXPECT_NEAR(m.m[1][0], -std::sin(-wheel->GetAngle()), 1e-6);
    // After 200 more ticks the force would be 0.9^203, about 5e-10, well inside the 1e-6 bound.
    w.Ticks(200);
    EXPECT_LE(std::fabs(wheel->GetForce()), 1e-6f);
    const float stopped = wheel->GetAngle();
    const float stoppedForce = wheel->GetForce();
    // Once stopped, further ticks change neither the angle nor the force.
    w.Ticks(5);
    EXPECT_EQ(wheel->GetAngle(), stopped);
    EXPECT_EQ(wheel->GetForce(), stoppedForce);
}

// A friction that would let the force grow (above 1 either way, or no number) is refused with
// an error naming the object and the key, keeping 0: the spin never reaches an endless angle.
TEST(UIWidgetsTest, FrictionThatWouldGrowIsRefused)
{
    struct Case {
        const char* friction;
        bool refused;
    };
    // 1 and -1 keep the force's size and 0.5 shrinks it; 1.5 and -1.5 would grow it, and Lua
    // evaluates 0/0 to NaN.
    const Case cases[] = {{"1", false}, {"-1", false}, {"0.5", false}, {"1.5", true}, {"-1.5", true}, {"0/0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friction);
        std::map<std::string, std::string> files = {
            {"stage/stage_W", "stage_W = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                              "  children = { { base_script = 'wheel' } } }"},
            Obj("wheel", "", true,
                std::string("Transform = {}, UIWheel = { force = 1, base_rps = 1, friction = ") + c.friction + " }"),
        };
        // Stdout is captured around building the world, which is when the data is read and the
        // error is printed.
        testing::internal::CaptureStdout();
        UIWorld w(files, "stage_W");
        const std::string log = testing::internal::GetCapturedStdout();
        const size_t at = log.find("ERROR");
        EXPECT_EQ(at != std::string::npos, c.refused) << log;
        if (c.refused) {
            // Both the object's name in double quotes and the key must appear after "ERROR".
            EXPECT_NE(log.find("\"wheel\"", at), std::string::npos) << log;
            EXPECT_NE(log.find("friction", at), std::string::npos) << log;
        }
        auto* wheel = w.Get<UIWheel>("wheel");
        // 300 ticks from force 1 must leave force and angle finite and the force's size at most 1,
        // refused or not.
        wheel->SetForce(1.0f);
        w.Ticks(300);
        EXPECT_TRUE(std::isfinite(wheel->GetForce()));
        EXPECT_TRUE(std::isfinite(wheel->GetAngle()));
        EXPECT_LE(std::fabs(wheel->GetForce()), 1.0f);
    }
}

// The title menu: the first selection is silent, each move after it plays the select sound;
// locked, pads reach nothing and the selection stays; unlocked, they move it again.
TEST(UIWidgetsTest, SelectSoundAndLock)
{
    SilentSound sound;
    std::map<std::string, std::string> files = {
        {"stage/stage_W", "stage_W = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                          "  children = { { base_script = 'ui_root' } } }"},
        Obj("ui_root", "", true, "UIRoot = {}", {"menu"}),
        Obj("menu", "ui_title_select", true, "UIFrameTitleSelect = { sound_effect = { select = 'se_sel' } }",
            {"b", "a"}),
        Obj("a", "select_start", true, "UIButtonKeys = { down = 'select_exit', start_selected = true }"),
        Obj("b", "select_exit", true, "UIButtonKeys = { up = 'select_start' }"),
    };
    UIWorld w(files, "stage_W");
    // One tick lets the root select the menu and the menu select a.
    w.Tick();
    auto* menu = w.Get<UIFrameTitleSelect>("menu");
    // Counts the sources in the effect list whose key is the select sound.
    auto sounds = [&] {
        size_t n = 0;
        for (IAudioSource* s : sound.manager.GetSeList())
            n += s->GetKey() == HashName("se_sel");
        return n;
    };
    ASSERT_EQ(w.Root("ui_root")->GetSelected(), w.Find("menu"));
    ASSERT_EQ(ObjectLabel(menu->GetSelected()), "a");
    // The first selection of a plays no sound.
    EXPECT_EQ(sounds(), 0u);
    struct Step {
        bool locked;
        uint32_t pad;
        const char* selected;
        size_t sounds;
    };
    // The steps run in order. Unlocked, down (2) moves to b with the first sound. Locked, up and
    // down leave b and the count at 1. Unlocked, up returns to a with the second sound. A further
    // up finds no neighbour above a, so no sound is added.
    const Step steps[] = {
        {false, 2, "b", 1}, {true, 1, "b", 1}, {true, 2, "b", 1}, {false, 1, "a", 2}, {false, 1, "a", 2},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(std::to_string(st.locked) + " Pad(" + std::to_string(st.pad) + ")");
        // m_bLocked is written directly before each step.
        menu->m_bLocked = st.locked;
        // Each Pad event goes from the root's object to the menu, with two ticks to deliver it.
        w.Post(w.Find("ui_root"), w.Find("menu"), eUIEvent_Pad, static_cast<int32_t>(st.pad));
        w.Ticks(2);
        EXPECT_EQ(ObjectLabel(menu->GetSelected()), st.selected);
        EXPECT_EQ(sounds(), st.sounds);
    }
    // Locked, even a selection posted to the menu itself leaves everything as it is.
    menu->m_bLocked = 1;
    // With the lock set, even a Select(0) posted to the menu must leave a selected.
    w.Post(w.Find("ui_root"), w.Find("menu"), eUIEvent_Select, 0);
    w.Ticks(2);
    EXPECT_EQ(ObjectLabel(menu->GetSelected()), "a");
}

// A title menu with no select sound stays silent: moving makes no sound at all (no silent
// source for key 0, no warning about a missing sound).
TEST(UIWidgetsTest, NoSelectSoundMakesNoSound)
{
    SilentSound sound;
    std::map<std::string, std::string> files = {
        {"stage/stage_W", "stage_W = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                          "  children = { { base_script = 'ui_root' } } }"},
        Obj("ui_root", "", true, "UIRoot = {}", {"menu"}),
        Obj("menu", "ui_title_select", true, "UIFrameTitleSelect = {}", {"b", "a"}),
        Obj("a", "select_start", true, "UIButtonKeys = { down = 'select_exit', start_selected = true }"),
        Obj("b", "select_exit", true, "UIButtonKeys = { up = 'select_start' }"),
    };
    UIWorld w(files, "stage_W");
    w.Tick();
    auto* menu = w.Get<UIFrameTitleSelect>("menu");
    ASSERT_EQ(ObjectLabel(menu->GetSelected()), "a");
    // Pad 2 moves the selection from a down to b.
    w.Post(w.Find("ui_root"), w.Find("menu"), eUIEvent_Pad, 2);
    w.Ticks(2);
    EXPECT_EQ(ObjectLabel(menu->GetSelected()), "b");
    // The move leaves the effect list empty: no source was created for the absent sound.
    EXPECT_TRUE(sound.manager.GetSeList().empty());
}

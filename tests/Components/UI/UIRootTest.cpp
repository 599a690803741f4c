/*
 * Exercises UIRoot on stages built from in-memory object files and run by UIWorld. RootFiles gives
 * a stage with one root, its panels and a listener. Each test selects, opens or deletes objects,
 * ticks frames, and checks the root's selection and history, the UI lock, the UIRootList registry
 * or the chosen camera. Widgets and listeners log what reaches them as UIRecords. Since and Sorted
 * turn that log into frame-relative, sorted strings, so a case can write its expected deliveries
 * in reading order even though one delivery comes in address order.
 */
#include "Components/UI/UIFixture.h"

#include "Components/Core/Camera2D.h"

#include <algorithm>
#include <functional>

namespace {

// A stage with one UI root; the root's panels are the widgets "x" and "y" and a group holding
// the widget "z". The listener sits beside the root.
std::map<std::string, std::string> RootFiles(const std::string& extraPanels = "")
{
    // Keys are the paths the world loads objects from. extraPanels is pasted inside the root's
    // children table after the group, so it must begin with a comma, as in ", { base_script =
    // 'panel_menu' }". The hud and menu panels join the root only when a caller names them there,
    // and ui_root2 exists only once a test instantiates it. The menu starts with object_activity =
    // 0, so OpenPanel can open it; hud2 carries the same 'ui_hud' tag as hud.
    return {
        {"stage/stage_UI", "stage_UI = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                           "  components = { Transform = {} },"
                           "  children = { { base_script = 'ui_root' }, { base_script = 'listener' } } }"},
        {"game_objects/ui_root",
         "ui_root = { object_name = 'root', object_layer = 2048, object_activity = 1,"
         "  components = { UIRoot = { camera = 'UICamera' } },"
         "  children = { { base_script = 'w_x' }, { base_script = 'w_y' }, { base_script = 'group' }" +
             extraPanels + " } }"},
        {"game_objects/w_x",
         "w_x = { object_name = 'x', object_tag = 'tag_x', object_layer = 2048, object_activity = 1,"
         " components = { TestWidget = {} } }"},
        {"game_objects/w_y",
         "w_y = { object_name = 'y', object_tag = 'tag_y', object_layer = 2048, object_activity = 1,"
         " components = { TestWidget = {} } }"},
        {"game_objects/group", "group = { object_name = 'group', object_layer = 2048, object_activity = 1,"
                               " children = { { base_script = 'w_z' } } }"},
        {"game_objects/w_z", "w_z = { object_name = 'z', object_layer = 2048, object_activity = 1,"
                             " components = { TestWidget = {} } }"},
        {"game_objects/listener", "listener = { object_name = 'listener', object_layer = 1, object_activity = 1,"
                                  " components = { TestListener = {} } }"},
        {"game_objects/panel_hud", "panel_hud = { object_name = 'hud', object_tag = 'ui_hud', object_layer = 2048,"
                                   " object_activity = 1, components = { TestFrame = {} } }"},
        {"game_objects/panel_menu", "panel_menu = { object_name = 'menu', object_tag = 'ui_menu', object_layer = 2048,"
                                    " object_activity = 0, components = { TestFrame = {} } }"},
        {"game_objects/ui_root2", "ui_root2 = { object_name = 'root2', object_layer = 2048, object_activity = 1,"
                                  "  components = { UIRoot = {} }, children = { { base_script = 'panel_hud2' } } }"},
        {"game_objects/panel_hud2", "panel_hud2 = { object_name = 'hud2', object_tag = 'ui_hud', object_layer = 2048,"
                                    " object_activity = 1, components = { TestWidget = {} } }"},
    };
}

// The records since `base`, each as "<frame the root posted it, counted from base> who:what",
// sorted: messages of one delivery come in address order, not in posting order.
std::vector<std::string> Since(uint32_t base)
{
    // Records at frame base + 1 or earlier are dropped, and the rest are labelled frame - base -
    // 1: with base 10, a record at frame 12 becomes "1 x:..." and one at frame 11 is left out.
    std::vector<std::string> out;
    for (const UIRecord& r : UIRecords())
        if (r.frame > base + 1)
            out.push_back(std::to_string(r.frame - base - 1) + " " + r.who + ":" + r.what);
    // The sort is on the whole string, so labels order as text ("10" before "2"); callers pass
    // their expected list through Sorted so both sides are ordered the same way.
    std::sort(out.begin(), out.end());
    return out;
}

// Takes the vector by value and sorts that copy, so expected lists can be written in reading
// order.
std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(UIRootTest, ConfirmAndPadEventsReachOnlyAnActiveSelection)
{
    // select names the widget to select first; act drives the input after one settling tick;
    // expected lists the records as Since labels them.
    struct Case {
        const char* name;
        const char* select; // the widget selected before the input, or "" for none
        std::function<void(UIWorld&, UIRoot&)> act;
        std::vector<std::string> expected;
    };
    // Holds the key for `frames` ticks, releases it, then ticks twice more so the events posted on
    // release are delivered before the records are read.
    auto hold = [](int key, int frames) {
        return [key, frames](UIWorld& w, UIRoot&) {
            w.Keyboard().Hold(key);
            w.Ticks(frames);
            w.Keyboard().Release(key);
            w.Ticks(2);
        };
    };
    // The gaps in the Down case, 23 frames to the first repeat and then 6 between repeats, are the
    // repeat timing the root is held to; in the A case, release after 30 held frames puts Click
    // and Press(0) at frame 31.
    const Case cases[] = {
        {"Down held 40 frames repeats on hold frames 1, 24, 30 and 36",
         "x",
         hold(kKeyDown, 40),
         {"1 x:Pad(2)", "24 x:Pad(2)", "30 x:Pad(2)", "36 x:Pad(2)"}},
        {"A held: one Pad(0x10) and the confirm's press, its release on letting go",
         "x",
         hold(kKeyPadA, 30),
         {"1 x:Pad(16)", "1 x:Press(1)", "31 x:Click", "31 x:Press(0)"}},
        {"Return pressed and released: Press(true), Press(false), Click",
         "x",
         hold(kKeyReturn, 1),
         {"1 x:Press(1)", "2 x:Click", "2 x:Press(0)"}},
        {"B is no confirm: one Pad(0x20) alone", "x", hold(kKeyPadB, 10), {"1 x:Pad(32)"}},
        {"selection moved before release: Press(false) to the first widget, no Click",
         "x",
         [](UIWorld& w, UIRoot& root) {
             // Return is down and delivered in frame 1, then the selection moves to y before the
             // key is released; the release's Press(0) is expected at x, which took the press, and
             // no Click reaches either widget.
             w.Keyboard().Hold(kKeyReturn);
             w.Tick();
             root.Select(w.Find("y"));
             w.Keyboard().Release(kKeyReturn);
             w.Ticks(2);
         },
         {"1 x:Press(1)", "1 x:Select(0)", "1 y:Select(1)", "2 x:Press(0)"}},
        {"no selection: nothing",
         "",
         [](UIWorld& w, UIRoot&) {
             // With nothing selected, three frames of confirm and Down held together must leave no
             // record.
             w.Keyboard().Hold(kKeyReturn);
             w.Keyboard().Hold(kKeyDown);
             w.Ticks(3);
             w.Keyboard().Release(kKeyReturn);
             w.Ticks(2);
         },
         {}},
        {"inactive selection: nothing",
         "x",
         [](UIWorld& w, UIRoot&) {
             // x stays the root's selection but is switched off before any input.
             w.Find("x")->Deactivate();
             w.Keyboard().Hold(kKeyReturn);
             w.Keyboard().Hold(kKeyDown);
             w.Ticks(3);
             w.Keyboard().Release(kKeyReturn);
             w.Ticks(2);
         },
         {}},
        {"inactive ancestor of the selection: nothing",
         "z",
         [](UIWorld& w, UIRoot&) {
             // z itself stays active; only the group above it is switched off.
             w.Find("group")->Deactivate();
             w.Keyboard().Hold(kKeyReturn);
             w.Keyboard().Hold(kKeyPadA);
             w.Ticks(3);
             w.Keyboard().Release(kKeyReturn);
             w.Ticks(2);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world per case, so no selection or held key carries over from the previous case.
        UIWorld w(RootFiles(), "stage_UI");
        UIRoot* root = w.Root("root");
        // An ASSERT inside the loop ends the whole test, not only this case.
        ASSERT_NE(root, nullptr);
        // An empty select string starts with '\0', which skips the selection.
        if (*c.select)
            root->Select(w.Find(c.select));
        // This tick delivers the initial selection's own events before base is taken, so Since
        // leaves them out.
        w.Tick();
        const uint32_t base = w.Frame();
        c.act(w, *root);
        EXPECT_EQ(Since(base), Sorted(c.expected));
    }
}

TEST(UIRootTest, HistorySkipsADeletedEntry)
{
    UIWorld w(RootFiles(), "stage_UI");
    UIRoot* root = w.Root("root");
    // Each selection pushes the previous one: selecting y pushes x, selecting z pushes y, so two
    // entries are expected.
    root->Select(w.Find("x"));
    root->Select(w.Find("y"));
    root->Select(w.Find("z"));
    EXPECT_EQ(root->GetHistorySize(), 2u);
    w.Tick();
    // y is deleted while it still sits in the history between x and z.
    delete w.Find("y");
    // z closes as a frame does: inactive first, then its Close reaches the root.
    GameObj* z = w.Find("z");
    z->Deactivate();
    w.Post(z, root->GetOwner(), eUIEvent_Close);
    // base is taken after the Close is posted but before the ticks that deliver it.
    const uint32_t base = w.Frame();
    w.Ticks(2);
    EXPECT_EQ(root->GetSelected(), w.Find("x"));
    // Stepping back passes over the deleted y to x and empties the history. Since(base - 1) keeps
    // records from frame base + 1 on and labels each as frame - base, so x's Select(1) is expected
    // at base + 2.
    EXPECT_EQ(root->GetHistorySize(), 0u);
    // y is skipped without an event, z was inactive and gets none either.
    EXPECT_EQ(Since(base - 1), std::vector<std::string>{"2 x:Select(1)"});
}

TEST(UIRootTest, ReselectingTheSelectionPostsNothing)
{
    UIWorld w(RootFiles(), "stage_UI");
    UIRoot* root = w.Root("root");
    root->Select(w.Find("x"));
    w.Tick();
    const uint32_t base = w.Frame();
    // Selecting x again while it is the selection; Since(base - 1) must then find no record from
    // base + 1 on.
    root->Select(w.Find("x"));
    w.Ticks(2);
    EXPECT_TRUE(Since(base - 1).empty());
    EXPECT_EQ(root->GetHistorySize(), 0u);
}

// A window that deletes itself while selected: its Close may come before its removal, after it
// (with no origin: the object is gone), or not at all. The root never reads the deleted window
// and steps back to the panel selected before it.
TEST(UIRootTest, RemovedWindowStepsBackInEveryDeliveryOrder)
{
    enum Order { CloseThenRemove, RemoveWithItsClose, RemoveWithoutClose };
    // Each of the three delivery orders runs in its own world.
    for (Order order : {CloseThenRemove, RemoveWithItsClose, RemoveWithoutClose}) {
        SCOPED_TRACE(order);
        // The menu joins this root inactive, so OpenPanel below can activate it.
        UIWorld w(RootFiles(", { base_script = 'panel_menu' }"), "stage_UI");
        UIRoot* root = w.Root("root");
        // x is the panel the root is expected to return to.
        root->Select(w.Find("x"));
        w.Tick();
        ASSERT_NE(UIRoot::OpenPanel(HashName("ui_menu")), nullptr);
        // Two ticks let the opened menu become the root's selection, which the ASSERT requires
        // before removal.
        w.Ticks(2);
        GameObj* menu = w.Find("menu");
        ASSERT_EQ(root->GetSelected(), menu);
        if (order == CloseThenRemove) {
            menu->Deactivate(); // the frame's Close goes to the root
            w.Tick();
            delete menu;
        } else if (order == RemoveWithItsClose) {
            delete menu; // closes while it goes: the Close arrives with no origin
        } else {
            // Clearing the Enabled flag on the menu's UIFrame component before deleting it is the
            // order in which no Close comes at all.
            menu->GetComponent(UIFrame::s_Class.Key)->ClearFlags(eComponentFlag_Enabled);
            delete menu;
        }
        // Three ticks deliver any Close still pending; in every order the selection must end on x
        // with an empty history.
        w.Ticks(3);
        EXPECT_EQ(root->GetSelected(), w.Find("x"));
        EXPECT_EQ(root->GetHistorySize(), 0u);
    }
}

TEST(UIRootTest, FindPanelSearchesTheOlderRootFirst)
{
    UIWorld w(RootFiles(", { base_script = 'panel_hud' }"), "stage_UI");
    // root2 is instantiated after the first root, so it comes second in UIRootList.
    w.Scene()->Instantiate("ui_root2", w.Find("stage"), nullptr);
    w.Tick();
    ASSERT_EQ(UIRootList.size(), 2u);
    // Both roots hold a panel tagged 'ui_hud'; the first root's hud is the one returned.
    EXPECT_EQ(UIRoot::FindPanel(HashName("ui_hud")), w.Find("hud"));
    EXPECT_EQ(UIRoot::FindPanel(HashName("tag_y")), w.Find("y"));
    EXPECT_EQ(UIRoot::FindPanel(HashName("nothing")), nullptr);
    // The group has no tag: it is mapped under 0, but z below it is no panel.
    delete w.Find("root");
    // Deleting the first root takes its panels with it, so 'ui_hud' now resolves to hud2 in root2
    // and 'tag_y' to nothing.
    EXPECT_EQ(UIRoot::FindPanel(HashName("ui_hud")), w.Find("hud2"));
    EXPECT_EQ(UIRoot::FindPanel(HashName("tag_y")), nullptr);
}

TEST(UIRootTest, OpenPanelRefusesAndCounts)
{
    struct Case {
        const char* name;
        const char* tag;
        bool locked;
        bool opens;
    };
    // hud starts active and is refused; menu starts inactive and opens.
    const Case cases[] = {
        {"an inactive panel opens", "ui_menu", false, true},
        {"an active panel is refused", "ui_hud", false, false},
        {"an unknown tag is refused", "ui_nothing", false, false},
        {"a lock refuses everything", "ui_menu", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWorld w(RootFiles(", { base_script = 'panel_hud' }, { base_script = 'panel_menu' }"), "stage_UI");
        // Sets g_bUILocked to the case's value and restores the old value when the case ends.
        const ScopedGlobal<uint8_t> lock(g_bUILocked, c.locked ? 1 : 0);
        GameObj* panel = UIRoot::OpenPanel(HashName(c.tag));
        EXPECT_EQ(panel != nullptr, c.opens);
        // Checked straight after the call: a refused open leaves m_nOpenedPanels at 0, and one
        // that opens counts 1.
        EXPECT_EQ(g_PlayStatistics.m_nOpenedPanels, c.opens ? 1 : 0);
        w.Tick();
        if (c.opens) {
            EXPECT_TRUE(panel->IsActive());
            // A second open of the now active panel is refused and does not raise the count.
            EXPECT_EQ(UIRoot::OpenPanel(HashName(c.tag)), nullptr); // now active
            EXPECT_EQ(g_PlayStatistics.m_nOpenedPanels, 1);
        }
    }
}

TEST(UIRootTest, LockIsClearedByANewRootAndByTheLastRootLeaving)
{
    const ScopedGlobal keepLock(g_bUILocked); // a lock the test leaves goes with it
    {
        // Built without a stage, so a lock can be set before the stage holding the root is
        // requested.
        UIWorld w(RootFiles(", { base_script = 'panel_menu' }"));
        g_bUILocked = 1; // left by a stage before
        // The root created by this stage clears the lock left before it, as the check after the
        // tick shows.
        w.Scene()->RequestStage("stage_UI");
        w.Tick();
        EXPECT_EQ(g_bUILocked, 0);
        EXPECT_NE(UIRoot::OpenPanel(HashName("ui_menu")), nullptr);
        // A second root; the lock is set again once both roots exist.
        w.Scene()->Instantiate("ui_root2", w.Find("stage"), nullptr);
        w.Tick();
        g_bUILocked = 1;
        delete w.Find("root2");
        EXPECT_EQ(g_bUILocked, 1); // one root is left
        // Deleting the last root clears the lock.
        delete w.Find("root");
        EXPECT_EQ(g_bUILocked, 0);
    }
    // Once the world is gone, none of its roots remain in UIRootList.
    EXPECT_TRUE(UIRootList.empty());
}

TEST(UIRootTest, CopiesOfEventsAndResultsGoToEveryListener)
{
    // Called before any world exists, AddListenerToAll reaches no root and returns 0.
    EXPECT_EQ(UIRoot::AddListenerToAll(nullptr), 0);
    UIWorld w(RootFiles(), "stage_UI");
    w.Scene()->Instantiate("ui_root2", w.Find("stage"), nullptr);
    w.Tick();
    // With two roots the listener is added to both, and the return value counts them.
    EXPECT_EQ(UIRoot::AddListenerToAll(w.Find("listener")), 2);
    UIRoot* root = w.Root("root");
    GameObj* x = w.Find("x");
    const uint32_t base = w.Frame();
    // A Drop naming y, and a result, both from x.
    w.Post(x, root->GetOwner(), eUIEvent_Drop, UIObjectToParam(w.Find("y")));
    // A MsgUIResult naming x as its origin, carrying three values and posted straight to the
    // root's object.
    auto* result = new MsgUIResult(x);
    result->m_Values = {7, 8, 9};
    root->GetOwner()->PostMessage(result, 0.0f);
    w.Ticks(2);
    std::vector<std::string> got;
    for (const UIRecord& r : UIRecords())
        if (r.frame > base && r.who == "listener")
            got.push_back(r.what + " from " + r.sender);
    std::sort(got.begin(), got.end());
    // The listener's copy of the Drop shows kind 7, y's id as the parameter and x as origin, and
    // it comes from the root, not from x. The result's copy shows its 3 values and origin x.
    const std::string drop = "Event(7," + std::to_string(w.Find("y")->GetId()) + ",x) from root";
    EXPECT_EQ(got, Sorted({drop, "Result(3,x) from root"}));
    // The listener is gone: the roots skip it.
    delete w.Find("listener");
    // Nothing is checked after this Click: the roots must deliver it and keep ticking with the
    // listener deleted.
    w.Post(x, root->GetOwner(), eUIEvent_Click);
    w.Ticks(2);
}

TEST(UIRootTest, TheNamedCameraElseTheGameCameraElseNone)
{
    auto files = RootFiles();
    // Camera objects reach a stage only through the per-case children. cam_ui's tag 'UICamera'
    // matches the camera key the root's file names, and cam_game is tagged 'GameCamera'.
    files["game_objects/cam_ui"] =
        "cam_ui = { object_name = 'cam_ui', object_tag = 'UICamera', object_activity = 1,"
        " components = { Transform = {}, Camera2D = { screenSize = { width = 960, height = 540 } } } }";
    files["game_objects/cam_game"] =
        "cam_game = { object_name = 'cam_game', object_tag = 'GameCamera', object_activity = 1,"
        " components = { Transform = {}, Camera2D = { screenSize = { width = 960, height = 540 } } } }";
    struct Case {
        const char* name;
        std::vector<std::string> cameras;
        const char* expected;
    };
    const Case cases[] = {
        {"named camera", {"cam_ui", "cam_game"}, "cam_ui"},
        {"game camera as the fallback", {"cam_game"}, "cam_game"},
        {"no camera", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt per case: the root first, then that case's cameras.
        std::string children = "{ base_script = 'ui_root' }";
        for (const std::string& cam : c.cameras)
            children += ", { base_script = '" + cam + "' }";
        // Overwrites the stage file for each case, while the camera files stay in the map.
        files["stage/stage_Cam"] = "stage_Cam = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                                   " children = { " +
                                   children + " } }";
        UIWorld w(files, "stage_Cam");
        w.Tick();
        ASSERT_EQ(UIRootList.size(), 1u);
        // This stage holds a single root, so the registry's last entry is that root.
        UIRoot* root = UIRootList.back();
        // A root without a camera compares as "", matching the no-camera case.
        EXPECT_EQ(root->GetCamera() ? root->GetCamera()->GetOwner()->GetObjectName() : "", c.expected);
    }
}

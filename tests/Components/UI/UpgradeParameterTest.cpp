/*
 * Drives the upgrade-parameter screen through a scripted test world and checks its behaviour:
 * raising and lowering stat rows against experience, the colours and sprites that show saved and
 * pending levels, the accessory bar, the confirm and cancel dialog, the rank badge and the rows'
 * slide-in. UpgradeFiles builds the object scripts for a stage whose UI root holds the panel and a
 * shared yes/no dialog. UpgradeWorld loads those scripts after installing a sprite sheet, an
 * accessory table and fresh save data as globals. Each test opens the panel, posts pad events to a
 * row, the frame or the accessory bar, ticks the world, and then reads labels, tweens, save data
 * and the sound effects that SoundScope records. Save data is a global that UpgradeWorld resets
 * when it is built and destroyed, so tests set levels and experience after constructing the world
 * but before Open.
 */
#include "Components/UI/UIFixture.h"

#include <lua.hpp>

#include "Components/Core/FontRenderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Flow/QuestController.h"
#include "Components/Game/StatusParameter.h"
#include "Components/UI/UIDialogFrames.h"
#include "Components/UI/UIEventWidgets.h"
#include "Components/UI/UILayoutWidgets.h"
#include "Components/UI/UIUpgradeParameter.h"
#include "Support/ScopedGlobal.h"
#include "System/Graphics/AtlasTable.h"
#include "System/Graphics/Color.h"
#include "System/Sound/AudioDevice.h"
#include "System/Sound/SoundManager.h"
#include "World/AccessoryTable.h"
#include "World/PlayerSaveData.h"
#include "World/Transform.h"

namespace {

// Object tags of the six rows in row order; UpgradeFiles gives row k the tag at index k, and the
// frame script's select names the first one.
const char* const kRowTags[kUpgradeRowCount] = {"ui_upgrade_hp_max",         "ui_upgrade_hp_recharge",
                                                "ui_upgrade_attack",         "ui_upgrade_defense",
                                                "ui_upgrade_special_attack", "ui_upgrade_special_charge"};
// Sheet entries that each row's pieces are expected to show, indexed like kRowTags; Entry reports
// an atlas by one of these names.
const char* const kPieces[kUpgradeRowCount] = {
    "upgrade_parameter/piece_hp_max",         "upgrade_parameter/piece_hp_cure",
    "upgrade_parameter/piece_attack",         "upgrade_parameter/piece_defense",
    "upgrade_parameter/piece_special_attack", "upgrade_parameter/piece_special_charge"};
// Rank badge entries; UpdatableAndRankBadge expects rank r in 0..4 to show kBadges[r] and any
// other rank to show none.
const char* const kBadges[5] = {"upgrade_parameter/honor_01", "upgrade_parameter/honor_02",
                                "upgrade_parameter/honor_03", "upgrade_parameter/honor_04",
                                "upgrade_parameter/honor_05"};

// A sound manager over no device whose one-shot effects the test reads back by name.
struct SoundScope {
    // Declared before installed, so the manager already exists when its address is handed to
    // g_pSoundManager.
    SoundManager sound{new NullAudioDevice};
    ScopedGlobal<SoundManager*> installed{g_pSoundManager, &sound};
    // Keys of the one-shot effects in the manager's list, in list order. Tests take back() as the
    // most recent effect and compare sizes to see whether a pad event played anything at all.
    std::vector<NameId> Keys()
    {
        std::vector<NameId> out;
        for (IAudioSource* s : sound.GetSeList())
            out.push_back(s->GetKey());
        return out;
    }
};

// Builds one object script. For example, Proto("sel", "x") gives "sel = { object_name = 'sel',
// object_layer = 2048, object_activity = 1, x }". The panel and the dialog pass false, so they
// start inactive until opened.
std::string Proto(const std::string& name, const std::string& body, bool active = true)
{
    return name + " = { object_name = '" + name + "', object_layer = 2048, object_activity = " + (active ? "1" : "0") +
           ", " + body + " }";
}

// Hit points and attack cost 60 a level over two table entries and 75 past them; the other
// curves cost 10.
const char* const kPlayerCurves =
    "usePlayerData = true,"
    " health = { init = 100, max = 999, table = { { 110, 60 }, { 120, 60 } }, step = { 10, 75 } },"
    " healthRecharge = { init = 0.125, max = 5, table = { { 0.25, 10 } }, step = { 0.25, 10 } },"
    " attack = { init = 10, max = 999, table = { { 12, 60 }, { 14, 60 } }, step = { 2, 75 } },"
    " defense = { init = 0, max = 999, table = { { 5, 10 } }, step = { 5, 10 } },"
    " specialAtk = { init = 30, max = 999, table = { { 36, 10 } }, step = { 6, 10 } },"
    " powerRecharge = { init = 30, max = 12, table = { { 27.4, 10 } }, step = { -3, 10 } }";

// stage (QuestController) > ui_root > { up: the screen, yn: the shared dialog }, player.
// A new child goes in front of its siblings, so lists of children are written last first.
std::map<std::string, std::string> UpgradeFiles(const std::string& frameExtra = "updatable = 1,")
{
    // Keys are the script paths the world loads. The stage names player and ui_root, which in turn
    // name up and yn, and each base_script refers to another key in this map.
    std::map<std::string, std::string> files = {
        {"stage/stage_U", "stage_U = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                          "  components = { QuestController = {} },"
                          "  children = { { base_script = 'player' }, { base_script = 'ui_root' } } }"},
        {"game_objects/player",
         Proto("player", std::string("components = { StatusParameter = { ") + kPlayerCurves + " } }")},
        {"game_objects/ui_root", Proto("ui_root", "components = { UIRoot = {} }, children = {"
                                                  " { base_script = 'yn' }, { base_script = 'up' } }")},
        {"game_objects/up",
         Proto("up",
               "object_tag = 'ui_upgrade_parameter', components = { UIFrameUpgradeParameter = { " + frameExtra +
                   " select = 'ui_upgrade_hp_max', table = 'rows', accessory = 'acc',"
                   " label_experience_cost = 'cost', label_experience_total = 'total', sprite_rank_badge = 'rank',"
                   " accept_upgrade_confirm_text = 'accept?', cancel_upgrade_confirm_text = 'cancel?',"
                   " sound_effect = { open_window = 'u_open', upgrade_accept = 'u_accept',"
                   "   no_experience = 'u_noexp', open_confirm_window = 'u_confirm',"
                   "   select_confirm_window = 'u_select', close_window = 'u_close',"
                   "   force_close_window = 'u_force', cancel_close_window = 'u_cancel',"
                   "   level_up = 'u_up', level_down = 'u_down' } } },"
                   " children = { { base_script = 'rank' }, { base_script = 'total' }, { base_script = 'cost' },"
                   " { base_script = 'acc' }, { base_script = 'rows' } }",
               false)},
        {"game_objects/rows",
         Proto("rows", "object_tag = 'rows', components = { Transform = {},"
                       " UITable = { on_start = true, direction = 1, padding = { x = 0, y = 40 } },"
                       " TweenColor = { style = 2, duration = 0.5 } },"
                       " children = { { base_script = 'row5' }, { base_script = 'row4' }, { base_script = 'row3' },"
                       " { base_script = 'row2' }, { base_script = 'row1' }, { base_script = 'row0' } }")},
        {"game_objects/title", Proto("title", "object_tag = 'title', components = { FontRenderer = {} }")},
        {"game_objects/num", Proto("num", "object_tag = 'num', components = { FontRenderer = {} }")},
        {"game_objects/sel", Proto("sel", "object_tag = 'sel', components = { SpriteRenderer = {} }")},
        {"game_objects/al",
         Proto("al", "object_tag = 'al', components = { Transform = { position = { x = 30, y = 7 } }, "
                     "SpriteRenderer = {} }")},
        {"game_objects/ar", Proto("ar", "object_tag = 'ar', components = { Transform = {}, SpriteRenderer = {} }")},
        {"game_objects/piece", Proto("piece", "components = { Transform = {}, SpriteRenderer = {}, TextureAtlas = {},"
                                              " TweenColor = { style = 2, duration = 0.25, play = true } }")},
        {"game_objects/pieces",
         Proto("pieces", "object_tag = 'pieces', components = { Transform = {},"
                         " UITable = { on_start = true, direction = 1, padding = { x = 12, y = 0 } } }, children = {"
                         " { base_script = 'piece' }, { base_script = 'piece' }, { base_script = 'piece' },"
                         " { base_script = 'piece' }, { base_script = 'piece' }, { base_script = 'piece' },"
                         " { base_script = 'piece' }, { base_script = 'piece' } }")},
        {"game_objects/acc",
         Proto("acc", "object_tag = 'acc', components = { Transform = {}, UIAccessoryBar = { label_name = 'acc_name',"
                      " label_info = 'acc_info', sprite_arrow_left = 'al', sprite_arrow_right = 'ar',"
                      " sound_effect = { select_bar = 'a_select', item_next = 'a_next', item_prev = 'a_prev' } } },"
                      " children = { { base_script = 'ar' }, { base_script = 'al' }, { base_script = 'acc_info' },"
                      " { base_script = 'acc_name' } }")},
        {"game_objects/acc_name", Proto("acc_name", "object_tag = 'acc_name', components = { FontRenderer = {} }")},
        {"game_objects/acc_info", Proto("acc_info", "object_tag = 'acc_info', components = { FontRenderer = {} }")},
        {"game_objects/cost", Proto("cost", "object_tag = 'cost', components = { FontRenderer = {} }")},
        {"game_objects/total", Proto("total", "object_tag = 'total', components = { FontRenderer = {} }")},
        {"game_objects/rank",
         Proto("rank", "object_tag = 'rank', components = { SpriteRenderer = {}, TextureAtlas = {} }")},
        {"game_objects/yn", Proto("yn",
                                  "object_tag = 'ui_common_yes_no', components = { UIFrameCommonYesNo = {} },"
                                  " children = { { base_script = 'yes' } }",
                                  false)},
        {"game_objects/yes", Proto("yes", "object_tag = 'select_yes', components = { TestWidget = {} }")},
    };
    // Row scripts are generated: row k gets the tag kRowTags[k] and a select sound 'select_k'. So
    // row 0 is game_objects/row0, tagged ui_upgrade_hp_max, with sound select_0. Each row carries
    // its own eight-piece table and its own labels and arrows.
    for (int k = 0; k < kUpgradeRowCount; ++k) {
        const std::string name = "row";
        std::string row = name;
        row += std::to_string(k);
        std::string body = "object_tag = '";
        body += kRowTags[k];
        body += "', components = { Transform = {}, UIUpgradeBar = { label_title = 'title', label_num = 'num',"
                " sprite_select = 'sel', sprite_arrow_left = 'al', sprite_arrow_right = 'ar',"
                " table_piece = 'pieces', sound_effect = { select_bar = 'select_";
        body += std::to_string(k);
        body += "' } } }, children = { { base_script = 'pieces' }, { base_script = 'ar' }, { base_script = 'al' },"
                " { base_script = 'sel' }, { base_script = 'num' }, { base_script = 'title' } }";
        std::string key = "game_objects/";
        key += row;
        files[key] = Proto(row, body);
    }
    return files;
}

// Three owned accessories with records, the save data and the sprite sheet set before the
// stage loads; the player is the quest director's.
class UpgradeWorld {
public:
    // Members are built in declaration order, so w exists before the atlas and accessory globals
    // are installed. Nothing loads until the body requests the stage, by which time the sheet, the
    // records and the save data are in place. Passing player = false leaves the quest controller
    // without a player object.
    explicit UpgradeWorld(const std::map<std::string, std::string>& files = UpgradeFiles(), bool player = true)
        : w(files)
    {
        m_Accessories.Create();
        // Only acc_one and acc_two get records; acc_lost in AccessoryChoiceTakesEffectAtOnce has
        // none.
        for (const char* name : {"acc_one", "acc_two"}) {
            auto record = std::make_unique<AccessoryRecord>();
            record->m_Name = std::string(name) + "_name";
            record->m_Explanation = std::string(name) + "_info";
            m_Accessories.Insert(HashName(name), std::move(record));
        }
        // Reset first so an earlier test's levels cannot leak in; 100 experience is the budget the
        // cost tests are written against.
        g_PlayerSaveData.Reset();
        g_PlayerSaveData.m_nExperience = 100;
        LoadSheet();
        // One tick loads the stage, so its objects can be found by name below.
        w.Scene()->RequestStage("stage_U");
        w.Tick();
        // Without this link the rows have no curve to read; MissingPartsAreSurvived shows them as
        // 0 and has raises refused.
        if (player)
            w.Get<QuestController>("stage")->m_pPlayerObj = w.Find("player");
    }
    // Leaves the global save data in its reset state for whatever runs next.
    ~UpgradeWorld() { g_PlayerSaveData.Reset(); }

    void Open()
    {
        // Opens the panel by its object tag; three ticks let it activate and fill its rows before
        // the test reads them.
        ASSERT_NE(UIRoot::OpenPanel(HashName("ui_upgrade_parameter")), nullptr);
        w.Ticks(3);
    }
    UIFrameUpgradeParameter* Frame() { return w.Get<UIFrameUpgradeParameter>("up"); }
    // Row k in frame order, which follows kRowTags: 1 shows the recharge curve's 13 and 5 the
    // special charge's 30, as CostsAndDisplayValues checks.
    UIUpgradeBar* Row(int k) { return Frame()->GetRow(k); }
    GameObj* RowObject(int k) { return Row(k)->GetOwner(); }
    // A pad button that reaches the row while it is selected.
    void PadRow(int k, uint32_t mask)
    {
        // The panel object is the sender, as the frame would forward the press; two ticks let the
        // row handle it and the frame update its cost and labels.
        w.Post(w.Find("up"), RowObject(k), eUIEvent_Pad, static_cast<int32_t>(mask));
        w.Ticks(2);
    }
    void PadFrame(uint32_t mask)
    {
        // Sent from the UI root to the panel, the way a press reaches the frame itself; the
        // confirm and cancel presses (16 and 32 in the tests) go this way.
        w.Post(w.Find("ui_root"), w.Find("up"), eUIEvent_Pad, static_cast<int32_t>(mask));
        w.Ticks(2);
    }
    void PadAccessory(uint32_t mask)
    {
        // Paging presses for the accessory bar, sent from the panel.
        w.Post(w.Find("up"), w.Find("acc"), eUIEvent_Pad, static_cast<int32_t>(mask));
        w.Ticks(2);
    }
    // Yes in the open dialog; the panel goes off as its closing tween would switch it off.
    void AnswerYes()
    {
        GameObj* yn = w.Find("yn");
        ASSERT_TRUE(yn->IsActive());
        // Passes the yes object as the closing event's parameter, as a pressed answer would.
        w.Post(w.Find("yes"), yn, eUIEvent_Closing, UIObjectToParam(w.Find("yes")));
        w.Ticks(3);
        yn->Deactivate();
        w.Ticks(3);
    }
    // Which sheet entry an atlas shows, by its left edge; "" for none.
    std::string Entry(TextureAtlas* atlas)
    {
        // Compares only the left edge. LoadSheet puts every entry at its own x from 8 upward, so
        // the left edge tells them apart, and uv[0] > 0 keeps an atlas left at 0 from matching
        // anything.
        float uv[4];
        atlas->GetUVRect(uv);
        for (const std::string& name : m_Names)
            if (const AtlasEntry* e = m_Atlas.Find(HashName(name.c_str())); e && e->u0 == uv[0] && uv[0] > 0.0f)
                return name;
        return "";
    }
    // Items of the row's piece table, which the piece tests index from the lowest level up.
    std::vector<GameObj*> Pieces(int k) { return Row(k)->GetPieceTable()->GetItems(); }

    // Declared before w, so the sound manager outlives the world that plays into it.
    SoundScope sound;
    UIWorld w;

private:
    void LoadSheet()
    {
        // Six piece entries, then five badges: eleven names in all.
        for (const char* p : kPieces)
            m_Names.emplace_back(p);
        for (const char* b : kBadges)
            m_Names.emplace_back(b);
        std::string sprites;
        // Starts at 1, so the first entry sits at x = 8 and the eleventh at x = 88, ending at 96
        // inside the 128-wide texture. No entry has a left edge of 0, which Entry treats as none.
        int x = 1;
        for (const std::string& name : m_Names)
            sprites += "{ name = '" + name + ".png', uvRect = { x = " + std::to_string(x++ * 8) +
                       ", y = 0, width = 8, height = 8 }, sourceRect = { x = 0, y = 0, width = 8, height = 8 },"
                       " originalSize = { width = 8, height = 8 } },";
        const std::string text =
            "return { texture = 'up.png', textureSize = { width = 128, height = 8 }, sprites = { " + sprites + " } }";
        // The sheet text is a Lua chunk returning a table; running it leaves that table on the
        // stack for ReadSpriteSheet, and the state is closed once it has been read.
        lua_State* L = luaL_newstate();
        ASSERT_EQ(luaL_dostring(L, text.c_str()), 0);
        m_Atlas.ReadSpriteSheet(L, "up");
        lua_close(L);
    }

    AtlasTable m_Atlas;
    AccessoryTable m_Accessories;
    std::vector<std::string> m_Names;
    // Installed after m_Atlas is built. The world was constructed before this point, which is why
    // the stage is only requested in the constructor body.
    ScopedGlobal<AtlasTable*> m_AtlasScope{g_pAtlasTable, &m_Atlas};
    ScopedGlobal<AccessoryTable*> m_AccessoryScope{g_pAccessoryTable, &m_Accessories};
};

// A missing label reads as "(none)", which no expected text uses, so the check fails instead of
// crashing.
std::string Text(FontRenderer* label) { return label ? label->GetText() : "(none)"; }

} // namespace

// Raising a row saved at 3 to 5: saved pieces stand still, pending ones run with the table's
// blink, the rest are hidden; every piece shows the row's sprite.
TEST(UpgradeParameterTest, PiecesFollowSavedAndPendingLevels)
{
    UpgradeWorld s;
    g_PlayerSaveData.m_aLevels[0] = 3;
    // Enough experience that both raises below are accepted.
    g_PlayerSaveData.m_nExperience = 1000;
    s.Open();
    s.w.Ticks(7);
    // Mask 8 raises the selected row, as the u_up sound in the other tests shows; two presses take
    // row 0 from saved 3 to 5.
    s.PadRow(0, 8);
    s.PadRow(0, 8);
    ASSERT_EQ(s.Row(0)->m_nCurrentLevel, 5);
    auto* reference = s.w.Get<TweenColor>("rows");
    const std::vector<GameObj*> pieces = s.Pieces(0);
    ASSERT_EQ(pieces.size(), 8u);
    // Piece i stands for level i + 1: indexes 0 to 2 are saved, 3 and 4 pending, and 5 to 7
    // hidden.
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        auto* tween = pieces[i]->GetComponent<TweenColor>();
        EXPECT_EQ(pieces[i]->IsActive(), i < 5);
        if (i < 3) {
            EXPECT_TRUE(tween->IsFinished());
            EXPECT_EQ(tween->GetFactor(), 0.0f);
        } else if (i < 5) {
            EXPECT_FALSE(tween->IsFinished());
            EXPECT_EQ(tween->GetDuration(), reference->GetDuration());
            EXPECT_EQ(tween->GetAmountPerDelta(), reference->GetAmountPerDelta());
            // A piece switched on by this raise misses this frame's step.
            EXPECT_NEAR(tween->GetFactor(), reference->GetFactor(), i == 3 ? 1e-5 : 1.01 / 30.0);
        }
        EXPECT_EQ(s.Entry(pieces[i]->GetComponent<TextureAtlas>()), kPieces[0]);
    }
    // Row 4 shows its own kPieces[4], so the sprite follows the row and is not copied from row 0.
    EXPECT_EQ(s.Entry(s.Pieces(4)[0]->GetComponent<TextureAtlas>()), kPieces[4]);
}

// Without a colour tween on the row's parent, the first pending piece plays and leads the others.
TEST(UpgradeParameterTest, FirstPendingPieceLeadsWithoutAParentBlink)
{
    auto files = UpgradeFiles();
    files["game_objects/rows"] =
        Proto("rows", "object_tag = 'rows', components = { Transform = {},"
                      " UITable = { on_start = true, direction = 1, padding = { x = 0, y = 40 } } },"
                      " children = { { base_script = 'row5' }, { base_script = 'row4' },"
                      " { base_script = 'row3' }, { base_script = 'row2' },"
                      " { base_script = 'row1' }, { base_script = 'row0' } }");
    UpgradeWorld s(files);
    // Saved level 1 on row 2 and two raises: piece 0 is saved, pieces 1 and 2 are pending, and
    // piece 3 is hidden.
    g_PlayerSaveData.m_aLevels[2] = 1;
    g_PlayerSaveData.m_nExperience = 1000;
    s.Open();
    s.w.Ticks(5);
    s.PadRow(2, 8);
    s.PadRow(2, 8);
    const std::vector<GameObj*> pieces = s.Pieces(2);
    auto tween = [&](size_t i) { return pieces[i]->GetComponent<TweenColor>(); };
    EXPECT_TRUE(tween(0)->IsFinished());
    EXPECT_FALSE(tween(1)->IsFinished());
    EXPECT_FALSE(tween(2)->IsFinished());
    // Piece 2 copies piece 1's rate from the piece script's 0.25 duration. Half the rows' 0.5
    // means a frame's step is twice as large, hence the 1.01/15 tolerance against 1.01/30 in the
    // previous test.
    EXPECT_EQ(tween(2)->GetAmountPerDelta(), tween(1)->GetAmountPerDelta());
    // Switched on by the second raise, it misses that frame's step.
    EXPECT_NEAR(tween(2)->GetFactor(), tween(1)->GetFactor(), 1.01 / 15.0);
    EXPECT_FALSE(pieces[3]->IsActive());
}

// The number's colour tells saved, pending and short; Left asks only above the saved level.
TEST(UpgradeParameterTest, NumberColourAndLeftByState)
{
    UpgradeWorld s;
    g_PlayerSaveData.m_aLevels[0] = 1;
    s.Open();
    UIUpgradeBar* bar = s.Row(0);
    // One case per combination of level state and shortage, with the colour and Left behaviour
    // each should give.
    struct Case {
        const char* name;
        int current;
        bool shortage;
        Color colour;
        bool asksLower;
    };
    const Case cases[] = {
        {"saved", 1, false, g_upgradeColorSaved, false},
        {"saved with shortage", 1, true, g_upgradeColorSaved, false},
        {"pending", 2, false, g_upgradeColorPending, true},
        {"pending and short", 2, true, g_upgradeColorShort, true},
    };
    // The short colour is pinned to its exact units, so any change to it shows up here.
    EXPECT_EQ(g_upgradeColorShort, ColorFromUnits(1.0f, 0.2f, 0.2f, 1.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the row's state directly and calls Refresh, bypassing the pad, so each case starts
        // from a known level and shown value.
        bar->m_nCurrentLevel = c.current;
        // 1234 is a value no curve gives, so matching it shows the label prints m_nShownValue as
        // it stands.
        bar->m_nShownValue = 1234;
        bar->Refresh(c.shortage);
        EXPECT_EQ(bar->GetNumberLabel()->GetColor(), c.colour);
        EXPECT_EQ(Text(bar->GetNumberLabel()), "1234");
        // Mask 4 lowers. A lower counts only if a new effect was played and it is u_down, since
        // with nothing to lower the list may stay as it was.
        const size_t before = s.sound.Keys().size();
        s.PadRow(0, 4);
        const std::vector<NameId> keys = s.sound.Keys();
        const bool lowered = keys.size() > before && keys.back() == HashName("u_down");
        EXPECT_EQ(lowered, c.asksLower);
    }
}

// Opening shows the title, saved values and no arrows; selection shows the arrows of the
// selected row, and the row that loses it plays its own select sound.
TEST(UpgradeParameterTest, SelectionShowsArrowsAndTheLoserSounds)
{
    UpgradeWorld s;
    s.Open();
    EXPECT_EQ(s.Frame()->GetSelected(), s.RowObject(0));
    // Looks up the title under row 3 by tag; its text is expected to be the row's script name.
    GameObj* title = s.RowObject(3)->FindActiveByTag(HashName("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Text(title->GetComponent<FontRenderer>()), "row3");
    EXPECT_TRUE(s.Row(0)->GetSelectSprite()->IsEnabled());
    EXPECT_FALSE(s.Row(1)->GetSelectSprite()->IsEnabled());
    s.PadRow(0, 2); // down
    // Extra ticks after the move, so the select sprites have switched before they are read.
    s.w.Ticks(2);
    EXPECT_EQ(s.Frame()->GetSelected(), s.RowObject(1));
    EXPECT_FALSE(s.Row(0)->GetSelectSprite()->IsEnabled());
    EXPECT_TRUE(s.Row(1)->GetSelectSprite()->IsEnabled());
    EXPECT_EQ(s.sound.Keys().back(), HashName("select_0"));
    // The rows chain down to the accessory bar and back up.
    for (int k = 1; k < kUpgradeRowCount; ++k) {
        // Mask 2 from each row moves one down; from row 5 it reaches the accessory bar.
        s.PadRow(k, 2);
        s.w.Ticks(1);
    }
    EXPECT_EQ(s.Frame()->GetSelected(), s.w.Find("acc"));
    // Mask 1 sent to the accessory bar moves back up to row 5, and the bar plays its a_select
    // sound.
    s.w.Post(s.w.Find("up"), s.w.Find("acc"), eUIEvent_Pad, 1);
    s.w.Ticks(3);
    EXPECT_EQ(s.Frame()->GetSelected(), s.RowObject(5));
    EXPECT_EQ(s.sound.Keys().back(), HashName("a_select"));
}

// Experience 100 over two rows whose next levels cost 60, step by step.
TEST(UpgradeParameterTest, ExperienceCoversRaisesStepByStep)
{
    UpgradeWorld s;
    s.Open();
    UIFrameUpgradeParameter* f = s.Frame();
    // Saved numbers are white, pending ones green, and any row or cost past the experience red, as
    // the step table expects.
    const Color white = g_upgradeColorSaved, red = g_upgradeColorShort, green = g_upgradeColorPending;
    struct Step {
        const char* name;
        int row; // -1: the frame
        uint32_t mask;
        int pending;
        Color costColour;
        Color hpColour, attackColour;
        const char* sound;
        bool dialog;
    };
    // Trace with 100 experience. Hp 0→1 costs 60 and is covered. Attack 0→1 brings the total to
    // 120; it is accepted but short, so everything turns red. Further raises play u_noexp and
    // leave 120, and A while short is refused. Lowering attack refunds 60 and clears the shortage,
    // and A then opens the confirm dialog.
    const Step steps[] = {
        {"raise hp", 0, 8, 60, white, green, white, "u_up", false},
        {"raise unchanged attack past the experience", 2, 8, 120, red, red, red, "u_up", false},
        {"second hp raise refused", 0, 8, 120, red, red, red, "u_noexp", false},
        {"second attack raise refused", 2, 8, 120, red, red, red, "u_noexp", false},
        {"A when short", -1, 16, 120, red, red, red, "u_noexp", false},
        {"lower attack", 2, 4, 60, white, green, white, "u_down", false},
        {"A when covered", -1, 16, 60, white, green, white, "u_confirm", true},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        if (st.row < 0)
            s.PadFrame(st.mask);
        else
            s.PadRow(st.row, st.mask);
        EXPECT_EQ(f->GetPendingCost(), st.pending);
        EXPECT_EQ(Text(f->GetCostLabel()), std::to_string(st.pending));
        EXPECT_EQ(f->GetCostLabel()->GetColor(), st.costColour);
        EXPECT_EQ(s.Row(0)->GetNumberLabel()->GetColor(), st.hpColour);
        EXPECT_EQ(s.Row(2)->GetNumberLabel()->GetColor(), st.attackColour);
        ASSERT_FALSE(s.sound.Keys().empty());
        // The confirm step's sound is checked through the dialog below instead of the last effect.
        if (!st.dialog) {
            EXPECT_EQ(s.sound.Keys().back(), HashName(st.sound));
        }
        EXPECT_EQ(s.w.Find("yn")->IsActive(), st.dialog);
    }
    EXPECT_TRUE(f->IsConfirming());
    EXPECT_EQ(s.w.Get<UIFrameCommonYesNo>("yn")->m_InfoText, "accept?");
    // The dialog carries the frame's upgrade_accept sound, read back at slot 2.
    EXPECT_EQ(s.w.Get<UIFrameCommonYesNo>("yn")->GetCurrentSound(2), HashName("u_accept"));
    // The total shows the unchanged experience after a slash; nothing is spent until the dialog is
    // answered.
    EXPECT_EQ(Text(s.w.Get<FontRenderer>("total")), "/100");
    // Row 0 shows its pending level's value, 110 from the first table entry.
    EXPECT_EQ(Text(s.Row(0)->GetNumberLabel()), "110");
}

// The price of the next level, and the values shown.
TEST(UpgradeParameterTest, CostsAndDisplayValues)
{
    UpgradeWorld s;
    s.Open();
    UIFrameUpgradeParameter* f = s.Frame();
    struct Cost {
        int level, kind, cost;
    };
    // LevelCost(level, kind) is the price of going from level to level + 1. Hit-point table
    // entries cost 60 for levels 0 and 1, then the step's 75 for any level past the table, and
    // defense costs 10. Kind 6, kind -1 or level -1 costs 0.
    const Cost costs[] = {{0, 0, 60}, {1, 0, 60}, {2, 0, 75}, {9, 0, 75}, {0, 3, 10},
                          {1, 3, 10}, {0, 6, 0},  {0, -1, 0}, {-1, 0, 0}};
    for (const Cost& c : costs)
        EXPECT_EQ(f->LevelCost(c.level, c.kind), c.cost) << c.level << " " << c.kind;
    struct Value {
        int level, kind, value;
    };
    // Hit points are 100 at level 0, 120 at level 2 from the table, and 140 at level 4 by two 10
    // steps past it. Recharge 0.125 and 0.25 show as 13 and 25. Special charge shows 30, then 27.4
    // as 27, and 27.4 − 3 − 3 = 21.4 as 21.
    const Value values[] = {{0, 0, 100}, {2, 0, 120}, {4, 0, 140}, {0, 1, 13}, {1, 1, 25},
                            {0, 5, 30},  {1, 5, 27},  {3, 5, 21},  {0, 2, 10}, {0, 6, 0}};
    for (const Value& v : values)
        EXPECT_EQ(f->DisplayValue(v.level, v.kind), v.value) << v.level << " " << v.kind;
    EXPECT_EQ(Text(s.Row(1)->GetNumberLabel()), "13");
    // The special charge shows the seconds to fill, as the curve holds them, not a percent.
    EXPECT_EQ(Text(s.Row(5)->GetNumberLabel()), "30");
}

// Lowering gives back the price of the level returned to; past the table the step is paid.
TEST(UpgradeParameterTest, LoweringRefundsTheLevelReturnedTo)
{
    UpgradeWorld s;
    g_PlayerSaveData.m_aLevels[0] = 1;
    g_PlayerSaveData.m_nExperience = 1000;
    s.Open();
    s.PadRow(0, 8); // 1 -> 2 costs 60
    s.PadRow(0, 8); // 2 -> 3 costs the step, 75
    EXPECT_EQ(s.Frame()->GetPendingCost(), 135);
    // Lowering from 3 refunds LevelCost(2), the 75 step, leaving 60.
    s.PadRow(0, 4);
    EXPECT_EQ(s.Frame()->GetPendingCost(), 60);
    // Returning to level 1 refunds LevelCost(1), 60, leaving 0.
    s.PadRow(0, 4);
    EXPECT_EQ(s.Frame()->GetPendingCost(), 0);
    s.PadRow(0, 4); // at the saved level: nothing asked
    EXPECT_EQ(s.Frame()->GetPendingCost(), 0);
    EXPECT_EQ(s.Row(0)->m_nCurrentLevel, 1);
}

TEST(UpgradeParameterTest, AccessoryPaging)
{
    struct Case {
        int op, index, count, expected;
    };
    // Each case is { op, index, count, expected }. Ops 2 and 3 step one forward and back with
    // wrap: 3 of 4 goes to 0, and 0 goes to 3. Op 4 moves back and op 5 forward, by one on four
    // items but by ten on twenty: 0 goes to 10, and 15 goes to 25, wrapped to 5. Any op on one or
    // zero items gives 0.
    const Case cases[] = {
        {4, 0, 4, 3},   {4, 3, 4, 2},   {5, 3, 4, 0}, {5, 0, 4, 1}, {2, 3, 4, 0}, {3, 0, 4, 3},
        {2, 1, 4, 2},   {3, 2, 4, 1},   {4, 0, 1, 0}, {5, 0, 1, 0}, {2, 0, 1, 0}, {3, 0, 1, 0},
        {4, 0, 20, 10}, {5, 15, 20, 5}, {2, 0, 0, 0}, {5, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIFrameUpgradeParameter::PageAccessory(c.op, c.index, c.count), c.expected)
            << c.op << " from " << c.index << " of " << c.count;
    // Result names map to the ops above, with 6 for AccessorySpecified; a name outside the set,
    // such as LevelUp, gives -1.
    const std::pair<const char*, int> ops[] = {{"AccessoryNext", 2},      {"AccessoryPrev", 3},
                                               {"AccessorySkipNext", 4},  {"AccessorySkipPrev", 5},
                                               {"AccessorySpecified", 6}, {"LevelUp", -1}};
    for (const auto& [name, op] : ops)
        EXPECT_EQ(UIFrameUpgradeParameter::AccessoryOpFromResult(HashName(name)), op) << name;
}

// Paging equips at once and shows the record; an equipped key that is not owned shows nothing
// and writes nothing until the player pages.
TEST(UpgradeParameterTest, AccessoryChoiceTakesEffectAtOnce)
{
    for (bool owned : {true, false}) {
        SCOPED_TRACE(owned ? "equipped owned" : "equipped not owned");
        UpgradeWorld s;
        // Two owned accessories; the count of 3 below means the list holds one entry more than
        // those owned.
        g_PlayerSaveData.AddAccessory(HashName("acc_one"));
        g_PlayerSaveData.AddAccessory(HashName("acc_two"));
        g_PlayerSaveData.m_nEquippedAccessory = owned ? HashName("acc_one") : HashName("acc_lost");
        s.Open();
        auto* name = s.w.Get<FontRenderer>("acc_name");
        EXPECT_EQ(s.Frame()->GetAccessoryCount(), 3);
        // acc_one at index 1 means index 0 is the extra entry; a key not in the list gives -1.
        EXPECT_EQ(s.Frame()->GetAccessoryIndex(), owned ? 1 : -1);
        EXPECT_EQ(Text(name), owned ? "acc_one_name" : "");
        EXPECT_EQ(g_PlayerSaveData.m_nEquippedAccessory, owned ? HashName("acc_one") : HashName("acc_lost"));
        // Mask 8 pages forward: from acc_one to acc_two, or from -1 to index 0, which equips
        // g_nDefaultAccessoryKey, so index 0 holds the default key.
        s.PadAccessory(8);
        EXPECT_EQ(s.sound.Keys().back(), HashName("a_next"));
        EXPECT_EQ(g_PlayerSaveData.m_nEquippedAccessory, owned ? HashName("acc_two") : g_nDefaultAccessoryKey);
        if (owned) {
            EXPECT_EQ(Text(s.w.Get<FontRenderer>("acc_info")), "acc_two_info");
        }
        // Mask 256 pages back and plays a_prev.
        s.PadAccessory(256);
        EXPECT_EQ(s.sound.Keys().back(), HashName("a_prev"));
        // The right arrow follows the name's width.
        float width = 0.0f, height = 0.0f;
        // Measures the name as drawn; SetText hands its width and height back through the two
        // references.
        name->SetText(name->GetText(), width, height);
        Transform* left = s.w.Find("acc")->FindActiveByTag(HashName("al"))->GetTransform();
        Transform* right = s.w.Find("acc")->FindActiveByTag(HashName("ar"))->GetTransform();
        // The right arrow's x is the left arrow's x plus the name width plus 25, and its y matches
        // the 7 that the al script gives the left arrow.
        EXPECT_FLOAT_EQ(right->LocalMatrix().m[3][0], left->LocalMatrix().m[3][0] + width + 25.0f);
        EXPECT_FLOAT_EQ(right->LocalMatrix().m[3][1], 7.0f);
    }
}

// A confirmed raise is written into the save data; B closes at once with nothing changed, asks
// with a change, and a yes there closes without applying; reopening forgets pending raises.
TEST(UpgradeParameterTest, ConfirmCancelAndReopen)
{
    UpgradeWorld s;
    s.Open();
    // Raises hp 0→1 for 60, then confirms with 16, and AnswerYes accepts.
    s.PadRow(0, 8);
    s.PadFrame(16);
    s.AnswerYes();
    // 100 − 60 = 40 experience left after the write.
    EXPECT_EQ(g_PlayerSaveData.m_aLevels[0], 1u);
    EXPECT_EQ(g_PlayerSaveData.m_nExperience, 40u);
    EXPECT_EQ(s.Row(0)->m_nSavedLevel, 1);
    EXPECT_EQ(s.Frame()->GetPendingCost(), 0);
    EXPECT_FALSE(s.Frame()->IsConfirming());
    EXPECT_TRUE(s.w.Find("up")->IsActive()) << "an accepted upgrade leaves the screen open";
    EXPECT_EQ(s.Row(0)->GetNumberLabel()->GetColor(), g_upgradeColorSaved);
    EXPECT_EQ(Text(s.w.Get<FontRenderer>("total")), "/40");

    // A raise, then B: the dialog asks; yes closes without applying.
    s.PadRow(2, 8);
    // Mask 32 with a pending raise asks the cancel question instead of closing.
    s.PadFrame(32);
    auto* dialog = s.w.Get<UIFrameCommonYesNo>("yn");
    EXPECT_EQ(dialog->m_InfoText, "cancel?");
    EXPECT_EQ(dialog->m_nCallerValue, 1);
    s.AnswerYes();
    // Yes to cancel starts closing the panel without writing attack's level or spending
    // experience.
    EXPECT_TRUE(s.Frame()->IsClosing());
    EXPECT_EQ(g_PlayerSaveData.m_aLevels[2], 0u);
    EXPECT_EQ(g_PlayerSaveData.m_nExperience, 40u);
    // Switched off by hand, as the closing tween would, so the next Open starts from an inactive
    // panel.
    s.w.Find("up")->Deactivate();
    s.w.Ticks(2);

    // Reopening drops the unconfirmed raise; B with nothing changed closes at once.
    s.Open();
    EXPECT_EQ(s.Row(2)->m_nCurrentLevel, 0);
    EXPECT_EQ(s.Frame()->GetPendingCost(), 0);
    // Attack at level 0 shows its init value, 10, again.
    EXPECT_EQ(Text(s.Row(2)->GetNumberLabel()), "10");
    s.PadFrame(32);
    EXPECT_TRUE(s.Frame()->IsClosing());
    EXPECT_FALSE(s.w.Find("yn")->IsActive());
    EXPECT_EQ(s.sound.Keys().back(), HashName("u_close"));
}

// "updatable" off selects no row; the rank badge shows the saved rank, or stays for one outside
// the five.
TEST(UpgradeParameterTest, UpdatableAndRankBadge)
{
    struct Case {
        const char* name;
        const char* extra;
        int rank;
        bool selected;
        const char* badge;
    };
    // The extra text goes straight into the frame script, and only updatable = 1 turns updating
    // on; 2 or nothing leaves no row selected. Rank r in 0..4 shows kBadges[r], while 5 and -1
    // show none.
    const Case cases[] = {
        {"updatable, rank 0", "updatable = 1,", 0, true, kBadges[0]},
        {"not updatable, rank 4", "", 4, false, kBadges[4]},
        {"updatable 2 is not 1, rank 5", "updatable = 2,", 5, false, ""},
        {"negative rank", "updatable = 1,", -1, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpgradeWorld s(UpgradeFiles(c.extra));
        // Set after the world is built, because its constructor resets the save data.
        g_PlayerSaveData.m_nHonourLevel = c.rank;
        s.Open();
        EXPECT_EQ(s.Frame()->m_bUpdatable, c.selected);
        EXPECT_EQ(s.Frame()->GetSelected() == s.RowObject(0), c.selected);
        EXPECT_EQ(s.Entry(s.w.Get<TextureAtlas>("rank")), c.badge);
    }
}

// Left open by the design, each handled without a crash: no player status, no dialog panel,
// no piece in a row's table, a row kind never set.
TEST(UpgradeParameterTest, MissingPartsAreSurvived)
{
    {
        SCOPED_TRACE("no player status");
        UpgradeWorld s(UpgradeFiles(), false);
        s.Open();
        // With no player the row has no curve and shows 0; a raise then plays u_noexp and the
        // level stays at 0.
        EXPECT_EQ(Text(s.Row(0)->GetNumberLabel()), "0");
        s.PadRow(0, 8);
        EXPECT_EQ(s.Row(0)->m_nCurrentLevel, 0);
        EXPECT_EQ(s.sound.Keys().back(), HashName("u_noexp"));
    }
    {
        SCOPED_TRACE("no yes/no panel");
        auto files = UpgradeFiles();
        // The UI root holds only the panel, so there is no yes/no dialog for the confirm press to
        // open.
        files["game_objects/ui_root"] = Proto("ui_root", "components = { UIRoot = {} }, children = {"
                                                         " { base_script = 'up' } }");
        UpgradeWorld s(files);
        s.Open();
        s.PadRow(0, 8);
        // The frame reports the missing dialog on standard output, naming its tag, and stays out
        // of the confirming state.
        testing::internal::CaptureStdout();
        s.PadFrame(16);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("ui_common_yes_no"), std::string::npos) << log;
        EXPECT_FALSE(s.Frame()->IsConfirming());
    }
    {
        SCOPED_TRACE("a piece table without pieces, a bar outside the screen");
        auto files = UpgradeFiles();
        // This piece table has no children and no on_start.
        files["game_objects/pieces"] = Proto("pieces", "object_tag = 'pieces', components = { Transform = {},"
                                                       " UITable = { direction = 1 } }");
        // A UIUpgradeBar on the stage itself, outside the panel, which the frame never configures.
        files["game_objects/loose"] =
            Proto("loose", "components = { UIUpgradeBar = { table_piece = 'lp' } }, children = {"
                           " { base_script = 'lp' } }");
        files["game_objects/lp"] = Proto("lp", "object_tag = 'lp', components = { Transform = {}, UITable = {} },"
                                               " children = { { base_script = 'piece' } }");
        files["stage/stage_U"] = "stage_U = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                                 "  components = { QuestController = {} }, children = { { base_script = 'loose' },"
                                 "  { base_script = 'player' }, { base_script = 'ui_root' } } }";
        UpgradeWorld s(files);
        g_PlayerSaveData.m_nExperience = 1000;
        s.Open();
        s.PadRow(0, 8);
        // Row 0 still raises with an empty piece table.
        EXPECT_EQ(s.Row(0)->m_nCurrentLevel, 1);
        // The loose bar never had its kind set: its piece keeps what the data gave it.
        GameObj* piece = s.w.Find("lp")->GetNext();
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(s.Entry(piece->GetComponent<TextureAtlas>()), "");
        // Refresh on the unconfigured bar has to run without a crash; nothing is checked after it.
        s.w.Get<UIUpgradeBar>("loose")->Refresh(false);
    }
}

// The slide-in: each row starts 800 to the left and arrives at its place, one after another.
TEST(UpgradeParameterTest, RowsSlideInOnce)
{
    UpgradeWorld s;
    ASSERT_NE(UIRoot::OpenPanel(HashName("ui_upgrade_parameter")), nullptr);
    // Ticks until the panel has built its rows, at most five times, so positions are read before
    // the slide has moved far.
    for (int i = 0; i < 5 && !s.Row(0); ++i)
        s.w.Tick();
    for (int k = 0; k < kUpgradeRowCount; ++k) {
        ASSERT_NE(s.Row(k), nullptr);
        auto* slide = s.RowObject(k)->GetComponent<TweenPosition>();
        ASSERT_NE(slide, nullptr);
        EXPECT_EQ(slide->GetMethod(), eTweenMethod_EaseOut);
        // Row k waits 0.03·k seconds, so row 5 starts 0.15 after row 0.
        EXPECT_FLOAT_EQ(slide->GetDelay(), 0.03f * static_cast<float>(k));
        // 800 to the left, at most one frame into the slide.
        EXPECT_LT(s.RowObject(k)->GetTransform()->WorldPosition().x, -650.0f);
    }
    // After 30 ticks every row is expected at x 0 and y 40·k, the rows table's padding of 40.
    s.w.Ticks(30);
    for (int k = 0; k < kUpgradeRowCount; ++k) {
        EXPECT_FLOAT_EQ(s.RowObject(k)->GetTransform()->WorldPosition().x, 0.0f);
        EXPECT_FLOAT_EQ(s.RowObject(k)->GetTransform()->WorldPosition().y, 40.0f * static_cast<float>(k));
    }
    // A second opening adds nothing.
    s.w.Find("up")->Deactivate();
    s.w.Ticks(2);
    s.Open();
    int slides = 0;
    // IsKindOf's result adds 0 or 1 per component, so slides counts the TweenPosition components
    // on row 0.
    for (Component* c : s.RowObject(0)->GetComponents())
        slides += c->IsKindOf(TweenPosition::s_Class.Key);
    EXPECT_EQ(slides, 1);
}

// A curve whose cost is negative or zero sells nothing, and a raise that the curve's "max" makes
// worthless is refused: no purchase ever adds experience or gives a level for free.
// Costs past 32 bits add up as they are: two rows of 1.2e9 a level are 2.4e9 pending, which
// the experience cannot pay, so the purchase is refused and nothing is given away.
TEST(UpgradeParameterTest, LargeCostsAddUpAndAreNotGivenAway)
{
    auto files = UpgradeFiles();
    files["game_objects/player"] =
        Proto("player", "components = { StatusParameter = { usePlayerData = true,"
                        " health = { init = 100, max = 999, table = { { 110, 1.2e9 } }, step = { 10, 1.2e9 } },"
                        " attack = { init = 10, max = 999, table = { { 12, 1.2e9 } }, step = { 2, 1.2e9 } } } }");
    UpgradeWorld s(files);
    g_PlayerSaveData.m_nExperience = 99999999;
    s.Open();
    s.PadRow(0, 8);
    s.PadRow(2, 8);
    // 1.2e9 + 1.2e9 = 2 400 000 000, above the 2 147 483 647 a signed 32-bit int holds, so the
    // total is compared as a 64-bit value.
    EXPECT_EQ(s.Frame()->GetPendingCost(), 2400000000LL);
    EXPECT_EQ(Text(s.Frame()->GetCostLabel()), "2400000000");
    // Far above the 99 999 999 experience, so the cost is red.
    EXPECT_EQ(s.Frame()->GetCostLabel()->GetColor(), g_upgradeColorShort);
    s.PadFrame(16);
    EXPECT_EQ(s.sound.Keys().back(), HashName("u_noexp"));
    EXPECT_FALSE(s.w.Find("yn")->IsActive());
    // Applied by force all the same, the purchase is refused.
    s.Frame()->Apply();
    // Neither the experience nor either level changes.
    EXPECT_EQ(g_PlayerSaveData.m_nExperience, 99999999u);
    EXPECT_EQ(g_PlayerSaveData.m_aLevels[0], 0u);
    EXPECT_EQ(g_PlayerSaveData.m_aLevels[2], 0u);
}

TEST(UpgradeParameterTest, WorthlessOrFreeRaisesAreRefused)
{
    struct Case {
        const char* name;
        const char* health; // the hit-point curve
        int savedLevel;
        int experience; // after the raise and the confirmation
        int level;      // saved level after the confirmation
    };
    // A negative table price at level 0 is refused, as are a zero or negative step price past the
    // one-entry table at level 1. Level 2 is also refused when max 110 already equals level 1's
    // 110. With max 120, level 1→2 costs the step's 75, leaving 100 − 75 = 25 and saving level 2.
    const Case cases[] = {
        {"negative table cost", "init = 100, max = 999, table = { { 110, -100 } }, step = { 10, 75 }", 0, 100, 0},
        {"zero step cost", "init = 100, max = 999, table = { { 110, 60 } }, step = { 10, 0 }", 1, 100, 1},
        {"negative step cost", "init = 100, max = 999, table = { { 110, 60 } }, step = { 10, -5 }", 1, 100, 1},
        {"past the max", "init = 100, max = 110, table = { { 110, 60 } }, step = { 10, 75 }", 1, 100, 1},
        {"below the max", "init = 100, max = 120, table = { { 110, 60 } }, step = { 10, 75 }", 1, 25, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto files = UpgradeFiles();
        files["game_objects/player"] =
            Proto("player", std::string("components = { StatusParameter = { usePlayerData = true, health = { ") +
                                c.health + " } } }");
        UpgradeWorld s(files);
        g_PlayerSaveData.m_aLevels[0] = static_cast<uint32_t>(c.savedLevel);
        s.Open();
        s.PadRow(0, 8);
        // Whether a raise happened is judged by the level change, and the sound played has to
        // agree with it.
        const bool raised = s.Row(0)->m_nCurrentLevel != c.savedLevel;
        EXPECT_EQ(s.sound.Keys().back(), HashName(raised ? "u_up" : "u_noexp"));
        // The pending cost stays at zero or above, whatever the curve's price.
        EXPECT_GE(s.Frame()->GetPendingCost(), 0);
        // Only an accepted raise is confirmed; a refused one leaves the save data as it was.
        if (raised) {
            s.PadFrame(16);
            s.AnswerYes();
        }
        EXPECT_EQ(g_PlayerSaveData.m_nExperience, static_cast<uint32_t>(c.experience));
        EXPECT_EQ(g_PlayerSaveData.m_aLevels[0], static_cast<uint32_t>(c.level));
    }
}

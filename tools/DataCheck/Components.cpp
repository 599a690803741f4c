// One component's table: its declared keys and the references they name, and the rules of
// single components that look past one key.
#include "Checker.h"

#include "System/Archive/ArchiveSystem.h"
#include "System/Common/NameHash.h"
#include "System/Common/StreamIO.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/LuaTableReader.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <utility>

namespace datacheck {

void Checker::CheckDeclaredKeys(const std::string& file, const std::string& where, TypeKey component)
{
    std::vector<LuaKeyFinding> findings;
    std::vector<LuaKeyReference> references;
    // The component's own reader, run with its findings collected: what it reports is what the game reads.
    m_Factory.CheckKeys(component, L, findings, references);
    for (const LuaKeyFinding& finding : findings)
        Add(file, where + " \"" + finding.path + "\" " + finding.reason);
    // Tags are looked for among the objects once every prototype is known.
    TaggedChildren parts{file, where, m_CurrentPrototype, {}};
    for (const LuaKeyReference& reference : references) {
        bool found = true;
        switch (reference.ref) {
        case LuaRef::OpeningTable:
            if (!reference.name.empty())
                m_TableReads.push_back({file, where, m_CurrentPrototype, reference.path, reference.name});
            // The upgrade rows' level pieces are built from the table's cells.
            if (component == UIUpgradeBar::s_Class.Key && !reference.name.empty())
                m_PieceTables.push_back({file, where, m_CurrentPrototype, reference.name});
            [[fallthrough]];
        case LuaRef::ObjectTag: parts.tags.emplace_back(reference.path, reference.name); break;
        case LuaRef::OptionalTag:
            // Left out, that part is simply not there.
            if (!reference.name.empty())
                parts.tags.emplace_back(reference.path, reference.name);
            break;
        case LuaRef::Camera:
            // No camera named: the tree takes the game camera, on purpose.
            if (!reference.name.empty())
                m_UIRootCameras.push_back({file, where, reference.path, reference.name});
            break;
        case LuaRef::QuestStage: m_StageTabStages.push_back({file, where, reference.path, reference.name}); break;
        case LuaRef::PanelTag:
            // "PresetTarget_" names are the widget's own stand-ins, not tags.
            if (!reference.name.empty() && reference.name.rfind("PresetTarget_", 0) != 0)
                m_WidgetTags.push_back({file, where, m_CurrentPrototype, reference.path, reference.name});
            break;
        case LuaRef::Prototype:
            m_Facts[m_CurrentPrototype].reaches.insert(reference.name);
            found = IsPrototype(reference.name);
            break;
        case LuaRef::Clip: found = m_Clips.count(reference.name) != 0; break;
        case LuaRef::AtlasEntry: found = !m_pAtlas || m_pAtlas->Find(HashName(reference.name)); break;
        case LuaRef::Texture: found = !m_pTextures || m_pTextures->Find(HashName(reference.name)); break;
        case LuaRef::Sound:
        case LuaRef::Movie:
            // An empty name plays nothing, on purpose.
            if (!reference.name.empty()) {
                StreamIO* stream = g_pArchiveSystem->Open(HashName(reference.name));
                found = stream != nullptr;
                delete stream;
            }
            break;
        default: break;
        }
        if (!found)
            Add(file, where + " \"" + reference.path + "\" names the " + LuaRefName(reference.ref) + " \"" +
                          reference.name + "\", which the data lacks");
    }
    // The upgrade screen finds its six rows by fixed tags.
    if (component == UIFrameUpgradeParameter::s_Class.Key)
        for (const char* row : UIFrameUpgradeParameter::s_RowTags)
            parts.tags.emplace_back("row", row);
    if (!parts.tags.empty())
        m_TaggedChildren.push_back(std::move(parts));
}

void Checker::CheckComponent(const std::string& file, const std::string& where, TypeKey component)
{
    // A component that states its keys is checked against them; what stays below are the rules
    // that look past one key, and the components not yet stating theirs.
    if (m_Factory.GetKeys(component))
        CheckDeclaredKeys(file, where, component);
    if (component == TextureAtlas::s_Class.Key) {
        if (!HasTableField("atlasInfo")) {
            lua_getfield(L, -1, "atlasName");
            const bool named = lua_isstring(L, -1) && lua_rawlen(L, -1) > 0;
            lua_pop(L, 1);
            if (!named)
                Add(file, where + " has neither \"atlasName\" nor an \"atlasInfo\" table: no image");
        }
    } else if (component == TerrainFactory::s_Class.Key) {
        m_bBuildsTerrain = true;
    } else if (component == MovieRenderer::s_Class.Key) {
        // The movie is drawn with a projection that keeps depths from 0.1 to 100: a position's
        // z outside (z left out counts as 0) puts the whole picture out of sight.
        lua_getfield(L, -1, "position");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "z");
            const double z = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
            lua_pop(L, 1);
            std::ostringstream zText;
            zText << z;
            if (!(z >= 0.1 && z <= 100.0))
                Add(file, where + ": \"position\" z " + zText.str() +
                              " lies outside the movie's depth range 0.1 to 100, so the movie is never seen");
        }
        lua_pop(L, 1);
    } else if (component == GimmickOpenMenu::s_Class.Key) {
        // A mask of 0 is never pressed, and an empty name opens nothing.
        lua_getfield(L, -1, "open_pad");
        const bool noPad = lua_isnumber(L, -1) && static_cast<int64_t>(lua_tonumber(L, -1)) == 0;
        lua_pop(L, 1);
        if (noPad)
            Add(file, where + " " + GimmickOpenMenu::s_Class.Text + " has no \"open_pad\": no press opens its menu");
        lua_getfield(L, -1, "open_menu_name");
        const bool noMenu = lua_type(L, -1) == LUA_TSTRING && lua_rawlen(L, -1) == 0;
        lua_pop(L, 1);
        if (noMenu)
            Add(file, where + " " + GimmickOpenMenu::s_Class.Text + " has no \"open_menu_name\" to open");
    } else if (component == StageGenerator::s_Class.Key) {
        lua_getfield(L, -1, "generateType");
        const bool ruleDriven = lua_tonumber(L, -1) == 0;
        lua_pop(L, 1);
        lua_getfield(L, -1, "rules");
        const size_t rules = lua_istable(L, -1) ? LuaGetItemCount(L) : 0;
        lua_pop(L, 1);
        lua_getfield(L, -1, "areas");
        const size_t areas = lua_istable(L, -1) ? LuaGetItemCount(L) : 0;
        lua_pop(L, 1);
        if (ruleDriven && (rules == 0 || areas == 0))
            Add(file, where + " draws its areas by rules but has " + std::to_string(rules) + " rules and " +
                          std::to_string(areas) + " areas: it places nothing");
    } else if (component == InvincibleController::s_Class.Key) {
        lua_getfield(L, -1, "blinkInterval");
        // Left out it is 0; a value of another kind is the keys' to judge.
        if (lua_isnil(L, -1) || (lua_type(L, -1) == LUA_TNUMBER && !(lua_tonumber(L, -1) > 0)))
            Add(file, where + ": \"blinkInterval\" is not a positive number: the object never blinks");
        lua_pop(L, 1);
    } else if (component == HealthController::s_Class.Key) {
        lua_getfield(L, -1, "regen");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "interval");
            // 0, below 0 or left out, it is valid to read but never ticks.
            if (lua_isnil(L, -1) || (lua_type(L, -1) == LUA_TNUMBER && !(lua_tonumber(L, -1) > 0)))
                Add(file, where + ": \"regen\" \"interval\" is not a positive number: it never ticks");
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    } else if (component == StatusParameter::s_Class.Key) {
        // Where the player buys levels, a price of 0 or below is one the screen never takes: the
        // level cannot be bought.
        lua_getfield(L, -1, "usePlayerData");
        const bool bought = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        const auto checkCost = [&](const std::string& what) {
            lua_rawgeti(L, -1, 2);
            if (lua_isnumber(L, -1) && lua_tonumber(L, -1) <= 0) {
                std::ostringstream cost;
                cost << lua_tonumber(L, -1);
                Add(file, what + " costs " + cost.str() +
                              ": a level bought there must cost a positive amount of experience, it is never sold");
            }
            lua_pop(L, 1);
        };
        for (const char* stat : {"health", "healthRecharge", "attack", "defense", "specialAtk", "powerRecharge"}) {
            if (!bought || !LuaPushPath(L, stat))
                continue;
            const std::string curve = where + " \"" + stat + "\"";
            if (lua_istable(L, -1)) {
                lua_getfield(L, -1, "table");
                if (lua_istable(L, -1))
                    for (size_t i = 1; i <= LuaGetItemCount(L); ++i) {
                        lua_rawgeti(L, -1, static_cast<int>(i));
                        if (lua_istable(L, -1))
                            checkCost(curve + " table entry " + std::to_string(i));
                        lua_pop(L, 1);
                    }
                lua_pop(L, 1);
                lua_getfield(L, -1, "step");
                if (lua_istable(L, -1))
                    checkCost(curve + " \"step\"");
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
    } else if (component == PlayerController::s_Class.Key) {
        lua_getfield(L, -1, "powerCosts");
        const bool costs = lua_istable(L, -1);
        for (const char* key : {"slash", "turnedSlash", "homing", "vardeki"}) {
            // A cost given is the keys' to judge; one left out costs nothing.
            bool given = false;
            if (costs) {
                lua_getfield(L, -1, key);
                given = !lua_isnil(L, -1);
                lua_pop(L, 1);
            }
            if (!given)
                Add(file, where + " \"powerCosts\" \"" + key +
                              "\" is not a positive divisor of the gauge: that action costs nothing");
        }
        lua_pop(L, 1);
    } else if (component == EnemyController::s_Class.Key) {
        CheckEnemyMachine(file, where);
    } else if (component == BulletHellController::s_Class.Key) {
        CheckBulletPattern(file, where);
    } else if (component == GimmickActivateObject::s_Class.Key) {
        // Looked for by tag 0, the gimmick would find its own object and hide it for good: the
        // game looks for nothing and shows nothing instead.
        lua_getfield(L, -1, "target");
        const bool none = lua_isnil(L, -1) || (lua_type(L, -1) == LUA_TSTRING && lua_rawlen(L, -1) == 0);
        lua_pop(L, 1);
        if (none)
            Add(file, where + " has no \"target\": looked for by no tag, the gimmick would find and hide itself, so "
                              "it shows nothing");
    } else if (component == QuestController::s_Class.Key) {
        if (!IsPrototype(kPlayerPrototype))
            Add(file, where + " places the player, but there is no prototype " + kPlayerPrototype);
    }
}

void Checker::CheckStageLayout(const std::string& file, const std::string& where)
{
    // Read as the generator reads them: any "generateType" but 0 lays out every area in turn.
    if (LuaGetIntField(L, "generateType") == 0)
        return;
    lua_getfield(L, -1, "areas");
    const size_t areas = lua_istable(L, -1) ? LuaGetItemCount(L) : 0;
    lua_pop(L, 1);
    if (areas == 0)
        Add(file, where + " lays out a fixed row but has no areas: it places nothing");
}

void Checker::CheckBulletPattern(const std::string& file, const std::string& where)
{
    // The kinds of the shots' and entries' items, and the bullets they name, are the declared
    // keys' to judge; what is left spans the two lists: the shots the timeline names.
    lua_Integer shots = 0;
    lua_getfield(L, -1, "createShots");
    if (lua_istable(L, -1))
        shots = lua_Integer(LuaGetItemCount(L));
    lua_pop(L, 1);
    // An index (or each end of a range) must be a shot: anything else never acts.
    const auto known = [&](int index) {
        lua_rawgeti(L, -1, index);
        bool ok = true;
        if (lua_istable(L, -1)) {
            for (int end = 1; end <= 2; ++end) {
                lua_rawgeti(L, -1, end);
                ok = ok && lua_isnumber(L, -1) && lua_tonumber(L, -1) >= 0 && lua_tonumber(L, -1) < double(shots);
                lua_pop(L, 1);
            }
        } else {
            ok = lua_isnumber(L, -1) && lua_tonumber(L, -1) >= 0 && lua_tonumber(L, -1) < double(shots);
        }
        lua_pop(L, 1);
        return ok;
    };
    std::vector<std::pair<double, double>> fired;
    lua_getfield(L, -1, "timeline");
    if (lua_istable(L, -1))
        ForEachItem(file, where + " \"timeline\"", [&](int i) {
            if (!lua_istable(L, -1))
                return;
            if (!known(2))
                Add(file, where + " timeline entry " + std::to_string(i) + " acts on no shot of \"createShots\" (" +
                              std::to_string(shots) + " shots)");
            lua_rawgeti(L, -1, 1);
            const bool fireFrom = lua_isnumber(L, -1) && lua_tonumber(L, -1) == 5;
            lua_pop(L, 1);
            if (fireFrom && !known(4))
                Add(file, where + " timeline entry " + std::to_string(i) + " fires no shot of \"createShots\" (" +
                              std::to_string(shots) + " shots)");
            // The shots an entry fires: its own (type 4), or those of item 4 (type 5, a number
            // or a range, each end counted whole).
            lua_rawgeti(L, -1, 1);
            const bool fire = lua_isnumber(L, -1) && lua_tonumber(L, -1) == 4;
            lua_pop(L, 1);
            if (!fire && !fireFrom)
                return;
            lua_rawgeti(L, -1, fire ? 2 : 4);
            double low = -1.0, high = -1.0;
            if (lua_isnumber(L, -1)) {
                low = high = lua_tonumber(L, -1);
            } else if (lua_istable(L, -1)) {
                lua_rawgeti(L, -1, 1);
                lua_rawgeti(L, -2, 2);
                if (lua_isnumber(L, -2) && lua_isnumber(L, -1)) {
                    low = std::min(lua_tonumber(L, -2), lua_tonumber(L, -1));
                    high = std::max(lua_tonumber(L, -2), lua_tonumber(L, -1));
                }
                lua_pop(L, 2);
            }
            lua_pop(L, 1);
            fired.emplace_back(low, high);
        });
    lua_pop(L, 1);
    // A shot no entry fires never flies; it is made with the pattern all the same.
    lua_getfield(L, -1, "createShots");
    if (lua_istable(L, -1))
        for (lua_Integer shot = 0; shot < shots && shot < 4096; ++shot) {
            lua_rawgeti(L, -1, static_cast<int>(shot + 1));
            const bool isShot = lua_istable(L, -1);
            lua_pop(L, 1);
            const double at = static_cast<double>(shot);
            const bool fires = std::any_of(fired.begin(), fired.end(), [&](const auto& range) {
                return std::trunc(range.first) <= at && at <= std::trunc(range.second);
            });
            if (isShot && !fires)
                Add(file, where + " shot " + std::to_string(shot) + " (\"createShots[" + std::to_string(shot + 1) +
                              "]\") is fired by no timeline entry: it never flies");
        }
    lua_pop(L, 1);
}

void Checker::CheckEnemyMachine(const std::string& file, const std::string& where)
{
    lua_getfield(L, -1, "stateMachine");
    if (!lua_istable(L, -1)) {
        if (!lua_isnil(L, -1))
            Add(file, where + " \"stateMachine\" is a " + TypeName(L, -1) + ", not a table of states");
        else
            Warn(file, where + " has no \"stateMachine\": the enemy keeps still");
        lua_pop(L, 1);
        return;
    }
    std::set<std::string> states;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1))
            states.insert(lua_tostring(L, -2));
        else
            Add(file, where + " \"stateMachine\" has an entry that is not a named state table");
        lua_pop(L, 1);
    }
    lua_getfield(L, -2, "initState");
    const std::string init = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    if (!states.count(init))
        Add(file, where + " \"initState\" \"" + init + "\" is no state of its machine");
    for (const std::string& state : states) {
        const std::string at = where + " state \"" + state + "\"";
        lua_getfield(L, -1, state.c_str());
        lua_getfield(L, -1, "changeState");
        if (lua_istable(L, -1))
            ForEachItem(file, at + " \"changeState\"", [&](int i) {
                if (!lua_istable(L, -1)) {
                    Add(file, at + " transition " + std::to_string(i) + " is not a table { state, condition }");
                    return;
                }
                lua_getfield(L, -1, "state");
                const std::string target = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
                lua_pop(L, 1);
                if (!states.count(target))
                    Add(file, at + " transition " + std::to_string(i) + " goes to \"" + target +
                                  "\", no state of its machine");
            });
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
}

void Checker::CheckBackdrop(const std::string& file, const std::string& where, const std::string& base)
{
    auto push = [&](const ClassKey& cls) { PushComponentTable(cls, base); };
    push(BackgroundLayer::s_Class);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "scroll");
        if (lua_tonumber(L, -1) == 0)
            Add(file, where + " " + BackgroundLayer::s_Class.Text +
                          " has no \"scroll\" (or 0): its texture would not scroll sideways");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    push(SpriteRenderer::s_Class);
    if (!lua_istable(L, -1)) {
        Add(file, where + " has a " + BackgroundLayer::s_Class.Text + " but no " + SpriteRenderer::s_Class.Text +
                      " to scroll");
    } else {
        lua_getfield(L, -1, "addressU");
        if (lua_tonumber(L, -1) == 0)
            Add(file, where + " " + BackgroundLayer::s_Class.Text + ": its " + SpriteRenderer::s_Class.Text +
                          " has no \"addressU\", so the texture does not wrap sideways");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    push(TextureAtlas::s_Class);
    if (!lua_istable(L, -1)) {
        Add(file, where + " has a " + BackgroundLayer::s_Class.Text + " but no " + TextureAtlas::s_Class.Text +
                      " to size it");
    } else {
        lua_getfield(L, -1, "atlasName");
        const bool named = lua_type(L, -1) == LUA_TSTRING && lua_rawlen(L, -1) > 0;
        lua_pop(L, 1);
        bool ownTexture = false;
        lua_getfield(L, -1, "atlasInfo");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "texture");
            ownTexture = lua_type(L, -1) == LUA_TSTRING;
            lua_pop(L, 1);
            lua_getfield(L, -1, "uvRect");
            ownTexture = ownTexture && lua_isnil(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (named || !ownTexture)
            Add(file, where + " " + BackgroundLayer::s_Class.Text + ": its " + TextureAtlas::s_Class.Text +
                          " must show a whole texture of its own "
                          "(\"atlasInfo\" with a \"texture\" and no \"uvRect\"): a wrap repeats the whole texture");
    }
    lua_pop(L, 1);
}

} // namespace datacheck

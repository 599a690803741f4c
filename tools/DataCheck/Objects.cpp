// The object tables of the stages and game objects: their own keys, their components side by
// side, their children, and the UI roots' panels.
#include "Checker.h"

#include "System/Common/NameHash.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/LuaTableReader.h"
#include "World/SceneManager.h"

#include <algorithm>
#include <sstream>

namespace datacheck {

// Checks each prototype's Lua table, and every child it places, against what the game builds, and
// reports each problem through Add. CheckPrototype pushes the prototype's global, names it
// m_CurrentPrototype and sets the stage-root flag, then hands the table to CheckObjectKeys.
// CheckObjectKeys reads the table on top of the Lua stack, merges its components with those of its
// base prototype, and applies per-component rules. It records facts charged to the current
// prototype for later cross checks: camera tags, UI tables, panels, trails and reached prototypes.
// It then recurses into each child, and m_ObjectPath holds the tables on the current path to stop
// cycles and overly deep nesting.
bool Checker::IsComponentClass(const std::string& name) { return m_Factory.GetRegistrationIndex(HashName(name)) >= 0; }

// Collects the hashed string keys of the named global's "components" table; a global or field that
// is no table gives an empty set, and non-string keys are skipped.
ClassSet Checker::PrototypeComponents(const std::string& prototype)
{
    ClassSet names;
    if (PushGlobal(prototype.c_str()) == LUA_TTABLE) {
        lua_getfield(L, -1, "components");
        if (lua_istable(L, -1)) {
            lua_pushnil(L);
            // After the nil pushed as the first key, lua_next pushes a key and value each turn;
            // popping only the value keeps the key for the next call.
            while (lua_next(L, -2) != 0) {
                if (lua_type(L, -2) == LUA_TSTRING)
                    names.insert(HashName(lua_tostring(L, -2)));
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    // PushGlobal pushed one value whatever its kind, so it is popped whether or not it was a
    // table.
    lua_pop(L, 1);
    return names;
}

// Expects the object's table on top and leaves it there. instance is true for a table placed in a
// children list, base is its base_script, and bases gains every descendant's base_script in walk
// order.
void Checker::CheckObjectKeys(const std::string& file, const std::string& where, bool instance,
                              std::vector<std::string>& bases, const std::string& base)
{
    // The flag is taken and cleared at once, so only the top call of a stage sees it and every
    // recursive child call sees false.
    const bool stageRoot = m_bStageRoot;
    m_bStageRoot = false;
    // The game builds a table again wherever its children name it (stopping where a prototype
    // would contain itself) and no deeper than its bound: so does the walk.
    const void* self = lua_topointer(L, -1);
    if (std::find(m_ObjectPath.begin(), m_ObjectPath.end(), self) != m_ObjectPath.end()) {
        Add(file, where + " is its own ancestor (a children list holds a table it lies in): it is not walked again");
        return;
    }
    // lua_checkstack reserves room for this level's pushes; if it fails, that is reported like too
    // great a depth. The path text is cut to 200 characters because deep paths grow long.
    if (m_ObjectPath.size() >= kMaxBuildDepth || !lua_checkstack(L, 32)) {
        Add(file, where.substr(0, 200) + "... lies " + std::to_string(m_ObjectPath.size()) +
                      " tables deep, past the game's bound of " + std::to_string(kMaxBuildDepth) +
                      ": it and what lies below it are not built");
        return;
    }
    m_ObjectPath.push_back(self);
    // Pops this table off m_ObjectPath on every return after the push, so siblings reached later
    // are not taken for ancestors.
    struct Leave {
        std::vector<const void*>& path;
        ~Leave() { path.pop_back(); }
    } leave{m_ObjectPath};
    // An object keeps one renderer and one collider in its caches; a second replaces the first
    // there, and the two renderers' visibility events would be handed back and forth.
    ClassSet components = base.empty() ? ClassSet() : PrototypeComponents(base);
    // The object's own keys, read as the scene reads them.
    {
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        ObjectKeys keys;
        LuaKeySink sink{findings, references};
        // Findings from the declared keys are reported with the object's path in front of each key
        // path.
        LuaKeyReader(L, ObjectKeys::s_Keys, {}, &keys, &sink).Walk();
        for (const LuaKeyFinding& finding : findings)
            Add(file, where + " \"" + finding.path + "\" " + finding.reason);
    }
    // A prototype's missing number reads 0: an inactive object, or one on no layer, that no
    // pass visits. A table placing a prototype keeps the prototype's.
    if (!instance) {
        static const std::pair<const char*, const char*> kNeeded[] = {
            {"object_activity", "write 0 when the object is meant to start inactive"},
            {"object_layer", "write 0 when the object is meant to be on no layer"},
        };
        for (const auto& [key, hint] : kNeeded) {
            lua_getfield(L, -1, key);
            if (lua_isnil(L, -1))
                Add(file, where + " has no \"" + key + "\" (" + hint + ")");
            lua_pop(L, 1);
        }
    }
    // m_CurrentPrototype is set only by CheckPrototype, so facts found in any child are charged to
    // the top prototype being checked.
    PrototypeFacts& facts = m_Facts[m_CurrentPrototype];
    lua_getfield(L, -1, "object_tag");
    if (lua_type(L, -1) == LUA_TSTRING && std::string(lua_tostring(L, -1)) == "GameCamera")
        facts.gameCamera = true;
    lua_pop(L, 1);
    bool backdrop = false;
    lua_getfield(L, -1, "components");
    if (lua_istable(L, -1))
        ForEachStringKey(file, where + " components", [&](const std::string& name) {
            const TypeKey key = HashName(name);
            if (!IsComponentClass(name))
                Add(file, where + " names the unknown component " + name);
            if (key == BackgroundLayer::s_Class.Key)
                backdrop = true;
            // Only a prototype's own table marks the prototype as holding a quest controller; an
            // instance naming one does not.
            if (key == QuestController::s_Class.Key && !instance)
                facts.questController = true;
            if (!lua_istable(L, -1))
                Add(file, where + " component " + name + " is a " + TypeName(L, -1) + ", not a parameter table");
            else
                CheckComponent(file, where + " " + name, key);
            if (key == StageGenerator::s_Class.Key && lua_istable(L, -1))
                CheckStageLayout(file, where + " " + name);
            // Every named key joins the set, unknown ones included, so the counts below see them
            // too.
            components.insert(key);
            if (key == SpriteBlurRenderer::s_Class.Key && !instance && lua_istable(L, -1)) {
                lua_getfield(L, -1, "useStageColor");
                // Only a true useStageColor records the path; nil and false do not.
                if (lua_toboolean(L, -1))
                    m_StageColorTrails.insert(where);
                lua_pop(L, 1);
            }
            if (key == SlideBarRenderer::s_Class.Key && stageRoot)
                Add(file, where + " carries a " + name +
                              " on a stage's root: the bar is placed against its parent, and a root has none, so it "
                              "draws nothing");
        });
    else if (!lua_isnil(L, -1))
        Add(file, where + " \"components\" is a " + TypeName(L, -1) + ", not a table");
    lua_pop(L, 1);
    // Returns how many of the listed classes are in components and their texts joined with " and
    // "; for example, two renderers A and B give (2, "A and B").
    const auto countOf = [&](const auto& classes) {
        std::string names;
        int count = 0;
        for (const ClassKey* c : classes)
            if (Has(components, *c)) {
                names += (count++ ? " and " : "") + c->Text;
            }
        return std::make_pair(count, names);
    };
    if (const auto [count, names] = countOf(kRenderers); count > 1)
        Add(file, where + " has two renderers (" + names + "): an object keeps one");
    if (const auto [count, names] = countOf(kColliders); count > 1)
        Add(file, where + " has two colliders (" + names + "): an object keeps one");
    // The sprite batch draws depths from 0.1 to 100 (0 stands for its default): a renderer set
    // deeper or nearer than that is clipped away and never seen.
    if (countOf(kRenderers).first > 0 &&
        LuaPushPath(L, ("components." + Transform::s_Class.Text + ".position.z").c_str())) {
        if (lua_type(L, -1) == LUA_TNUMBER) {
            const double z = lua_tonumber(L, -1);
            if (z != 0.0 && (z < 0.1 || z > 100.0))
                Add(file, where + " draws at the depth " + KeyText(L, -1) +
                              ", outside the sprite batch's 0.1 to 100: it is never seen");
        }
        lua_pop(L, 1);
    }
    // What a fighter's parts read of their object; the game names each missing one and goes on.
    const bool collider = countOf(kColliders).first > 0;
    if (Has(components, PlayerController::s_Class) && !Has(components, StatusParameter::s_Class))
        Add(file, where + " has a " + PlayerController::s_Class.Text + " but no " + StatusParameter::s_Class.Text +
                      ": it fights without stats");
    if (Has(components, KnockbackController::s_Class) && !Has(components, Kinematics::s_Class))
        Add(file, where + " has a " + KnockbackController::s_Class.Text + " but no " + Kinematics::s_Class.Text +
                      ": it is never knocked back");
    if (Has(components, InvincibleController::s_Class) && !collider)
        Add(file, where + " has an " + InvincibleController::s_Class.Text + " but no collider: its spells only blink");
    // An instance of a backdrop prototype is checked with that prototype.
    if (backdrop) {
        facts.backdrop = true;
        CheckBackdrop(file, where, base);
    }

    // An instance's Transform replaces the prototype's whole Transform, and a missing "z" reads
    // 0: the sprite batch draws depth 0 at its default 1.0, in front of the stage and the UI.
    if (instance && !base.empty()) {
        // The value at components.Transform.position.z of the table on top: 1 a number, 0 no
        // z in a Transform, -1 no Transform at all.
        const auto depthOf = [&](double& z) {
            int state = -1;
            lua_getfield(L, -1, "components");
            if (lua_istable(L, -1)) {
                lua_getfield(L, -1, Transform::s_Class.Name);
                if (lua_istable(L, -1)) {
                    state = 0;
                    lua_getfield(L, -1, "position");
                    if (lua_istable(L, -1)) {
                        lua_getfield(L, -1, "z");
                        if (lua_type(L, -1) == LUA_TNUMBER) {
                            z = lua_tonumber(L, -1);
                            state = 1;
                        }
                        lua_pop(L, 1);
                    }
                    lua_pop(L, 1);
                }
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
            return state;
        };
        double own = 0.0, prototype = 0.0;
        // Reported only when the instance's Transform exists but has no z (state 0). No Transform
        // at all (state -1) keeps the prototype's, and an own z (state 1) is fine. For example, a
        // prototype z 5 with an instance Transform of only position.x is reported.
        if (depthOf(own) == 0) {
            // The && stops depthOf from running on a non-table global; the popped value is the
            // global PushGlobal pushed in either case.
            const bool found = PushGlobal(base.c_str()) == LUA_TTABLE && depthOf(prototype) == 1;
            lua_pop(L, 1);
            // A prototype depth of 0 would read 0 anyway, so nothing changes.
            if (found && prototype != 0.0) {
                std::ostringstream text;
                text << where << " " << Transform::s_Class.Name << " has no position \"z\": it replaces the whole "
                     << Transform::s_Class.Name << " of " << base << ", whose depth " << prototype
                     << " becomes 0, drawn at the default depth 1.0 in front of the stage and the UI";
                Add(file, text.str());
            }
        }
    }
    if (Has(components, Camera2D::s_Class)) {
        // The tag comes from the object itself, or from its prototype when the object states none.
        const std::string tag = ObjectField("object_tag", base);
        if (!tag.empty())
            m_CameraTags.insert(tag);
    }
    if (Has(components, StrangerController::s_Class) && !Has(components, EnemyController::s_Class))
        Add(file, where + " " + StrangerController::s_Class.Text + " has no " + EnemyController::s_Class.Text +
                      " beside it: the stranger never comes");
    else if (Has(components, StrangerController::s_Class) &&
             (HasOwnComponent(StrangerController::s_Class) || HasOwnComponent(EnemyController::s_Class)))
        CheckStrangerExit(file, where, base);
    if (Has(components, UIRoot::s_Class))
        CheckUIPanels(file, where);
    // Only the table's own string tag is recorded, not one inherited from its prototype.
    lua_getfield(L, -1, "object_tag");
    if (lua_type(L, -1) == LUA_TSTRING)
        m_PrototypeTags[m_CurrentPrototype].insert(lua_tostring(L, -1));
    lua_pop(L, 1);
    // Tagged tables: checked against the screens that read them once every prototype is known.
    auto componentTable = [&](const ClassKey& component) {
        lua_getfield(L, -1, "components");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, component.Name);
            lua_remove(L, -2);
            if (lua_istable(L, -1))
                return true;
        }
        lua_pop(L, 1);
        return false;
    };
    if (Has(components, UITable::s_Class)) {
        const std::string tag = ObjectField("object_tag", base);
        bool onStart = false;
        // The object's own UITable table wins; otherwise on_start comes from the prototype's. Each
        // pop of 2 removes on_start and the component table.
        if (componentTable(UITable::s_Class)) {
            lua_getfield(L, -1, "on_start");
            onStart = lua_toboolean(L, -1);
            lua_pop(L, 2);
        } else if (!base.empty()) {
            if (PushGlobal(base.c_str()) == LUA_TTABLE && componentTable(UITable::s_Class)) {
                lua_getfield(L, -1, "on_start");
                onStart = lua_toboolean(L, -1);
                lua_pop(L, 2);
            }
            // Pops the global PushGlobal pushed, table or not.
            lua_pop(L, 1);
        }
        // A UI table without a tag is not recorded, since the later checks find tables by tag.
        if (!tag.empty())
            m_UITables.push_back({m_CurrentPrototype, tag, onStart, InactiveCells(base)});
    }
    // Layout keys the game reads under other names, or values that lay nothing out.
    if (Has(components, UISlider::s_Class) || Has(components, UITable::s_Class)) {
        lua_getfield(L, -1, "components");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, UITable::s_Class.Name);
            if (lua_istable(L, -1)) {
                lua_getfield(L, -1, "direction");
                // Only the object's own UITable table is read. The direction is truncated and its
                // low 8 bits tested: 256 reports as 0, 257 does not, and a non-number counts as 0.
                const bool zero = !lua_isnumber(L, -1) || (LuaTruncateToInt32(lua_tonumber(L, -1)) & 0xFF) == 0;
                lua_pop(L, 1);
                if (zero)
                    Add(file, where + " " + UITable::s_Class.Text + " has direction 0 (or none): it lays nothing out");
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }

    lua_getfield(L, -1, "children");
    if (lua_istable(L, -1))
        ForEachItem(file, where + " children", [&](int i) {
            const std::string child = where + " child " + std::to_string(i);
            if (!lua_istable(L, -1)) {
                Add(file, child + " is a " + TypeName(L, -1) + ", not a table: it is skipped");
                return;
            }
            // A trail copies the sprite of the object above it.
            ClassSet childComponents;
            // The child's components are those of its base_script plus its own, so a trail
            // inherited from the child's prototype still counts.
            lua_getfield(L, -1, "base_script");
            if (lua_isstring(L, -1))
                childComponents = PrototypeComponents(lua_tostring(L, -1));
            lua_pop(L, 1);
            lua_getfield(L, -1, "components");
            if (lua_istable(L, -1)) {
                lua_pushnil(L);
                while (lua_next(L, -2)) {
                    if (lua_type(L, -2) == LUA_TSTRING)
                        childComponents.insert(HashName(lua_tostring(L, -2)));
                    lua_pop(L, 1);
                }
            }
            lua_pop(L, 1);
            // The parent's set, built above from its own and its prototype's components, decides
            // whether a sprite lies under the trail.
            if (Has(childComponents, SpriteBlurRenderer::s_Class) && !Has(components, SpriteRenderer::s_Class) &&
                !Has(components, SlicedSpriteRenderer::s_Class))
                Add(file, child + ": its " + SpriteBlurRenderer::s_Class.Text +
                              " is not the child of a sprite: the trail copies nothing");
            if (RequireField(file, child, "base_script", LUA_TSTRING)) {
                lua_getfield(L, -1, "base_script");
                const std::string base = lua_tostring(L, -1);
                lua_pop(L, 1);
                // A base naming no prototype is reported but still recorded and walked, with
                // PrototypeComponents finding nothing for it.
                if (!IsPrototype(base))
                    Add(file, child + ": its base_script \"" + base + "\" names no prototype");
                bases.push_back(base);
                m_Facts[m_CurrentPrototype].reaches.insert(base);
                CheckObjectKeys(file, child, true, bases, base);
                return;
            }
            // A child with no string base_script is walked on its own keys, with no base.
            CheckObjectKeys(file, child, true, bases);
        });
    else if (!lua_isnil(L, -1))
        Add(file, where + " \"children\" is a " + TypeName(L, -1) + ", not a list");
    lua_pop(L, 1);
}

// Lists, once per entry, the prototypes of children that start inactive: first those of the base
// prototype's children list, then the table's own. A prototype placed in both lists appears twice.
std::vector<std::string> Checker::InactiveCells(const std::string& base)
{
    std::vector<std::string> cells;
    // The children list of the table on top; an entry naming no prototype builds no cell.
    const auto collect = [&] {
        lua_getfield(L, -1, "children");
        if (lua_istable(L, -1)) {
            const size_t count = lua_rawlen(L, -1);
            // Each list is read by raw index up to its length, at most 4096 entries.
            for (size_t i = 1; i <= count && i <= 4096; ++i) {
                lua_rawgeti(L, -1, static_cast<int>(i));
                if (lua_istable(L, -1)) {
                    std::string cell;
                    lua_getfield(L, -1, "base_script");
                    if (lua_type(L, -1) == LUA_TSTRING)
                        cell = lua_tostring(L, -1);
                    lua_pop(L, 1);
                    if (IsPrototype(cell)) {
                        // The entry's own activity wins over its prototype's; none at all reads 0.
                        lua_getfield(L, -1, "object_activity");
                        if (!lua_isnumber(L, -1)) {
                            lua_pop(L, 1);
                            // If the entry states no number, the prototype's activity is fetched,
                            // and lua_remove drops the global or the non-table value PushGlobal
                            // left, keeping only the activity or nil.
                            if (PushGlobal(cell.c_str()) == LUA_TTABLE)
                                lua_getfield(L, -1, "object_activity");
                            else
                                lua_pushnil(L);
                            lua_remove(L, -2);
                        }
                        // An activity of 0.5 truncates to 0, so that cell counts as inactive too.
                        if (!lua_isnumber(L, -1) || LuaTruncateToInt32(lua_tonumber(L, -1)) == 0)
                            cells.push_back(cell);
                        lua_pop(L, 1);
                    }
                }
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    };
    if (!base.empty()) {
        if (PushGlobal(base.c_str()) == LUA_TTABLE)
            collect();
        lua_pop(L, 1);
    }
    collect();
    return cells;
}

// Returns the key's string or number value as text, from the table on top or, when that gives
// nothing, from the base prototype's global. lua_tostring turns a number into its text, so
// object_activity 1 gives "1".
std::string Checker::ObjectField(const char* key, const std::string& base)
{
    std::string value;
    lua_getfield(L, -1, key);
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        value = lua_tostring(L, -1);
    lua_pop(L, 1);
    if (!value.empty() || base.empty())
        return value;
    if (PushGlobal(base.c_str()) == LUA_TTABLE) {
        lua_getfield(L, -1, key);
        if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
            value = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return value;
}

// For each child of a UI root, it records the child's base_script as a panel. For each tagged
// child, it reports a tag already used by an earlier child and an opened-by-tag panel that is
// active in the data. Tag and activity fall back to the child's prototype.
void Checker::CheckUIPanels(const std::string& file, const std::string& where)
{
    // The panels gameplay opens by tag; the HUD is the one that is up from the start.
    static const std::set<std::string> kOpenedByTag = {
        "ui_giveup_yes_no", "ui_save_yes_no",   "ui_exit_yes_no",   "ui_report",     "ui_upgrade_parameter",
        "ui_quest_select",  "ui_common_yes_no", "ui_lisvet_window", "ui_title_logo", "ui_title_select"};
    lua_getfield(L, -1, "children");
    if (lua_istable(L, -1)) {
        std::map<std::string, int> seen;
        const size_t count = lua_rawlen(L, -1);
        for (size_t i = 1; i <= count && i <= 4096; ++i) {
            lua_rawgeti(L, -1, static_cast<int>(i));
            if (lua_istable(L, -1)) {
                std::string base;
                lua_getfield(L, -1, "base_script");
                if (lua_type(L, -1) == LUA_TSTRING)
                    base = lua_tostring(L, -1);
                lua_pop(L, 1);
                const std::string tag = ObjectField("object_tag", base);
                const std::string panel = where + " child " + std::to_string(i);
                if (!base.empty())
                    m_UIPanels.insert(base);
                if (!tag.empty()) {
                    // emplace keeps the first child's index for a tag, so it->second names the
                    // child that is found.
                    if (auto [it, fresh] = seen.emplace(tag, static_cast<int>(i)); !fresh)
                        Add(file, panel + " has the panel tag \"" + tag + "\" of child " + std::to_string(it->second) +
                                      ": only the first is found by tag");
                    const std::string activity = ObjectField("object_activity", base);
                    // Activity is compared as text: no value or "0" passes, and any other text,
                    // for example "1", is reported.
                    if (kOpenedByTag.count(tag) && !activity.empty() && activity != "0")
                        Add(file, panel + " is the panel \"" + tag +
                                      "\", opened by tag, and active in the data: opening refuses an active panel");
                }
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// Sets m_CurrentPrototype before the walk so every fact found below is charged to this prototype.
// A global that is nil is left unreported, and the value pushed is popped in every case.
void Checker::CheckPrototype(const DataFile& file)
{
    m_CurrentPrototype = file.name;
    if (PushGlobal(file.name.c_str()) == LUA_TTABLE) {
        // Compares the folder by address, so only a file from kStages marks the root.
        m_bStageRoot = file.folder == &kStages;
        CheckObjectKeys(file.entry, file.name, false, m_PrototypeBases[file.name]);
    } else if (!lua_isnil(L, -1))
        Add(file.entry, "the global " + file.name + " is a " + TypeName(L, -1) + ", not a table");
    lua_pop(L, 1);
}

// Looks at this table's own components only, not at its prototype's, and counts only a table
// value.
bool Checker::HasOwnComponent(const ClassKey& component)
{
    lua_getfield(L, -1, "components");
    bool own = false;
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, component.Name);
        own = lua_istable(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return own;
}

// Leaves exactly one value on top: the component table from this table, else from the base
// prototype's global, else the non-table value found first. The recursion passes no base, so only
// one prototype level is searched.
void Checker::PushComponentTable(const ClassKey& component, const std::string& base)
{
    lua_getfield(L, -1, "components");
    if (lua_istable(L, -1))
        lua_getfield(L, -1, component.Name);
    else
        lua_pushnil(L);
    lua_remove(L, -2);
    if (!lua_istable(L, -1) && !base.empty() && IsPrototype(base)) {
        lua_pop(L, 1);
        // The global is pushed, searched for the component, then removed from beneath the result.
        PushGlobal(base.c_str());
        PushComponentTable(component, "");
        lua_remove(L, -2);
    }
}

void Checker::CheckStrangerExit(const std::string& file, const std::string& where, const std::string& base)
{
    // The stranger leaves through a state of the enemy machine beside it; one the machine lacks
    // cannot be entered, and it vanishes at once instead of walking off.
    PushComponentTable(StrangerController::s_Class, base);
    std::string exit = "exitState"; // the state it looks for when the key is left out
    bool named = false;
    // The component table may come from the prototype; it is popped after the read whether or not
    // it was a table.
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "exitState");
        // Another kind is the declared keys' to report; the default is then used.
        if (lua_type(L, -1) == LUA_TSTRING && lua_rawlen(L, -1) > 0) {
            exit = lua_tostring(L, -1);
            named = true;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    PushComponentTable(EnemyController::s_Class, base);
    // The enemy's table, like the stranger's, may come from the object or from its prototype.
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "stateMachine");
        // A machine that is no table is the enemy's rules' to report.
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, exit.c_str());
            // A state counts only when its entry in the machine is a table.
            const bool state = lua_istable(L, -1);
            lua_pop(L, 1);
            if (!state)
                Add(file, where + " " + StrangerController::s_Class.Text + " \"exitState\" " +
                              (named ? "\"" + exit + "\"" : "(left out: \"exitState\")") + " is no state of its " +
                              EnemyController::s_Class.Text + "'s machine: the stranger leaves at once");
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

} // namespace datacheck

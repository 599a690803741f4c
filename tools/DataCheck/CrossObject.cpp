// Rules across objects and files, run once every prototype is known: the names the game looks
// up, the tags screens find their parts by, cameras, backdrops and stage-coloured trails.
#include "Checker.h"

#include "System/Common/NameHash.h"

#include <algorithm>

namespace datacheck {

// Each stage prototype is followed through the prototypes its facts reach, recording whether a
// backdrop or a camera tagged "GameCamera" turns up anywhere below it. The stage is reported when
// there is a backdrop but no camera, unless the stage's own facts mark it as a quest controller.
void Checker::CheckBackdropCameras()
{
    for (const DataFile& file : m_Files) {
        if (file.folder != &kStages || !IsPrototype(file.name))
            continue;
        std::set<std::string> seen;
        std::vector<std::string> todo = {file.name};
        bool backdrop = false, camera = false;
        while (!todo.empty()) {
            const std::string name = todo.back();
            todo.pop_back();
            // Each name is expanded only once, so cycles in the reach lists end. A name without
            // facts adds nothing and reaches nothing further.
            if (!seen.insert(name).second)
                continue;
            auto it = m_Facts.find(name);
            if (it == m_Facts.end())
                continue;
            backdrop = backdrop || it->second.backdrop;
            camera = camera || it->second.gameCamera;
            for (const std::string& next : it->second.reaches)
                todo.push_back(next);
        }
        // Only the stage's own questController counts here; one found deeper in the walk does not
        // exempt it.
        if (backdrop && !camera && !m_Facts[file.name].questController)
            Add(file.entry, "shows a " + BackgroundLayer::s_Class.Text +
                                " but holds no camera tagged \"GameCamera\" for it to follow");
    }
}

// From each piece table's prototype, every prototype in its base tree whose "object_tag" equals
// the table's tag is found. Every direct base of such a prototype is then taken as a piece and
// must carry both a TextureAtlas and a TweenColor.
void Checker::CheckPieceTables()
{
    for (const PieceTable& table : m_PieceTables) {
        std::set<std::string> visited;
        std::vector<std::string> pending{table.prototype};
        while (!pending.empty()) {
            const std::string name = pending.back();
            pending.pop_back();
            // Once more than 4096 names have been visited, the remaining pending names are
            // dropped, so a huge or runaway tree still ends.
            if (visited.size() > 4096 || !visited.insert(name).second)
                continue;
            auto bases = m_PrototypeBases.find(name);
            if (bases == m_PrototypeBases.end())
                continue;
            // Bases are queued before the tag test, so the walk goes below prototypes whose tag
            // does not match.
            pending.insert(pending.end(), bases->second.begin(), bases->second.end());
            std::string tag;
            // PushGlobal always pushes one value; the field read inside is popped at once, and the
            // global is popped after, so the stack is balanced whatever the global holds.
            if (PushGlobal(name.c_str()) == LUA_TTABLE) {
                lua_getfield(L, -1, "object_tag");
                if (lua_type(L, -1) == LUA_TSTRING)
                    tag = lua_tostring(L, -1);
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
            if (tag != table.tag)
                continue;
            for (const std::string& piece : bases->second) {
                const ClassSet components = PrototypeComponents(piece);
                for (const ClassKey* needed : {&TextureAtlas::s_Class, &TweenColor::s_Class})
                    if (!Has(components, *needed))
                        Add(table.file, table.where + " " + UIUpgradeBar::s_Class.Text + ": the piece \"" + piece +
                                            "\" of its table \"" + table.tag + "\" has no " + needed->Text +
                                            (needed == &TextureAtlas::s_Class ? ": it never shows the row's sprite"
                                                                              : ": a pending level never blinks"));
            }
        }
    }
}

// Returns the prototype and every name reachable from it through the base lists, each once. For
// example, with A based on B and C, and B on C, Subtree("A") is {A, B, C}. The walk stops once
// more than 4096 names are gathered.
std::set<std::string> Checker::Subtree(const std::string& prototype)
{
    std::set<std::string> visited;
    std::vector<std::string> pending{prototype};
    while (!pending.empty() && visited.size() <= 4096) {
        const std::string name = pending.back();
        pending.pop_back();
        if (!visited.insert(name).second)
            continue;
        if (auto bases = m_PrototypeBases.find(name); bases != m_PrototypeBases.end())
            pending.insert(pending.end(), bases->second.begin(), bases->second.end());
    }
    return visited;
}

void Checker::CheckUITags()
{
    // A table laid out only on its first Update has its cells still unplaced when the screen
    // reads them at opening.
    for (const TagUse& read : m_TableReads) {
        // An instance may add "on_start" to a base that lacks it: any table so tagged that has
        // it is taken as the one read.
        const std::set<std::string> subtree = Subtree(read.prototype);
        // onStart stays false unless at least one matching table has it. The inactive cells of all
        // matching tables are pooled.
        bool tagged = false, onStart = false;
        std::set<std::string> inactive;
        for (const TaggedTable& table : m_UITables)
            if (table.tag == read.tag && subtree.count(table.prototype)) {
                tagged = true, onStart = onStart || table.onStart;
                inactive.insert(table.inactiveCells.begin(), table.inactiveCells.end());
            }
        // A read whose tag matches no table in the subtree is not reported here.
        if (tagged && !onStart)
            Add(read.file, read.where + " reads its \"" + read.key + "\" table \"" + read.tag +
                               "\" at opening, but that " + UITable::s_Class.Text +
                               " has no \"on_start\": its cells are not laid out yet");
        // The layout places and lists only active cells: the screen counts every cell but reads
        // the listed ones, so an inactive one is missing or another stands in for it.
        for (const std::string& cell : inactive)
            Add(read.file, read.where + " reads its \"" + read.key + "\" table \"" + read.tag +
                               "\" at opening, but its cell \"" + cell +
                               "\" is inactive in the data: the table lays out only active cells");
    }
    // Widgets find their neighbours and targets by tag under their panel.
    std::set<size_t> reported;
    // A panel's tags are the union over its whole subtree. A widget's tag counts as found if any
    // object under the panel has it, not only the widget's own branch.
    for (const std::string& panel : m_UIPanels) {
        const std::set<std::string> subtree = Subtree(panel);
        std::set<std::string> tags;
        for (const std::string& name : subtree)
            if (auto it = m_PrototypeTags.find(name); it != m_PrototypeTags.end())
                tags.insert(it->second.begin(), it->second.end());
        for (size_t i = 0; i < m_WidgetTags.size(); ++i) {
            const TagUse& use = m_WidgetTags[i];
            // A widget under several panels is reported at most once, at the first panel lacking
            // its tag, since its index goes into reported.
            if (subtree.count(use.prototype) && !tags.count(use.tag) && reported.insert(i).second)
                Add(use.file, use.where + " \"" + use.key + "\" names the tag \"" + use.tag +
                                  "\", which no object of the panel \"" + panel + "\" has: it is never found");
        }
    }
}

void Checker::CheckStageColorTrails()
{
    // A stage-coloured trail anywhere below a stage without a generator keeps its own colour.
    for (const auto& [stage, file] : m_StageFiles) {
        // Stages whose own components include a StageGenerator are skipped whole.
        if (Has(PrototypeComponents(stage), StageGenerator::s_Class))
            continue;
        std::set<std::string> seen;
        std::vector<std::string> open{stage};
        while (!open.empty()) {
            const std::string name = open.back();
            open.pop_back();
            if (!seen.insert(name).second)
                continue;
            if (m_StageColorTrails.count(name)) {
                Add(file, "warning: " + name + " takes the stage's blur colour, but " + stage + " has no " +
                              StageGenerator::s_Class.Text + ": the trail keeps its own colour");
                // The first trail found ends the walk, so a stage gets at most one warning however
                // many trails lie below it.
                break;
            }
            if (auto it = m_PrototypeBases.find(name); it != m_PrototypeBases.end())
                open.insert(open.end(), it->second.begin(), it->second.end());
        }
    }
}

void Checker::CheckRequiredNames()
{
    // The title stage is checked by name only; its tag is not checked.
    if (!IsPrototype(kTitleStage))
        Add(kStages.pattern, std::string("no prototype ") + kTitleStage + ": the game starts with that stage");
    // A missing required prototype gives one finding and skips the tag test. A present one must
    // have an "object_tag" string equal to the required tag.
    for (const auto& required : kRequiredTaggedPrototypes) {
        if (!IsPrototype(required.prototype)) {
            Add(kGameObjects.pattern, std::string("no prototype ") + required.prototype);
            continue;
        }
        PushGlobal(required.prototype);
        lua_getfield(L, -1, "object_tag");
        if (!lua_isstring(L, -1) || std::string(lua_tostring(L, -1)) != required.tag)
            Add(kGameObjects.pattern,
                std::string("the prototype ") + required.prototype + " is not tagged \"" + required.tag + "\"");
        // Pops the tag and the prototype pushed above.
        lua_pop(L, 2);
    }
    // Terrain segments are made from this prototype, and their colliders are added to it.
    if (IsPrototype(kTerrainTemplate)) {
        PushGlobal(kTerrainTemplate);
        lua_getfield(L, -1, "object_tag");
        if (!lua_isstring(L, -1) || std::string(lua_tostring(L, -1)) != "Terrain")
            Add(kGameObjects.pattern, std::string("the prototype ") + kTerrainTemplate + " is not tagged \"Terrain\"");
        // Only the tag is popped here, so the prototype stays under the top for the "components"
        // read.
        lua_pop(L, 1);
        lua_getfield(L, -1, "components");
        if (lua_istable(L, -1))
            for (const ClassKey* cls : kColliders) {
                const char* const collider = cls->Name;
                lua_getfield(L, -1, collider);
                if (!lua_isnil(L, -1))
                    Add(kGameObjects.pattern, std::string("the prototype ") + kTerrainTemplate + " carries a " +
                                                  collider + ": each segment gets its own");
                lua_pop(L, 1);
            }
        // Pops the components value and the template prototype, whether or not components was a
        // table.
        lua_pop(L, 2);
    } else if (m_bBuildsTerrain) {
        Add(kGameObjects.pattern,
            std::string("no prototype ") + kTerrainTemplate + ": terrain factories build from it");
    }
    // Each required quest must be among the quests whose file left a table behind.
    for (const char* quest : kRequiredQuests)
        if (!m_Quests.count(quest))
            Add(kQuests.pattern, std::string("no quest ") + quest);
}

void Checker::CheckTaggedParts()
{
    for (const TaggedChildren& screen : m_TaggedChildren) {
        // The tags of the prototype and of every prototype built inside it.
        std::set<std::string> tags, visited;
        // Recursion is cut at depth 64, and visited stops a prototype from being gathered twice,
        // so both deep chains and cycles end.
        std::function<void(const std::string&, int)> gather = [&](const std::string& name, int depth) {
            if (depth > 64 || !visited.insert(name).second)
                return;
            if (auto it = m_PrototypeTags.find(name); it != m_PrototypeTags.end())
                tags.insert(it->second.begin(), it->second.end());
            if (auto it = m_PrototypeBases.find(name); it != m_PrototypeBases.end())
                for (const std::string& base : it->second)
                    gather(base, depth + 1);
        };
        gather(screen.prototype, 0);
        // An empty tag means the screen's data gave no tag for that key. Any other tag must be one
        // gathered from the screen's tree.
        for (const auto& [key, tag] : screen.tags)
            if (tag.empty())
                Add(screen.file, screen.where + " has no \"" + key + "\": that part is never found");
            else if (!tags.count(tag))
                Add(screen.file,
                    screen.where + " finds its \"" + key + "\" by the tag \"" + tag + "\", which no object in it has");
    }
}

void Checker::CheckStageTabsAndCameras()
{
    // A tab's stage must be the stage of at least one quest, or the tab has nothing to offer.
    for (const StageTabStage& tab : m_StageTabStages)
        if (!m_QuestStageNames.count(tab.stage))
            Add(tab.file, tab.where + " \"" + tab.key + "\" lists the stage \"" + tab.stage +
                              "\", which no quest is played on: the tab never offers its quests");
    // Each camera a UI root names must be the tag of a prototype that has a Camera2D. The key's
    // "renderingCamera" suffix chooses which consequence is reported.
    for (const UIRootCamera& root : m_UIRootCameras)
        if (!m_CameraTags.count(root.camera))
            Add(root.file, root.where + " \"" + root.key + "\" names the camera \"" + root.camera +
                               "\", which no prototype with a " + Camera2D::s_Class.Text + " has as its tag" +
                               (root.key.ends_with("renderingCamera") ? ": the renderer never draws"
                                                                      : ": the tree falls back on \"GameCamera\""));
}

} // namespace datacheck

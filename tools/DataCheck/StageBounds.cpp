// What a stage builds, against the game's bounds: prototypes inside themselves, nesting depth and
// object counts with areas and terrain, colliders piled on one spot, and terrain left undrawn.
#include "Checker.h"

#include "Components/Core/CollisionWorld.h"
#include "Components/Core/StageGenerator.h"
#include "Components/Core/TerrainFactory.h"
#include "System/Lua/LuaTableReader.h"
#include "World/SceneManager.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace datacheck {

// Reads field `key` of the table at the top of the stack and leaves the stack as it found it. Only
// a value whose Lua type is number is taken: a numeric string or a missing field both give
// `fallback`.
float Checker::NumberField(const char* key, float fallback)
{
    lua_getfield(L, -1, key);
    const float value = lua_type(L, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 1);
    return value;
}

// For each game-object prototype, gathers the floors its terrain factory lays, then the boxes its
// children's sprites cover, then samples along each floor for points that no box reaches. Each
// finding is reported against the prototype's file. The stack is cleared between prototypes, so
// nothing the caller pushed survives.
void Checker::CheckTerrainIsDrawn()
{
    // Both in the area's Lua frame: x right and y down from its top-left, 1024 x 512, whose
    // centre (512, 256) is where its children's positions (y up) start from.
    struct Floor {
        float x0, y0, x1, y1;
    };
    struct Drawn {
        float left, top, right, bottom;
    };
    for (const DataFile& file : m_Files) {
        if (file.folder != &kGameObjects || !IsPrototype(file.name))
            continue;
        // PushGlobal leaves a value on the stack even when it is not a table, so the stack is
        // reset before skipping.
        if (PushGlobal(file.name.c_str()) != LUA_TTABLE) {
            lua_settop(L, 0);
            continue;
        }
        // Each row's `x` and `y` offset is added to every point of its polyline. For example, a
        // row at (100, 300) with the point (10, -5) gives (110, 295).
        std::vector<Floor> floors;
        lua_getfield(L, -1, "components");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, TerrainFactory::s_Class.Name);
            if (lua_istable(L, -1)) {
                lua_getfield(L, -1, "terrain");
                if (lua_istable(L, -1)) {
                    for (int r = 1; r <= static_cast<int>(lua_rawlen(L, -1)); ++r) {
                        lua_rawgeti(L, -1, r);
                        if (lua_istable(L, -1)) {
                            const float ox = NumberField("x", 0.0f), oy = NumberField("y", 0.0f);
                            lua_getfield(L, -1, "polyline");
                            std::vector<std::pair<float, float>> points;
                            if (lua_istable(L, -1))
                                for (int i = 1; i <= static_cast<int>(lua_rawlen(L, -1)); ++i) {
                                    lua_rawgeti(L, -1, i);
                                    if (lua_istable(L, -1))
                                        points.emplace_back(ox + NumberField("x", 0.0f), oy + NumberField("y", 0.0f));
                                    lua_pop(L, 1);
                                }
                            lua_pop(L, 1);
                            for (size_t i = 0; i + 1 < points.size(); ++i)
                                if (points[i + 1].first > points[i].first)
                                    floors.push_back(
                                        {points[i].first, points[i].second, points[i + 1].first, points[i + 1].second});
                        }
                        lua_pop(L, 1);
                    }
                }
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        // These pops unwind the polyline, the row, "terrain", the factory and "components" in
        // turn, leaving the prototype table on top for the "children" lookup below.
        lua_pop(L, 1);
        // A prototype with no rising segment has nothing to check.
        if (floors.empty()) {
            lua_settop(L, 0);
            continue;
        }

        // What the children draw: a sprite of an atlas, its size from the renderer's "size" or
        // the atlas, scaled and centred on its position. An instance's component replaces its
        // base prototype's whole component, as the scene builds them.
        std::vector<Drawn> drawn;
        lua_getfield(L, -1, "children");
        if (lua_istable(L, -1)) {
            for (int c = 1; c <= static_cast<int>(lua_rawlen(L, -1)); ++c) {
                lua_rawgeti(L, -1, c);
                if (!lua_istable(L, -1)) {
                    lua_pop(L, 1);
                    continue;
                }
                lua_getfield(L, -1, "base_script");
                const std::string base = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
                lua_pop(L, 1);
                const int child = lua_gettop(L);
                // Pushes the child's component of class `cls`, resolved against `base` by
                // PushComponentTable, then removes the copy of the child. Only that result stays
                // on top, and each call is paired with one pop.
                auto push = [&](const ClassKey& cls) {
                    lua_pushvalue(L, child);
                    PushComponentTable(cls, base);
                    lua_remove(L, -2);
                };
                float width = 0.0f, height = 0.0f;
                push(SpriteRenderer::s_Class);
                // The atlas size and the box are only used when a sprite renderer table is
                // present.
                const bool renders = lua_istable(L, -1);
                if (renders) {
                    lua_getfield(L, -1, "size");
                    if (lua_istable(L, -1)) {
                        width = NumberField("width", 0.0f);
                        height = NumberField("height", 0.0f);
                    }
                    lua_pop(L, 1);
                }
                lua_pop(L, 1);
                push(TextureAtlas::s_Class);
                if (renders && lua_istable(L, -1) && width <= 0.0f) {
                    lua_getfield(L, -1, "atlasName");
                    if (lua_type(L, -1) == LUA_TSTRING && m_pAtlas)
                        if (const AtlasEntry* entry = m_pAtlas->Find(HashName(lua_tostring(L, -1)))) {
                            width = static_cast<float>(entry->originalWidth);
                            height = static_cast<float>(entry->originalHeight);
                        }
                    lua_pop(L, 1);
                }
                lua_pop(L, 1);
                float px = 0.0f, py = 0.0f, sx = 1.0f, sy = 1.0f;
                push(Transform::s_Class);
                if (lua_istable(L, -1)) {
                    lua_getfield(L, -1, "position");
                    if (lua_istable(L, -1)) {
                        px = NumberField("x", 0.0f);
                        py = NumberField("y", 0.0f);
                    }
                    lua_pop(L, 1);
                    lua_getfield(L, -1, "scaling");
                    if (lua_istable(L, -1)) {
                        sx = NumberField("x", 1.0f);
                        sy = NumberField("y", 1.0f);
                    }
                    lua_pop(L, 1);
                }
                lua_pop(L, 1);
                if (renders && width > 0.0f && height > 0.0f) {
                    // fabs keeps a mirrored (negative) scale from giving a negative extent. For
                    // example, a width of 64 at a scale x of -2 gives a half-width of 64.
                    const float hw = std::fabs(width * sx) * 0.5f, hh = std::fabs(height * sy) * 0.5f;
                    // Converts the y-up child position into the area's y-down frame. For example,
                    // (px, py) = (-100, 50) gives a centre of (412, 206), and a 64 x 32 sprite at
                    // scale 1 spans x 380..444 and y 190..222.
                    const float cx = 512.0f + px, cy = 256.0f - py;
                    drawn.push_back({cx - hw, cy - hh, cx + hw, cy + hh});
                }
                // Drops the child and anything left above it, keeping the children table for the
                // next index.
                lua_settop(L, child - 1);
            }
        }
        // The prototype table is no longer needed once the boxes are collected.
        lua_settop(L, 0);

        // Along each floor every few pixels: some sprite reaches the line there (a strip drawn
        // above it, ground drawn below it, or one across it).
        constexpr float kStep = 4.0f, kReach = 2.0f;
        for (const Floor& f : floors) {
            float firstBare = -1.0f, lastBare = -1.0f;
            // Sampling starts 1 px inside x0 and steps by kStep. `at` is clamped to `x1 - 1`, so
            // the last sample lands there and ends the loop. For example, x0 = 0 and x1 = 10
            // samples x = 1, 5 and 9.
            for (float x = f.x0 + 1.0f;; x += kStep) {
                const float at = std::min(x, f.x1 - 1.0f);
                const float y = f.y0 + (f.y1 - f.y0) * (at - f.x0) / (f.x1 - f.x0);
                // A sample counts as covered when it falls inside a box widened by 1 px on each
                // side and by kReach above and below. A strip ending 2 px above the line, or
                // ground starting 2 px below it, therefore still counts.
                const bool covered = std::any_of(drawn.begin(), drawn.end(), [&](const Drawn& d) {
                    return at >= d.left - 1.0f && at <= d.right + 1.0f && y >= d.top - kReach && y <= d.bottom + kReach;
                });
                // Only the first and last bare samples are kept. The reported span runs between
                // them even if covered samples lie in between.
                if (!covered) {
                    if (firstBare < 0.0f)
                        firstBare = at;
                    lastBare = at;
                }
                if (at >= f.x1 - 1.0f)
                    break;
            }
            // At most one finding per floor.
            if (firstBare >= 0.0f) {
                std::ostringstream text;
                text << "the terrain's floor from (" << f.x0 << ", " << f.y0 << ") to (" << f.x1 << ", " << f.y1
                     << ") has no sprite of the area's children along it between x " << std::floor(firstBare) << " and "
                     << std::ceil(lastBare) << ": whatever stands there stands on nothing the player sees";
                Add(file.entry, text.str());
            }
        }
    }
}

// Walks depth first from every prototype through `m_PrototypeBases`, the names each one builds.
// `path` holds the current chain, so a name met again on it closes a loop.
void Checker::CheckPrototypeCycles()
{
    // A prototype built again inside itself never finishes.
    std::set<std::set<std::string>> reported;
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        if (auto it = std::find(path.begin(), path.end(), name); it != path.end()) {
            // One finding per loop, whichever of its prototypes the walk entered it by.
            if (reported.insert(std::set<std::string>(it, path.end())).second) {
                std::string chain;
                // The chain runs from the repeated name's first place on the path. For example,
                // path [A, B] revisiting A reads "A -> B -> A".
                for (auto step = it; step != path.end(); ++step)
                    chain += *step + " -> ";
                Add(kStages.pattern, "prototypes contain themselves: " + chain + name);
            }
            return;
        }
        // Caps the walk at 64 names deep. Walks are not memoised, so a shared subtree is walked
        // again from every path that reaches it.
        if (path.size() > 64)
            return;
        path.push_back(name);
        auto bases = m_PrototypeBases.find(name);
        if (bases != m_PrototypeBases.end())
            for (const std::string& base : std::set<std::string>(bases->second.begin(), bases->second.end()))
                visit(base);
        path.pop_back();
    };
    for (const auto& [name, bases] : m_PrototypeBases)
        visit(name);
}

// Measures every prototype's nesting depth and object count with an iterative post-order walk,
// then reports roots past kMaxBuildDepth or kMaxBuildObjects. It then adds generator areas and
// terrain to check each stage against kMaxStageObjects.
void Checker::CheckBuildBounds()
{
    // How deep each prototype's tree nests and how many objects it makes, each prototype
    // measured once from its children's measures; a child on the walk's own path (a loop,
    // reported apart) counts as nothing.
    struct Measure {
        size_t depth = 0;
        size_t objects = 0; // held at the bound plus one
        int state = 0;      // 0 not seen, 1 on the path, 2 measured
    };
    std::map<std::string, Measure> measures;
    // Every name some prototype builds. The roots reported below are the prototypes missing from
    // this set.
    std::set<std::string> children;
    for (const auto& [name, bases] : m_PrototypeBases)
        children.insert(bases.begin(), bases.end());
    auto basesOf = [&](const std::string& name) -> const std::vector<std::string>* {
        auto it = m_PrototypeBases.find(name);
        return it == m_PrototypeBases.end() ? nullptr : &it->second;
    };
    for (const auto& entry : m_PrototypeBases) {
        if (measures[entry.first].state != 0)
            continue;
        measures[entry.first].state = 1;
        // Each path entry holds a name and the index of the next base to visit. A name is measured
        // only after all of its bases have been visited.
        std::vector<std::pair<std::string, size_t>> path{{entry.first, 0}}; // a name, its next child
        while (!path.empty()) {
            const std::string name = path.back().first;
            const std::vector<std::string>* bases = basesOf(name);
            // A base already on the path (state 1) closes a loop and is not pushed again. A
            // measured base (state 2) is reused.
            if (bases && path.back().second < bases->size()) {
                const std::string& base = (*bases)[path.back().second++];
                // A name of no prototype builds nothing (reported apart).
                if (m_PrototypeBases.count(base) && measures[base].state == 0) {
                    measures[base].state = 1;
                    path.emplace_back(base, 0);
                }
                continue;
            }
            // Depth is 1 plus the deepest measured base; objects is 1 plus the sum of the bases'
            // counts, with a repeated base counted each time. For example, P building Q twice,
            // where Q builds nothing, gives Q depth 1 and 1 object, and P depth 2 and 3 objects.
            Measure& measure = measures[name];
            measure.depth = 1;
            measure.objects = 1;
            for (const std::string& base : bases ? *bases : std::vector<std::string>()) {
                auto child = measures.find(base);
                if (child == measures.end() || child->second.state != 2)
                    continue;
                measure.depth = std::max(measure.depth, child->second.depth + 1);
                measure.objects = std::min(measure.objects + child->second.objects, kMaxBuildObjects + 1);
            }
            measure.state = 2;
            path.pop_back();
        }
    }
    std::map<std::string, std::string> files; // prototype -> its file
    for (const DataFile& file : m_Files)
        if (file.folder == &kStages || file.folder == &kGameObjects)
            files.emplace(file.name, file.entry);
    // Reported on the prototypes no other one builds, where a build starts.
    for (const auto& [name, measure] : measures) {
        if (children.count(name) || !m_PrototypeBases.count(name))
            continue;
        const std::string file = files.count(name) ? files[name] : kGameObjects.pattern;
        if (measure.depth > kMaxBuildDepth) {
            // The deepest way down, to the prototype the game no longer builds.
            std::string refused = name;
            // Steps kMaxBuildDepth levels down, each time to the deepest measured base, with ties
            // kept in list order. For example, with a bound of 3, R -> A -> B -> C -> D ends at C,
            // the first level the game refuses.
            for (size_t level = 0; level < kMaxBuildDepth; ++level) {
                const std::vector<std::string>* bases = basesOf(refused);
                std::string deepest;
                for (const std::string& base : bases ? *bases : std::vector<std::string>())
                    if (measures.count(base) && measures[base].state == 2 &&
                        (deepest.empty() || measures[base].depth > measures[deepest].depth))
                        deepest = base;
                if (deepest.empty())
                    break;
                refused = deepest;
            }
            Add(file, "nests prototypes " + std::to_string(measure.depth) + " deep, past the game's bound of " +
                          std::to_string(kMaxBuildDepth) + ": " + refused + " and what lies below it are not built");
        }
        if (measure.objects > kMaxBuildObjects)
            Add(file, "makes more than " + std::to_string(kMaxBuildObjects) +
                          " objects in one build, the game's bound: the rest are not built");
    }

    // A stage holds its own build, its generator's areas, and the terrain each area's factory
    // builds when it starts: every object counts against the stage's bound.
    auto objectsOf = [&](const std::string& name) {
        auto it = measures.find(name);
        return it == measures.end() || it->second.state != 2 ? size_t(0) : it->second.objects;
    };
    // The objects in one built "terrain_template", at least 1 so terrain always counts. For
    // example, a template with two children gives 3 per segment, so a 5-point polyline adds 4 * 3
    // = 12.
    const size_t segment = std::max<size_t>(1, objectsOf("terrain_template"));
    std::map<std::string, size_t> held; // a prototype's tree with its terrain
    // Memoised: the prototype's own tree, plus its own terrain, plus the terrain of each base it
    // builds directly (one level only), clamped like the other counts.
    auto withTerrain = [&](const std::string& name) {
        auto it = held.find(name);
        if (it != held.end())
            return it->second;
        size_t total = objectsOf(name) + TerrainObjects(name, segment);
        if (const std::vector<std::string>* bases = basesOf(name))
            for (const std::string& base : *bases)
                total += TerrainObjects(base, segment);
        return held[name] = std::min(total, kMaxStageObjects + 1);
    };
    for (const auto& [stage, file] : m_StageFiles) {
        size_t total = withTerrain(stage);
        std::vector<std::string> areas;
        // A listed generator builds all of its areas. Otherwise the largest area is multiplied by
        // the quests' count, and a stage with no count adds 0. For example, areas of 40 and 90
        // objects with 3 asked for add 270.
        if (GeneratorAreas(stage, areas)) {
            for (const std::string& area : areas)
                total += withTerrain(area);
        } else if (!areas.empty()) {
            // Drawn by rules: as many of the largest as the quests ask for.
            size_t largest = 0;
            for (const std::string& area : areas)
                largest = std::max(largest, withTerrain(area));
            auto asked = m_QuestAreaCounts.find(stage);
            total += largest * (asked == m_QuestAreaCounts.end() ? 0 : asked->second);
        }
        if (total > kMaxStageObjects)
            Add(file, "builds more than " + std::to_string(kMaxStageObjects) +
                          " objects with its areas and terrain, past the game's bound for one stage: the rest are "
                          "not built");
    }
}

// For each stage, counts colliders at identical positions across its own tree and the areas of a
// listed generator. It then sums the touching pairs those piles make.
void Checker::CheckColliderPiles()
{
    for (const auto& [stage, file] : m_StageFiles) {
        std::map<std::pair<float, float>, size_t> spots;
        // A single budget is shared by the stage and all its areas, bounding how many objects are
        // visited.
        size_t budget = kMaxStageObjects;
        if (PushGlobal(stage.c_str()) == LUA_TTABLE)
            GatherColliders("", 0.0f, 0.0f, 0, budget, spots);
        lua_settop(L, 0);
        std::vector<std::string> areas;
        if (GeneratorAreas(stage, areas))
            for (size_t k = 0; k < areas.size(); ++k) {
                if (PushGlobal(areas[k].c_str()) == LUA_TTABLE)
                    GatherColliders("", 512.0f + 1024.0f * static_cast<float>(k), 256.0f, 0, budget, spots);
                lua_settop(L, 0);
            }
        // Bodies on one spot overlap whatever their sizes. Layers are left aside: a pile whose
        // layers would not pair it is reported too, being one mask away from the budget.
        size_t pairs = 0, most = 0;
        std::pair<float, float> where;
        for (const auto& [spot, count] : spots) {
            // n bodies on one spot give n(n-1)/2 pairs; 10 bodies give 45. Spots match only on
            // exactly equal coordinates.
            pairs += count * (count - 1) / 2;
            // A strict `>` keeps the first largest pile in map order, that is, the lowest x and
            // then the lowest y.
            if (count > most) {
                most = count;
                where = spot;
            }
        }
        if (pairs > kMaxPairsPerStep) {
            std::ostringstream at;
            at << "(" << where.first << ", " << where.second << ")";
            Add(file, "places " + std::to_string(most) + " colliders on one spot " + at.str() + ", " +
                          std::to_string(pairs) + " touching pairs in all: past the " +
                          std::to_string(kMaxPairsPerStep) +
                          " a collision step tests, the rest of its contacts would be lost");
        }
    }
}

// Expects the object's table on top. `base` names its prototype, and `x` and `y` arrive as the
// parent's position. The object's offset is added, at most one collider spot is counted, and the
// walk recurses into the children of both instance and prototype. Each object visited takes one
// unit of `budget`. The stack is restored to its entry height.
void Checker::GatherColliders(const std::string& base, float x, float y, int depth, size_t& budget,
                              std::map<std::pair<float, float>, size_t>& spots)
{
    if (depth > 64 || budget == 0)
        return;
    --budget;
    const int object = lua_gettop(L);
    // PushGlobal pushes a value even when it is not a table, so that value is popped. When `base`
    // is empty, nothing is pushed.
    const bool hasBase = !base.empty() && PushGlobal(base.c_str()) == LUA_TTABLE;
    if (!hasBase && !base.empty())
        lua_pop(L, 1);
    // A slot of 0 marks "no prototype", and both loops skip it.
    const int templ = hasBase ? lua_gettop(L) : 0;
    // The instance's own position and collider first, then its prototype's.
    bool collider = false, placed = false;
    for (const int table : {object, templ}) {
        if (table == 0)
            continue;
        // Resets the stack above both tables before each pass, discarding what LuaPushPath left.
        lua_settop(L, std::max(object, templ));
        lua_pushvalue(L, table);
        if (LuaPushPath(L, "components")) {
            if (lua_istable(L, -1)) {
                for (const ClassKey* kind : kColliders) {
                    lua_pushstring(L, kind->Name);
                    lua_rawget(L, -2);
                    collider = collider || lua_istable(L, -1);
                    lua_pop(L, 1);
                }
                // `placed` lets only the first table with a position contribute, so an instance's
                // position is not added on top of its prototype's.
                if (!placed && LuaPushPath(L, (Transform::s_Class.Text + ".position").c_str())) {
                    if (lua_istable(L, -1)) {
                        placed = true;
                        // `x` and `y` are by-value parameters, so the offset reaches only this
                        // object's spot and the calls for its children.
                        for (const auto& [key, axis] : {std::pair{"x", &x}, std::pair{"y", &y}}) {
                            lua_pushstring(L, key);
                            lua_rawget(L, -2);
                            if (lua_isnumber(L, -1))
                                *axis += static_cast<float>(lua_tonumber(L, -1));
                            lua_pop(L, 1);
                        }
                    }
                }
            }
        }
    }
    lua_settop(L, std::max(object, templ));
    // An object counts once however many collider kinds it has.
    if (collider)
        ++spots[{x, y}];
    // Children of both instance and prototype are walked, so an instance's children add to its
    // prototype's rather than replacing them.
    for (const int table : {object, templ}) {
        if (table == 0)
            continue;
        lua_settop(L, std::max(object, templ));
        lua_pushvalue(L, table);
        if (!LuaPushPath(L, "children") || !lua_istable(L, -1))
            continue;
        const int children = lua_gettop(L);
        const int count = static_cast<int>(std::min<size_t>(lua_rawlen(L, children), kMaxStageObjects));
        for (int i = 1; i <= count && budget > 0; ++i) {
            lua_settop(L, children);
            lua_rawgeti(L, children, i);
            if (!lua_istable(L, -1))
                continue;
            lua_pushliteral(L, "base_script");
            lua_rawget(L, -2);
            const std::string child = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
            lua_pop(L, 1);
            // Stops walking the remaining children if the Lua stack cannot grow for the next
            // level.
            if (!lua_checkstack(L, 8))
                break;
            GatherColliders(child, x, y, depth + 1, budget, spots);
        }
    }
    lua_settop(L, object);
}

// Sums `points - 1` segments over every polyline row of the prototype's terrain, with points
// capped at kMaxPolylinePoints. A row of 3 points and a row of 1 point give 2 segments. The result
// is that sum times `segmentObjects`, clamped to the stage bound plus one. The whole stack is
// cleared on return.
size_t Checker::TerrainObjects(const std::string& prototype, size_t segmentObjects)
{
    size_t segments = 0;
    if (PushGlobal(prototype.c_str()) == LUA_TTABLE &&
        LuaPushPath(L, ("components." + TerrainFactory::s_Class.Text + ".terrain").c_str())) {
        if (lua_istable(L, -1))
            for (int r = 1; r <= static_cast<int>(std::min<size_t>(lua_rawlen(L, -1), 1u << 20)); ++r) {
                lua_rawgeti(L, -1, r);
                if (lua_istable(L, -1)) {
                    lua_pushliteral(L, "polyline");
                    lua_rawget(L, -2);
                    const size_t points = lua_istable(L, -1)
                                              ? std::min<size_t>(lua_rawlen(L, -1), TerrainFactory::kMaxPolylinePoints)
                                              : 0;
                    segments += points >= 2 ? points - 1 : 0;
                    lua_pop(L, 1);
                }
                lua_pop(L, 1);
            }
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    return std::min(segments * segmentObjects, kMaxStageObjects + 1);
}

// Appends each string in the generator's "areas" (up to kMaxAreaCount) to `areas` without clearing
// it first, skipping entries that are not strings. Returns true only when "generateType" is a
// number other than 0. Areas are appended even when it returns false. The whole stack is cleared
// on return.
bool Checker::GeneratorAreas(const std::string& prototype, std::vector<std::string>& areas)
{
    bool listed = false;
    if (PushGlobal(prototype.c_str()) == LUA_TTABLE &&
        LuaPushPath(L, ("components." + StageGenerator::s_Class.Text).c_str())) {
        if (lua_istable(L, -1)) {
            lua_pushliteral(L, "generateType");
            lua_rawget(L, -2);
            listed = lua_isnumber(L, -1) && lua_tonumber(L, -1) != 0;
            lua_pop(L, 1);
            lua_pushliteral(L, "areas");
            lua_rawget(L, -2);
            if (lua_istable(L, -1))
                for (int i = 1;
                     i <= static_cast<int>(std::min<size_t>(lua_rawlen(L, -1), StageGenerator::kMaxAreaCount)); ++i) {
                    lua_rawgeti(L, -1, i);
                    if (lua_type(L, -1) == LUA_TSTRING)
                        areas.push_back(lua_tostring(L, -1));
                    lua_pop(L, 1);
                }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    return listed;
}

} // namespace datacheck

// The data checker's state and rules: one class whose rules are defined by family across the
// files of this folder: running the data files (Files.cpp), the asset tables (Tables.cpp), the
// animation tables (Animations.cpp), the quests (Quests.cpp), the object tables (Objects.cpp),
// the components' keys and their own rules (Components.cpp), the rules across objects and
// files (CrossObject.cpp), the bounds of what a stage builds (StageBounds.cpp), and the run
// that orders them (DataCheck.cpp). The files the game decodes are AssetCheck's.
#pragma once

#include "AssetCheck.h"
#include "ComponentClasses.h"
#include "DataCheck.h"

#include "System/Graphics/AtlasTable.h"
#include "System/Graphics/TextureTable.h"
#include "World/AccessoryTable.h"
#include "World/ComponentFactory.h"
#include "World/TextTable.h"

#include <functional>
#include <lua.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct LuaKeys;

namespace datacheck {

// The data folders in the order the world state reads them. A folder whose files all set one
// fixed global names it; the others' files each set the global named like the file.
struct DataFolder {
    const char* pattern;
    const char* fixedGlobal;
    bool namedGlobal;
};
inline const DataFolder kPrerequisites = {"assets.v1/scripts/prerequisites/", nullptr, false};
inline const DataFolder kTextures = {"assets.v1/scripts/textures/", "texture_table", false};
inline const DataFolder kTexts = {"assets.v1/scripts/text/", nullptr, true};
inline const DataFolder kAtlases = {"assets.v1/scripts/atlases/", "spriteSheet", false};
inline const DataFolder kAnimations = {"assets.v1/scripts/animations/", "animation_table", false};
inline const DataFolder kAccessories = {"assets.v1/scripts/accessory", nullptr, true};
inline const DataFolder kQuests = {"assets.v1/scripts/quest/", nullptr, true};
inline const DataFolder kStages = {"assets.v1/scripts/stage/", nullptr, true};
inline const DataFolder kGameObjects = {"assets.v1/scripts/game_objects/", nullptr, true};
inline const DataFolder* const kFolders[] = {&kPrerequisites, &kTextures, &kTexts,  &kAtlases,    &kAnimations,
                                             &kAccessories,   &kQuests,   &kStages, &kGameObjects};

// The names the game's code looks up by name.
inline const char* const kTitleStage = "stage_TitleScene";
inline const char* const kRequiredQuests[] = {"vididezare", "quest501"};
struct TaggedPrototype {
    const char* prototype;
    const char* tag;
};
inline const TaggedPrototype kRequiredTaggedPrototypes[] = {{"camera", "GameCamera"}, {"ui_camera", "UICamera"}};

inline constexpr const char* kTerrainTemplate = "terrain_template";
// The player, which a stage's quest controller places.
inline constexpr const char* kPlayerPrototype = "gameobj_player_pemba";

// Ability slots of an accessory; columns of an animation grid.
inline constexpr double kAbilitySlots = 19;
inline constexpr int kMaxGridColumns = 127;

struct DataFile {
    std::string entry; // archive name, no extension
    std::string name;  // after the last '/'
    const DataFolder* folder = nullptr;
    bool ran = false; // loaded and ran to its end
};

std::string TypeName(lua_State* L, int index);
// A table key as the findings show it: a string in quotes, a number, or its kind.
std::string KeyText(lua_State* L, int index);
std::string StripExtension(const std::string& name);

class Checker {
public:
    explicit Checker(const std::string& game) : m_Game(game) {}
    std::vector<DataFinding> Run(DataCounts* counts);

private:
    void Add(const std::string& file, const std::string& reason) { m_Findings.push_back({file, reason}); }
    void Warn(const std::string& file, const std::string& reason) { m_Findings.push_back({file, reason, true}); }

    void Mount();
    void ListFiles();
    void RunFile(DataFile& file);
    // The globals the file's own table at the index set, moved into the shared globals.
    std::set<std::string> ApplyGlobals(int env);
    // Pushes the global; returns its Lua type.
    int PushGlobal(const char* name);
    // Reports every table with a metatable that the value at the index holds (itself included,
    // walked raw, each table once, up to a depth), and takes the metatables off: the game reads
    // data raw and refuses such tables, and the checker's own reads then run none of the data's
    // code.
    void StripMetatables(const std::string& file, int index, const std::string& where);

    // Integer items 1..n of the table on top, each pushed in turn for fn(i). Keys that are not
    // list positions and holes below the largest position are findings.
    void ForEachItem(const std::string& file, const std::string& where, const std::function<void(int)>& fn);
    // Each string key of the table on top with its value pushed; other keys are findings.
    void ForEachStringKey(const std::string& file, const std::string& where,
                          const std::function<void(const std::string&)>& fn);
    // A field that must be there with the given Lua type; a finding otherwise. Leaves the stack.
    bool RequireField(const std::string& file, const std::string& where, const char* key, int type,
                      const char* hint = nullptr);

    // The keys of the table on top that its rows do not declare: each a finding. Kinds and
    // required keys of these tables are judged by the rules of each table, in the game's words.
    void CheckUnknownKeys(const std::string& file, const std::string& where, const LuaKeys& keys);
    void CheckTextures(const DataFile& file);
    void CheckText(const DataFile& file);
    void CheckAtlas(const DataFile& file);
    void CheckAnimations(const DataFile& file);
    void CheckClip(const std::string& file, const std::string& clip);
    void CheckAccessory(const DataFile& file);
    void CheckQuest(const DataFile& file);
    // The quest's "enemyList" (the table on top): what the director and the boss battle make.
    void CheckEnemyList(const std::string& file);
    // A fighter the quest makes from the name at `key` of the table on top: it must be a
    // prototype with an actor (with an EnemyController when `enemy`).
    void CheckQuestFighter(const std::string& file, const std::string& what, bool enemy);
    void CheckPrototype(const DataFile& file);
    // `base` is the prototype an instance is built from ("" for a prototype's own table).
    void CheckObjectKeys(const std::string& file, const std::string& where, bool instance,
                         std::vector<std::string>& bases, const std::string& base = "");
    // The component class names of a prototype's own table.
    ClassSet PrototypeComponents(const std::string& prototype);
    void CheckPrototypeCycles();
    // The game stops a build past a nesting depth and a number of objects, and a stage past a
    // number of objects however many builds make them.
    void CheckBuildBounds();
    // The objects a prototype's own TerrainFactory builds (a segment per pair of points, each a
    // terrain_template of `segmentObjects`), and its own StageGenerator's areas and layout.
    size_t TerrainObjects(const std::string& prototype, size_t segmentObjects);
    bool GeneratorAreas(const std::string& prototype, std::vector<std::string>& areas);
    // Colliders a stage places on one spot touch each other: more pairs among them than the
    // collision step hands on in one frame are reported.
    void CheckColliderPiles();
    // The collider positions of an object's tree (its table on top, built from `base`), from
    // its parent's position; `budget` bounds the objects walked.
    void GatherColliders(const std::string& base, float x, float y, int depth, size_t& budget,
                         std::map<std::pair<float, float>, size_t>& spots);
    void CheckRequiredNames();
    // Stage-coloured trails below stages without a generator; after every prototype is read.
    void CheckStageColorTrails();
    // A UI root's panels (its own children list): one per tag, and those opened by tag inactive.
    void CheckUIPanels(const std::string& file, const std::string& where);
    // The object table on top names the component itself (not through its base).
    bool HasOwnComponent(const ClassKey& component);
    // Pushes the component's table of the object table on top, else of its base prototype's;
    // nil when neither has it.
    void PushComponentTable(const ClassKey& component, const std::string& base);
    // The stranger's exit state is a state of the enemy machine beside it.
    void CheckStrangerExit(const std::string& file, const std::string& where, const std::string& base);
    // A field of the object table on top as text (numbers in Lua's form), else of the base
    // prototype's table; "" when neither has it.
    std::string ObjectField(const char* key, const std::string& base);
    // A StageGenerator's table on top: a fixed layout places its areas and nothing else.
    void CheckStageLayout(const std::string& file, const std::string& where);
    // The parameter table of one component, on top of the stack.
    void CheckComponent(const std::string& file, const std::string& where, TypeKey component);
    // The table on top against the keys its component states (kinds, ranges, required keys,
    // unknown keys, and the names that must refer to something), read by the component's own
    // reader so that a value used instead is the game's.
    void CheckDeclaredKeys(const std::string& file, const std::string& where, TypeKey component);
    // "initState" and every transition target are states of the machine.
    void CheckEnemyMachine(const std::string& file, const std::string& where);
    // Every shot's bullet prototype exists; every timeline entry names a shot of "createShots".
    void CheckBulletPattern(const std::string& file, const std::string& where);
    // The object table on top holds a BackgroundLayer (or its base does): its sprite and atlas,
    // with the base's components where the table has none of its own.
    void CheckBackdrop(const std::string& file, const std::string& where, const std::string& base);
    // Stages whose tree shows a backdrop but has no game camera to follow.
    void CheckBackdropCameras();
    // Every floor of an area's terrain (a line running left to right, flat or sloped) has a
    // sprite of the area's children along its whole length: the player sees what he stands on.
    void CheckTerrainIsDrawn();
    // A number field of the table on top, or `fallback`.
    float NumberField(const char* key, float fallback);

    bool IsComponentClass(const std::string& name);
    bool HasTableField(const char* key)
    {
        lua_getfield(L, -1, key);
        const bool table = lua_istable(L, -1);
        lua_pop(L, 1);
        return table;
    }
    bool IsPrototype(const std::string& name) const { return m_Prototypes.count(name) != 0; }

    std::string m_Game;
    std::vector<DataFinding> m_Findings;
    AssetCheck m_Assets{m_Findings};
    std::vector<DataFile> m_Files;
    lua_State* L = nullptr;
    // The object tables CheckObjectKeys is inside of, outermost first: a table met again there
    // is a cycle, and the walk stops at the game's build depth.
    std::vector<const void*> m_ObjectPath;
    std::set<std::string> m_LibraryGlobals;
    std::set<std::string> m_SharedNames;                              // file names that more than one file has
    std::map<std::string, std::string> m_GlobalOwners;                // global -> the file that set it
    std::map<std::string, std::vector<std::string>> m_PrototypeBases; // prototype -> base_script names
    std::set<std::string> m_Prototypes;
    std::set<std::string> m_Quests;
    std::map<std::string, std::string> m_SpriteOwners; // atlas sprite -> sheet file
    std::unique_ptr<TextureTable> m_pTextures;
    std::unique_ptr<AtlasTable> m_pAtlas;
    std::unique_ptr<AccessoryTable> m_pAccessories;
    ComponentFactory m_Factory;
    TextTable m_Texts; // the texts as the game reads them, first file first
    std::set<std::string> m_Clips;
    bool m_bBuildsTerrain = false; // some prototype has a TerrainFactory
    // Per prototype: what its tables show, and the prototypes it builds or places (children,
    // generator areas, landscape).
    struct PrototypeFacts {
        bool backdrop = false;
        bool gameCamera = false;
        bool questController = false; // on its root: places the stage's cameras
        std::set<std::string> reaches;
    };
    std::map<std::string, PrototypeFacts> m_Facts;
    std::string m_CurrentPrototype;
    bool m_bStageRoot = false;                       // the table being checked is a stage's root object
    std::set<std::string> m_StageColorTrails;        // prototypes whose trail takes the stage's colour
    std::map<std::string, std::string> m_StageFiles; // stage prototype -> its file
    std::map<std::string, size_t> m_QuestAreaCounts; // stage -> the most areas a quest asks of it
    std::set<std::string> m_CameraTags;              // tags of the objects that carry a Camera2D
    struct UIRootCamera {
        std::string file, where, key, camera;
    };
    std::vector<UIRootCamera> m_UIRootCameras;
    struct StageTabStage {
        std::string file, where, key, stage;
    };
    std::vector<StageTabStage> m_StageTabStages;                  // the stage names of the quest select tabs
    std::set<std::string> m_QuestStageNames;                      // the stages the quests are played on
    std::map<std::string, std::set<std::string>> m_PrototypeTags; // prototype -> tags written in it
    struct TaggedChildren {
        std::string file, where, prototype;
        std::vector<std::pair<std::string, std::string>> tags; // key, tag
    };
    std::vector<TaggedChildren> m_TaggedChildren; // screens that find their parts by tag
    struct PieceTable {
        std::string file, where, prototype, tag;
    };
    std::vector<PieceTable> m_PieceTables; // the level piece tables of the upgrade rows, by tag
    struct TagUse {
        std::string file, where, prototype, key, tag;
    };
    std::vector<TagUse> m_TableReads; // tables a screen reads at opening, by tag
    std::vector<TagUse> m_WidgetTags; // neighbours and targets the UI widgets name
    struct TaggedTable {
        std::string prototype, tag;
        bool onStart;
        std::vector<std::string> inactiveCells; // prototypes of the cells built inactive
    };
    // The prototypes of the cells an object table on top builds inactive: its base's children,
    // then its own, as the scene builds them.
    std::vector<std::string> InactiveCells(const std::string& base);
    std::vector<TaggedTable> m_UITables; // every tagged UITable and whether it lays out at Start
    std::set<std::string> m_UIPanels;    // prototypes of the UI roots' children
    std::set<std::string> Subtree(const std::string& prototype);
    void CheckUITags();
    // Each part a screen finds by tag is an object of its tree.
    void CheckTaggedParts();
    // Each stage a quest select tab lists is played by some quest; each camera a UI tree or a
    // renderer names is the tag of an object with a camera.
    void CheckStageTabsAndCameras();
    // Every piece of an upgrade row's table needs the atlas its sprite is set on and the tween
    // that blinks it.
    void CheckPieceTables();
};

} // namespace datacheck

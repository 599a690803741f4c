// The sprite atlas (AtlasTable).
#include "System/Graphics/AtlasTable.h"

#include <memory>

#include <lua.hpp>

#include "System/Common/Log.h"
#include "System/Common/StringUtil.h"
#include "System/Graphics/TableScripts.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/LuaTableReader.h"

AtlasTable* g_pAtlasTable = nullptr;

namespace {

// Only the part after the last dot is dropped: "hero.png" gives "hero".
std::string WithoutExtension(const std::string& name)
{
    std::string extension, base;
    SplitExtension(name, extension, base);
    return base;
}

// A sprite as the sheet writes it; a rectangle or size left out reads 0.
struct SheetSprite {
    std::string name;
    float sourceX = 0.0f, sourceY = 0.0f, sourceWidth = 0.0f, sourceHeight = 0.0f;
    float originalWidth = 0.0f, originalHeight = 0.0f;
    float uvX = 0.0f, uvY = 0.0f, uvWidth = 0.0f, uvHeight = 0.0f;
};

struct Sheet {
    std::string texture;
    float width = 0.0f;
    float height = 0.0f;
    std::vector<SheetSprite> sprites;

    // Each list element appends a new SheetSprite and reads that element's keys into it; the index
    // is not used.
    void ReadSprite(const LuaKeyReader& in, size_t) { in.Into(&sprites.emplace_back()).ReadBound(); }
};

const LuaKeys kSheetSizeKeys{
    "size",
    {
        LuaKey::Number<&Sheet::width>("width"),
        LuaKey::Number<&Sheet::height>("height"),
    },
};
const LuaKeys kSourceRectKeys{
    "rect",
    {
        LuaKey::Number<&SheetSprite::sourceX>("x"),
        LuaKey::Number<&SheetSprite::sourceY>("y"),
        LuaKey::Number<&SheetSprite::sourceWidth>("width"),
        LuaKey::Number<&SheetSprite::sourceHeight>("height"),
    },
};
const LuaKeys kOriginalSizeKeys{
    "size",
    {
        LuaKey::Number<&SheetSprite::originalWidth>("width"),
        LuaKey::Number<&SheetSprite::originalHeight>("height"),
    },
};
const LuaKeys kUvRectKeys{
    "rect",
    {
        LuaKey::Number<&SheetSprite::uvX>("x"),
        LuaKey::Number<&SheetSprite::uvY>("y"),
        LuaKey::Number<&SheetSprite::uvWidth>("width"),
        LuaKey::Number<&SheetSprite::uvHeight>("height"),
    },
};
const LuaKeys kSheetSpriteKeys{
    "sprite",
    {
        LuaKey::String<&SheetSprite::name>("name"),
        LuaKey::Table("sourceRect", kSourceRectKeys),
        LuaKey::Table("originalSize", kOriginalSizeKeys),
        LuaKey::Table("uvRect", kUvRectKeys),
    },
};

} // namespace

// The sheet's top-level keys: the texture name, its size table and the list of sprites, each read
// with kSheetSpriteKeys.
const LuaKeys AtlasTable::s_Keys{
    "spriteSheet",
    {
        LuaKey::String<&Sheet::texture>("texture"),
        LuaKey::Table("textureSize", kSheetSizeKeys),
        LuaKey::ListOf<&Sheet::ReadSprite>("sprites", kSheetSpriteKeys),
    },
};

AtlasTable::~AtlasTable() { Destroy(); }

void AtlasTable::LoadFolder(const std::string& folder)
{
    // The callback reads the script's result from the top of the Lua stack, as ReadSpriteSheet
    // checks index -1.
    LoadTableScripts(folder, "spriteSheet",
                     [this](lua_State* L, const std::string& name) { ReadSpriteSheet(L, name); });
}

void AtlasTable::ReadSpriteSheet(lua_State* L, const std::string& scriptName)
{
    // A script whose result is not a table is skipped without a message.
    if (!lua_istable(L, -1))
        return;
    Sheet sheet;
    LuaKeyReader(L, s_Keys, scriptName, &sheet).ReadBound();
    // The sprite rectangles are divided by the sheet's size: without a size every one of them
    // would come out infinite.
    if (!(sheet.width > 0.0f) || !(sheet.height > 0.0f)) {
        LOG_ERROR << "Sprite sheet " << scriptName << ": the texture size of " << sheet.texture
                  << " is missing or not positive; its sprites are left out.";
        return;
    }
    // Every sprite of the sheet gets the same texture id, the hash of the texture name without its
    // extension.
    const NameId textureId = HashName(WithoutExtension(sheet.texture));
    for (const SheetSprite& sprite : sheet.sprites) {
        auto entry = std::make_unique<AtlasEntry>();
        entry->name = WithoutExtension(sprite.name);
        entry->textureId = textureId;
        // UVs become fractions of the sheet: uvX 256 on a 1024-wide sheet gives 0.25.
        entry->u0 = sprite.uvX / sheet.width;
        entry->v0 = sprite.uvY / sheet.height;
        entry->du = sprite.uvWidth / sheet.width;
        entry->dv = sprite.uvHeight / sheet.height;
        entry->sourceWidth = LuaTruncateToInt32(sprite.sourceWidth);
        entry->sourceHeight = LuaTruncateToInt32(sprite.sourceHeight);
        entry->originalWidth = LuaTruncateToInt32(sprite.originalWidth);
        entry->originalHeight = LuaTruncateToInt32(sprite.originalHeight);
        // The offset is the source rectangle's centre minus the original image's centre: sourceX
        // 4, sourceWidth 20 and originalWidth 32 give 4 + 10 - 16 = -2.
        entry->offsetX = (sprite.sourceX + sprite.sourceWidth / 2.0f) - sprite.originalWidth / 2.0f;
        entry->offsetY = (sprite.sourceY + sprite.sourceHeight / 2.0f) - sprite.originalHeight / 2.0f;
        // Add drops a sprite whose name is already in the table.
        Add(std::move(entry));
    }
}

void AtlasTable::Add(std::unique_ptr<AtlasEntry> entry)
{
    // Entries are keyed by the hash of the name and the first one wins; a rejected entry is freed
    // when its unique_ptr goes out of scope.
    const NameId key = HashName(entry->name);
    if (!m_Entries.emplace(key, entry.get()).second)
        return;
    // Ownership moves to m_List only once the map has taken the key; Destroy deletes through
    // m_List.
    m_List.push_back(entry.release());
}

const AtlasEntry* AtlasTable::Find(NameId id) const
{
    auto it = m_Entries.find(id);
    // An unknown id gives null.
    return it == m_Entries.end() ? nullptr : it->second;
}

void AtlasTable::Destroy()
{
    // m_Entries holds the same pointers as m_List, so only the list is deleted and the map is just
    // cleared.
    for (AtlasEntry* entry : m_List)
        delete entry;
    m_List.clear();
    m_Entries.clear();
}

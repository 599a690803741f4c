// Named lists of text lines (Shift-JIS), keyed by the name id of a text file's table key (TextTable).
#include "World/TextTable.h"

#include <lua.hpp>

#include "World/DataTableLoader.h"

TextTable* g_pTextTable = nullptr;

void TextTable::Load(const std::string& folder)
{
    LoadDataTableFolder(
        folder, [this](lua_State* L, const std::string& tableName, const std::string&) { ReadTable(L, tableName); });
}

const LuaKeys TextTable::s_Keys{
    "text",
    {
        LuaKey::AnyKey(LuaKey::List("*", LuaKind::String)),
    },
};

void TextTable::ReadTable(lua_State* L, const std::string& fileName)
{
    const LuaKeyReader in(L, s_Keys, fileName);
    in.ForEachKey([&](const std::string& key) {
        // A value that is no list adds no text: the lines looked up under its key stay missing.
        const bool list = in.Holds(key.c_str(), LuaKind::List);
        std::vector<std::string> lines = in.Strings(key.c_str());
        if (list)
            Insert(HashName(key), std::move(lines));
    });
}

bool TextTable::Insert(NameId key, std::vector<std::string> lines)
{
    return m_Texts.emplace(key, std::move(lines)).second;
}

const std::vector<std::string>* TextTable::Find(NameId key) const
{
    auto it = m_Texts.find(key);
    return it == m_Texts.end() ? nullptr : &it->second;
}

// Named lists of text lines (Shift-JIS), keyed by the name id of a key of a text file's table.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "System/Common/NameHash.h"
#include "System/Lua/LuaKeys.h"

struct lua_State;

class TextTable {
public:
    // Runs every entry of the folder and reads the table named like each file.
    void Load(const std::string& folder);
    // Reads one file's table (on top of the stack): every key, a name, whose value is a list of
    // lines. A key that is no name, a value that is no list and a line that is no text are
    // refused with an error naming the file and the key (a refused line reads "").
    void ReadTable(lua_State* L, const std::string& fileName);
    // The keys of a text file's table: names the data chooses, each a list of lines.
    static const LuaKeys s_Keys;

    // The first list given for a key stays: false when the key is already present.
    bool Insert(NameId key, std::vector<std::string> lines);
    const std::vector<std::string>* Find(NameId key) const;
    size_t GetCount() const { return m_Texts.size(); }

private:
    std::unordered_map<NameId, std::vector<std::string>> m_Texts;
};

extern TextTable* g_pTextTable;

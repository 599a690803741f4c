// Equipment the player can own (AccessoryTable).
#include "World/AccessoryTable.h"

#include <algorithm>

#include <lua.hpp>

#include "System/Common/Log.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/LuaTableReader.h"
#include "World/DataTableLoader.h"

// Create inserts its record under this key, so a data table of that name that ReadTable meets
// afterwards is skipped.
const NameId g_nDefaultAccessoryKey = HashName("accessory_Empty");
AccessoryTable* g_pAccessoryTable = nullptr;

void AccessoryTable::Create()
{
    auto record = std::make_unique<AccessoryRecord>();
    record->m_nAccessoryId = 0;
    // The game's text is Shift-JIS: "no accessory" and "nothing equipped".
    record->m_Name = "\x83\x41\x83\x4e\x83\x5a\x83\x54\x83\x8a\x82\xc8\x82\xb5";
    record->m_Explanation = "\x91\x95\x94\xf5\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1";
    // Insert keeps the first record given for a key, so Create must run before Load for this
    // record to stay; run after a table of the same name, this record is dropped.
    Insert(g_nDefaultAccessoryKey, std::move(record));
}

void AccessoryTable::Clear()
{
    m_Records.clear();
    // clear alone keeps the bucket array allocated; swapping with an empty map also gives that
    // storage back.
    std::unordered_map<NameId, std::unique_ptr<AccessoryRecord>>().swap(m_Records);
}

bool AccessoryTable::Insert(NameId key, std::unique_ptr<AccessoryRecord> record)
{
    return m_Records.emplace(key, std::move(record)).second;
}

const AccessoryRecord* AccessoryTable::Find(NameId key) const
{
    auto it = m_Records.find(key);
    // Null when no record has the key; the record stays owned by the table and lives until Clear
    // or the table's destruction.
    return it == m_Records.end() ? nullptr : it->second.get();
}

void AccessoryTable::Load(const std::string& prefix)
{
    // The loader's third argument is not used here; each table goes to ReadTable under its own
    // name.
    LoadDataTableFolder(
        prefix, [this](lua_State* L, const std::string& tableName, const std::string&) { ReadTable(L, tableName); });
}

namespace {

// One item of "ability": the slot it fills and what it puts there.
struct AbilityItem {
    int32_t target = 0;
    int32_t pointType = 0;
    float point = 0.0f;
};

const LuaKeys kAbilityKeys{
    "ability",
    {
        LuaKey::Integer<&AbilityItem::target>("target"),
        LuaKey::Integer<&AbilityItem::pointType>("pointType"),
        LuaKey::Number<&AbilityItem::point>("point"),
    },
};

} // namespace

const LuaKeys AccessoryTable::s_Keys{
    "accessory",
    {
        LuaKey::Integer<&AccessoryRecord::m_nAccessoryId>("accessoryId"),
        LuaKey::String<&AccessoryRecord::m_Name>("name"),
        LuaKey::String<&AccessoryRecord::m_Explanation>("explain"),
        LuaKey::ListOf<&AccessoryRecord::ReadAbility>("ability", kAbilityKeys),
    },
};

void AccessoryRecord::ReadAbility(const LuaKeyReader& in, size_t index)
{
    AbilityItem item;
    in.Into(&item).ReadBound();
    // Items naming the same target overwrite one another, so the last in the list wins; slots no
    // item names keep their defaults. The index is 0-based and logged as index + 1.
    if (item.target >= 0 && item.target < kAccessoryAbilityCount)
        m_aAbilities[item.target] = {item.pointType, item.point};
    else
        LOG_WARNING << "accessory " << in.Object() << ": ability " << index + 1 << " has target " << item.target
                    << " outside 0.." << kAccessoryAbilityCount - 1 << "; ignored";
}

void AccessoryTable::ReadTable(lua_State* L, const std::string& tableName)
{
    NameId key = HashName(tableName);
    // A key already present, from Create or an earlier table of the same name, ends the read
    // before the Lua table is touched, so the first definition stays.
    if (m_Records.count(key))
        return;
    auto record = std::make_unique<AccessoryRecord>();
    LuaKeyReader(L, s_Keys, tableName, record.get()).ReadBound();
    Insert(key, std::move(record));
}

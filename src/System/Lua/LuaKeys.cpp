// The keys a reader of a data table reads, stated once as a table of rows (LuaKeys, LuaKeyReader).
#include "System/Lua/LuaKeys.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "System/Common/Log.h"
#include "System/Lua/LuaTableReader.h"

// The single row, "enabled", is a boolean that defaults to true. It is marked ReadBy, so Walk
// skips it and leaves it to the object that reads it.
const LuaKeys g_ComponentTableKeys{
    "component",
    {
        LuaKey::Boolean("enabled", true).ReadBy("the object, which enables the component"),
    },
};

namespace {

// %.14g gives up to 14 significant digits and drops trailing zeros: 0.5 prints as 0.5, and 1e20
// prints as 1e+20.
std::string NumberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.14g", value);
    return text;
}

// Examples: low 0, closed, high 255 gives "from 0 to 255"; low 0, open, high infinite gives "above
// 0"; low infinite, high 10 gives "at most 10"; both ends infinite give "other than 0". lowOpen
// matters only when low is finite.
std::string RangeText(double low, bool lowOpen, double high)
{
    if (low == -HUGE_VAL && high == HUGE_VAL)
        return "other than 0";
    if (low != -HUGE_VAL && high != HUGE_VAL)
        return (lowOpen ? "above " + NumberText(low) + " and at most " : "from " + NumberText(low) + " to ") +
               NumberText(high);
    if (low != -HUGE_VAL)
        return (lowOpen ? "above " : "at least ") + NumberText(low);
    return "at most " + NumberText(high);
}

// The value at the index as the data wrote it, for messages.
std::string ValueText(lua_State* L, int index)
{
    // Numbers print through NumberText and strings through LuaQuoteName, even when they look like
    // numbers. Any other value prints as its type name, such as "a boolean" or "a nil".
    switch (lua_type(L, index)) {
    case LUA_TNUMBER: return NumberText(lua_tonumber(L, index));
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return LuaQuoteName(std::string_view(text, length));
    }
    default: return std::string("a ") + lua_typename(L, lua_type(L, index));
    }
}

// Range is left out on purpose because ValueProblem gives it a branch of its own.
bool IsNumberKind(LuaKind kind) { return kind == LuaKind::Number || kind == LuaKind::Integer || kind == LuaKind::Byte; }

// Why a number cannot be held by a value of the kind at all, whatever its row says, or null:
// a float that is no finite number (infinity, NaN, or past the largest float), an integer whose
// 32 bits are undefined (signed or unsigned as read), a byte past what its 32-bit truncation
// holds (within it, the byte is the low 8 bits: 300 reads 44).
const char* NumberFault(double value, LuaKind kind)
{
    if (!std::isfinite(value))
        return " is no finite number";
    switch (kind) {
    case LuaKind::Number: return std::isfinite(LuaRoundToFloat(value)) ? nullptr : " is past the largest float";
    case LuaKind::Integer:
        // The bounds are open: -2147483648.9 and 4294967295.9 pass, because their truncations fit
        // in 32 bits, while -2147483649 and 4294967296 fail.
        return value > -2147483649.0 && value < 4294967296.0 ? nullptr : " is past what a 32-bit integer holds";
    case LuaKind::Byte:
        // A byte is truncated to a signed 32-bit value, so its upper bound is the signed one:
        // 2147483647.5 passes and 2147483648 fails.
        return value > -2147483649.0 && value < 2147483648.0 ? nullptr : " is past what a 32-bit integer holds";
    default: return nullptr;
    }
}

// Why the value at the index does not suit a value of the kind and range, or "" when it does.
// Numbers are judged as written, before truncation: 300 for a byte is out of 0 to 255 whatever
// it reads as.
std::string ValueProblem(lua_State* L, int index, LuaKind kind, const LuaKey& row, bool* outOfRange = nullptr)
{
    const int type = lua_type(L, index);
    // Number kinds are checked in this order: a number at all (lua_isnumber also accepts numeric
    // strings), finite and within 32 bits, not zero when the row forbids it, then the row's range.
    // Only the last two checks set outOfRange, which Push uses with keepWritten.
    if (IsNumberKind(kind)) {
        if (!lua_isnumber(L, index))
            return ValueText(L, index) + " is no number";
        const double value = lua_tonumber(L, index);
        if (const char* fault = NumberFault(value, kind))
            return ValueText(L, index) + fault;
        // notZero is checked before the range, so 0 is reported as no divisor even where the range
        // would also refuse it.
        if (row.notZero && value == 0.0) {
            if (outOfRange)
                *outOfRange = true;
            return ValueText(L, index) + " is no divisor";
        }
        if (row.HasRange() && !row.InRange(value)) {
            if (outOfRange)
                *outOfRange = true;
            // orZero changes only the wording, for example "is not 0 or from 1 to 10".
            return ValueText(L, index) + " is not " + (row.orZero ? "0 or " : "") +
                   RangeText(row.low, row.lowOpen, row.high);
        }
        return {};
    }
    switch (kind) {
    // A table passes here whatever it holds; RangeAt checks its two ends one by one.
    case LuaKind::Range:
        if (type == LUA_TTABLE)
            return {};
        if (!lua_isnumber(L, index))
            return ValueText(L, index) + " is no number or range";
        if (const char* fault = NumberFault(lua_tonumber(L, index), LuaKind::Number))
            return ValueText(L, index) + fault;
        if (row.HasRange() && !row.InRange(lua_tonumber(L, index)))
            return ValueText(L, index) + " is not " + RangeText(row.low, row.lowOpen, row.high);
        return {};
    // Any value passes, because the boolean reader uses Lua truthiness: only nil and false read as
    // false.
    case LuaKind::Boolean: return {};
    // A Script.hash is a light userdata, and Hash reads its pointer bits as the NameId.
    case LuaKind::Hash:
        if (type != LUA_TLIGHTUSERDATA)
            return ValueText(L, index) + " is no Script.hash";
        return {};
    case LuaKind::String:
    case LuaKind::Name:
        // Numbers are accepted as names because lua_tolstring turns them into text.
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            return ValueText(L, index) + " is no name";
        if (type == LUA_TSTRING) {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            // A zero byte is refused because the String and Name readers take the text as a C
            // string, which would end at the zero.
            if (std::string_view(text, length).find('\0') != std::string_view::npos)
                return ValueText(L, index) + " holds a zero byte";
        }
        return {};
    // Point, Colour, List and Table all land here, and each needs a table.
    default:
        if (type != LUA_TTABLE)
            return ValueText(L, index) + " is no table";
        return {};
    }
}

// This supplies the "used" wording in a report when the caller names no value of its own. It gives
// the row's own default, as the reader falls back to it.
std::string DefaultText(const LuaKey& row)
{
    switch (row.kind) {
    case LuaKind::Number:
    case LuaKind::Integer:
    case LuaKind::Byte:
    case LuaKind::Range: return NumberText(row.fallback);
    case LuaKind::Boolean: return row.fallback != 0.0 ? "true" : "false";
    case LuaKind::String:
    case LuaKind::Name: return std::string("\"") + row.text + "\"";
    // The readers of these write nothing then: what the caller holds stays.
    case LuaKind::Point: return "the point before";
    case LuaKind::Colour: return "the colour before";
    default: return "nothing";
    }
}

// Every reader expects the table it reads from on top of the stack; an empty stack counts as no
// table.
bool TopIsTable(lua_State* L) { return lua_gettop(L) > 0 && lua_type(L, -1) == LUA_TTABLE; }

// Pushes the value of the key from the table on top: a field, or the item of a tuple.
void PushRowValue(lua_State* L, const LuaKeys& keys, const LuaKey& row, const char* key)
{
    // The kOwnItems row stands for the table itself. A copy of the table is pushed, so the
    // caller's later pop leaves the stack as it was.
    if (std::strcmp(row.name, LuaKey::kOwnItems) == 0) {
        lua_pushvalue(L, -1);
        return;
    }
    // In a tuple, a row's value is the item at its 1-based place. IndexOf gives -1 outside tuples,
    // so plain tables read the field by key.
    const int index = keys.IndexOf(&row);
    if (index >= 0) {
        lua_pushinteger(L, index + 1);
        lua_gettable(L, -2);
    } else {
        // The key is used rather than the row's name, because for a "*" row the key is the one the
        // data wrote.
        lua_getfield(L, -1, key);
    }
}

} // namespace

namespace {

// FNV-1a over the key's bytes: only for telling rows apart, never stored in data.
uint32_t KeyHash(std::string_view name)
{
    uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

} // namespace

// m_Names runs parallel to rows: entry i holds the hash and length of row i's name for FindOwn.
// The first row named "*" becomes the catch-all, and any two rows with the same name clear
// m_Unique.
LuaKeys::LuaKeys(const char* owner, std::initializer_list<LuaKey> keys, const LuaKeys* base)
    : owner(owner), rows(keys), base(base)
{
    m_Names.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string_view name(rows[i].name);
        m_Names.push_back({KeyHash(name), static_cast<uint32_t>(name.size())});
        if (m_AnyKey < 0 && name == "*")
            m_AnyKey = static_cast<int>(i);
        for (size_t j = 0; j < i; ++j)
            m_Unique = m_Unique && name != rows[j].name;
    }
}

// fewest is capped at the row count. Example: with 3 rows and shape.fewest 5, fewest is 3, so the
// tuple needs exactly 3 items.
LuaKeys::LuaKeys(const char* owner, std::initializer_list<LuaKey> items, LuaTuple shape) : LuaKeys(owner, items)
{
    tuple = true;
    fewest = std::min(shape.fewest, rows.size());
}

// Hash and length are compared before the bytes, so most rows that do not match cost two integer
// compares. Only this level's rows are searched; Find walks the bases.
const LuaKey* LuaKeys::FindOwn(std::string_view name, uint32_t hash) const
{
    for (size_t i = 0; i < m_Names.size(); ++i)
        if (m_Names[i].hash == hash && m_Names[i].length == name.size() &&
            std::memcmp(rows[i].name, name.data(), name.size()) == 0)
            return &rows[i];
    return nullptr;
}

// When all names are unique, a caller that passes the row's own name pointer (as ReadRow and the
// Take readers pass row.name) is found by pointer alone on this level. Any other pointer, and
// every lookup when names repeat, falls through to the text search.
const LuaKey* LuaKeys::Find(const char* name) const
{
    if (m_Unique)
        for (const LuaKey& row : rows)
            if (row.name == name)
                return &row;
    return Find(std::string_view(name));
}

// Exact names win over catch-alls at any depth: every level is searched by name before any "*" row
// is returned, and the nearest level's "*" row comes first.
const LuaKey* LuaKeys::Find(std::string_view name) const
{
    const uint32_t hash = KeyHash(name);
    for (const LuaKeys* keys = this; keys; keys = keys->base)
        if (const LuaKey* row = keys->FindOwn(name, hash))
            return row;
    for (const LuaKeys* keys = this; keys; keys = keys->base)
        if (keys->m_AnyKey >= 0)
            return &keys->rows[static_cast<size_t>(keys->m_AnyKey)];
    return nullptr;
}

// The pointer range check counts only rows of this very LuaKeys, not a base's, and gives -1 for
// anything that is not a tuple.
int LuaKeys::IndexOf(const LuaKey* row) const
{
    if (!tuple || row < rows.data() || row >= rows.data() + rows.size())
        return -1;
    return static_cast<int>(row - rows.data());
}

// The array is indexed by the enum's value, so the names must stay in LuaKind's order.
const char* LuaKindName(LuaKind kind)
{
    static const char* const kNames[] = {"number", "integer", "byte", "boolean", "string",          "name",
                                         "point",  "colour",  "list", "table",   "number or range", "hash"};
    return kNames[static_cast<size_t>(kind)];
}

// The array is indexed by the enum's value, so the names must stay in LuaRef's order.
const char* LuaRefName(LuaRef ref)
{
    static const char* const kNames[] = {"nothing",   "prototype", "animation clip", "atlas sprite", "texture",
                                         "sound",     "movie",     "state",          "tag",          "tag of the panel",
                                         "table tag", "camera",    "quest stage",    "tag",          "image"};
    return kNames[static_cast<size_t>(ref)];
}

// The reader.

LuaKeyReader::LuaKeyReader(lua_State* L, const LuaKeys& keys, std::string object, void* target, const void* targetType,
                           LuaKeySink* sink, std::string path)
    : m_L(L), m_Keys(keys), m_Object(std::move(object)), m_Target(target), m_TargetType(targetType), m_Sink(sink),
      m_Path(std::move(path))
{
}

// The nested reader shares the stack, object, target and sink but has its own keys and path.
// m_Unjudged carries over, so a leftover walk stays a leftover walk in nested tables.
LuaKeyReader LuaKeyReader::Nested(const LuaKeys& keys, const std::string& path) const
{
    LuaKeyReader nested(m_L, keys, m_Object, m_Target, m_TargetType, m_Sink, path);
    nested.m_Unjudged = m_Unjudged;
    return nested;
}

// This tests whether some reader already read this key's full path under the sink, since Push
// records each path it reads. Without a sink it is always false.
bool LuaKeyReader::Judged(const std::string& key) const { return m_Sink && m_Sink->judged.count(PathOf(key)) != 0; }

std::string LuaKeyReader::PathOf(const std::string& key) const
{
    // A tuple's item is named by its place, also where the key goes on ("names[2]").
    if (m_Keys.tuple) {
        // end is the first '[' or '.', or npos when there is neither. Example: path "door" and key
        // "size.x", where "size" is the tuple's second row, gives "door[2].x".
        const size_t end = std::min(key.find('['), key.find('.'));
        if (const int index = m_Keys.IndexOf(m_Keys.Find(key.substr(0, end))); index >= 0)
            return m_Path + "[" + std::to_string(index + 1) + "]" + (end == std::string::npos ? "" : key.substr(end));
    }
    // An empty key or kOwnItems names the table itself.
    if (key.empty() || key == LuaKey::kOwnItems)
        return m_Path;
    if (key[0] == '[')
        return m_Path + key;
    // Top-level keys take no leading dot: path "" with key "speed" gives "speed", and path "unit"
    // gives "unit.speed".
    return m_Path.empty() ? key : m_Path + "." + key;
}

// A Used holds only a view of its text, so the text must outlive it. The callers here pass
// literals or arguments that live through the call.
LuaKeyReader::Used LuaKeyReader::Used::Text(std::string_view text)
{
    Used used;
    used.form = Form::Text;
    used.text = text;
    return used;
}

LuaKeyReader::Used LuaKeyReader::Used::Number(double value)
{
    Used used;
    used.form = Form::Number;
    used.number = value;
    return used;
}

LuaKeyReader::Used LuaKeyReader::Used::Quoted(std::string_view text)
{
    Used used;
    used.form = Form::Quoted;
    used.text = text;
    return used;
}

// With no form given, the row's own default is printed through DefaultText.
std::string LuaKeyReader::UsedText(const Used& used, const LuaKey& row) const
{
    switch (used.form) {
    case Used::Form::Text: return std::string(used.text);
    case Used::Form::Number: return NumberText(used.number);
    case Used::Form::Quoted: return "\"" + std::string(used.text) + "\"";
    default: return DefaultText(row);
    }
}

// With a sink, the problem becomes a finding at the full path, with the used value in brackets.
// Without one it is logged at once. Example: data file x.lua: unit of "orc": "speed" -1 is not at
// least 0; 0 is used.
void LuaKeyReader::Report(const std::string& key, const std::string& problem, const std::string& used) const
{
    if (m_Sink) {
        Find(PathOf(key), used.empty() ? problem : problem + " (" + used + " is used)");
        return;
    }
    const std::string& file = LuaGetReadingFile();
    LOG_ERROR << "data file " << (file.empty() ? "?" : file) << ": " << m_Keys.owner << " of \"" << m_Object << "\": \""
              << key << "\" " << problem << (used.empty() ? std::string() : "; " + used + " is used") << ".";
}

// Unlike Report, this takes the path as given and adds nothing about a used value.
void LuaKeyReader::Find(const std::string& path, const std::string& reason) const
{
    if (!m_Sink) {
        const std::string& file = LuaGetReadingFile();
        LOG_ERROR << "data file " << (file.empty() ? "?" : file) << ": " << m_Keys.owner << " of \"" << m_Object
                  << "\": \"" << path << "\" " << reason << ".";
        return;
    }
    m_Sink->findings.push_back({path, reason});
}

// References are gathered only with a sink, and rows whose ref is None are skipped. Walk passes an
// empty name for a tag part that names none.
void LuaKeyReader::Refer(const std::string& key, LuaRef ref, const char* name) const
{
    if (!m_Sink || ref == LuaRef::None)
        return;
    m_Sink->references.push_back({PathOf(key), ref, name});
}

namespace {

// This recurses into Table rows that have keys, so a bind deep inside makes the outer row count.
// List rows are not searched.
bool HasBoundRows(const LuaKeys& keys)
{
    for (const LuaKey& row : keys.rows)
        if (row.bind || (row.kind == LuaKind::Table && row.keys && HasBoundRows(*row.keys)))
            return true;
    return false;
}

} // namespace

// Without a sink, only rows with a bind, and Table rows that hold some, are read, leaving plain
// rows to whatever reads them. With a sink, Walk reads every row, and its binds too, to judge the
// whole table.
void LuaKeyReader::ReadBound() const
{
    if (m_Sink) {
        Walk();
        return;
    }
    for (const LuaKey& row : m_Keys.rows) {
        if (row.bind)
            row.bind(*this, row);
        else if (row.kind == LuaKind::Table && row.keys && HasBoundRows(*row.keys))
            Table(row.name, [](const LuaKeyReader& nested) { nested.ReadBound(); });
    }
}

// Reads each row of this level and then of each base, the kind choosing the reader. "*" rows are
// left to the data's own keys and readBy rows to their readers. With a sink, Scan then judges the
// keys no row read.
void LuaKeyReader::Walk(const LuaKeys* extra) const
{
    if (!TopIsTable(m_L))
        return;
    // This makes room for the values the readers push; each nested walk asks again at its own
    // depth.
    lua_checkstack(m_L, 8);
    for (const LuaKeys* level = &m_Keys; level; level = level->base)
        for (const LuaKey& row : level->rows) {
            if (std::string_view(row.name) == "*" || row.readBy)
                continue;
            // In a leftover walk, a row some reader already read is not read twice; only the
            // nested tables inside it are walked for their own leftovers.
            if (m_Unjudged && Judged(row.name)) {
                WalkWithin(row);
                continue;
            }
            // A part found by tag that names none is never found: the caller reports it.
            if (m_Sink && (row.ref == LuaRef::ObjectTag || row.ref == LuaRef::OpeningTable) && !Has(row.name)) {
                // An optional part is recorded as a reference with an empty name. A required part
                // is read, so that Push reports it as missing.
                if (!row.required)
                    Refer(row.name, row.ref, "");
                else
                    ReadRow(row, row.name);
                continue;
            }
            ReadRow(row, row.name);
        }
    if (m_Sink)
        Scan(extra);
}

// A row with a bind is read by the bind in place of its kind's reader.
void LuaKeyReader::ReadRow(const LuaKey& row, const char* key) const
{
    if (row.bind) {
        row.bind(*this, row);
        return;
    }
    LuaKind kind = row.kind;
    // hasOther lets a row take a second kind: when the value fails the main kind but suits the
    // other one, the other kind's reader is used.
    if (row.hasOther && !Holds(key, kind) && Holds(key, row.other))
        kind = row.other;
    const auto walk = [](const LuaKeyReader& nested, size_t) { nested.Walk(); };
    // Every value read is thrown away; ReadRow runs the readers only for their checks, findings
    // and references.
    switch (kind) {
    case LuaKind::Number: Number(key); break;
    case LuaKind::Integer: UInteger(key); break;
    case LuaKind::Byte: Byte(key); break;
    case LuaKind::Boolean: Boolean(key); break;
    case LuaKind::String: String(key); break;
    case LuaKind::Name: Name(key); break;
    case LuaKind::Hash: Hash(key); break;
    case LuaKind::Range: {
        double a = 0, b = 0;
        NumberOrRange(key, a, b);
        break;
    }
    case LuaKind::Point: {
        float x = 0, y = 0, z = 0;
        Point(key, x, y, &z);
        break;
    }
    case LuaKind::Colour: {
        Color colour;
        Colour(key, colour);
        break;
    }
    case LuaKind::Table:
        // A table read by a reader of its own (a condition set) is only known to be a table here.
        Table(key, [&](const LuaKeyReader& nested) {
            if (row.keys)
                nested.Walk();
        });
        break;
    case LuaKind::List:
        // In a list of tables, each item is walked, and items that are not tables are read as
        // defaults. Lists of numbers go to Numbers, and all other lists go to Strings.
        if (row.item == LuaKind::Table)
            ForEach(key, walk, LuaOtherItems::AsDefaults);
        else if (IsNumberKind(row.item))
            Numbers(key);
        else
            Strings(key);
        break;
    }
}

// Works without a sink too and then logs each unknown key. The values of data-chosen keys are read
// only when there is a sink.
void LuaKeyReader::NameUnknownKeys(const LuaKeys* extra) const
{
    if (TopIsTable(m_L) && lua_checkstack(m_L, 4))
        Scan(extra);
}

// Used for a row that a reader already read. It pushes the row's value and walks the nested table,
// or each table item of a list of tables. m_Unjudged carries over, so only the leftovers are read.
void LuaKeyReader::WalkWithin(const LuaKey& row) const
{
    const bool list = row.kind == LuaKind::List && row.item == LuaKind::Table;
    if (!row.keys || (row.kind != LuaKind::Table && !list))
        return;
    PushRowValue(m_L, m_Keys, row, row.name);
    if (!lua_istable(m_L, -1)) {
        lua_pop(m_L, 1);
        return;
    }
    if (!list) {
        Nested(*row.keys, PathOf(row.name)).Walk();
    } else {
        // The list's own faults were named when it was read: here only its table items.
        const std::string name = std::string_view(row.name) == LuaKey::kOwnItems ? std::string() : row.name;
        // Items past maxItems are skipped, as CountItems stopped reading there.
        const size_t count = std::min(static_cast<double>(LuaGetItemCount(m_L)), row.maxItems);
        for (size_t i = 0; i < count; ++i) {
            lua_rawgeti(m_L, -1, static_cast<int>(i) + 1);
            if (lua_istable(m_L, -1))
                Nested(*row.keys, PathOf(name + "[" + std::to_string(i + 1) + "]")).Walk();
            lua_pop(m_L, 1);
        }
    }
    // This pops the row's value that PushRowValue pushed above.
    lua_pop(m_L, 1);
}

// Judges the keys of the table on top. A tuple is judged only by its item count. Otherwise each
// key is matched against the rows and extra's rows, unknown keys become findings, and data-chosen
// keys are read after the traversal.
void LuaKeyReader::Scan(const LuaKeys* extra) const
{
    // A table is scanned once, by the first reader to walk it.
    if (m_Sink && !m_Sink->judged.insert(m_Path + "{}").second && m_Unjudged)
        return;
    if (m_Keys.tuple) {
        const size_t count = LuaGetItemCount(m_L);
        // Examples: fewest 2, 3 rows and 4 items report "has 4 items, not 2 to 3"; fewest 3, 3
        // rows and 1 item report "has 1 items, not 3".
        if (count < m_Keys.fewest || count > m_Keys.rows.size())
            Report("",
                   "has " + std::to_string(count) + " items, not " +
                       (m_Keys.fewest == m_Keys.rows.size()
                            ? std::to_string(m_Keys.rows.size())
                            : std::to_string(m_Keys.fewest) + " to " + std::to_string(m_Keys.rows.size())),
                   "");
        // A tuple's keys are not matched against rows.
        return;
    }
    bool ownItems = false;
    // A kOwnItems row on any level makes the table a list itself, so its number keys are left to
    // that row.
    for (const LuaKeys* level = &m_Keys; level && !ownItems; level = level->base)
        for (const LuaKey& row : level->rows)
            ownItems = ownItems || std::string_view(row.name) == LuaKey::kOwnItems;
    const LuaKey* any = m_Keys.Find("*");
    // True when this table or a base lets the data choose its keys.
    const bool anyKey = any && std::string_view(any->name) == "*";
    // Keys the data chooses are read after the walk, which needs the table on top.
    std::vector<std::string> chosen;
    lua_pushnil(m_L);
    // lua_next needs the key left on top for the next step, so each pass pops only the value.
    // Non-string keys are handled before lua_tostring is reached, so the traversal's key is never
    // converted.
    while (lua_next(m_L, -2) != 0) {
        // The items of a table that is a list itself are judged by its row.
        if (ownItems && lua_type(m_L, -2) == LUA_TNUMBER) {
            lua_pop(m_L, 1);
            continue;
        }
        // A table whose keys the data chooses names each by its key: one that is no name is
        // reported as the loader's walk of those keys reports it.
        if (lua_type(m_L, -2) != LUA_TSTRING && anyKey) {
            Report(ValueText(m_L, -2), "is a key that is no name", "nothing");
            lua_pop(m_L, 1);
            continue;
        }
        if (lua_type(m_L, -2) != LUA_TSTRING) {
            Find(m_Path.empty() ? "(table)" : m_Path, "has the key " + ValueText(m_L, -2) + ", which no reader reads");
            lua_pop(m_L, 1);
            continue;
        }
        // Looked up in place: a path is made only for a finding.
        const std::string_view key = lua_tostring(m_L, -2);
        const LuaKey* row = m_Keys.Find(key);
        // Keys the caller reads outside these rows come in through extra, so they are not
        // reported.
        if (!row && extra)
            row = extra->Find(key);
        if (!row)
            Find(PathOf(std::string(key)), "is a key no reader reads (misspelt?)");
        else if (std::string_view(row->name) == "*")
            chosen.emplace_back(key);
        lua_pop(m_L, 1);
    }
    // The loader reads those keys itself.
    if (m_Sink)
        for (const std::string& key : chosen)
            if (!m_Unjudged || !Judged(key))
                ReadRow(*m_Keys.Find(key), key.c_str());
}

// Counts the keys that are positive whole numbers and tracks the highest. Fewer entries than the
// highest position means there is a hole. Example: keys 1, 2 and 4 give 3 entries up to position
// 4. A key "x", 0 or 1.5 is reported as never read.
void LuaKeyReader::ListShape(const char* key) const
{
    // Items past a hole are never read; keys that are no positions, never at all.
    size_t entries = 0;
    lua_Number last = 0;
    lua_pushnil(m_L);
    while (lua_next(m_L, -2) != 0) {
        lua_pop(m_L, 1);
        const lua_Number at = lua_type(m_L, -1) == LUA_TNUMBER ? lua_tonumber(m_L, -1) : 0;
        if (at >= 1 && at == std::floor(at)) {
            ++entries;
            last = std::max(last, at);
        } else {
            Report(key, "has the key " + ValueText(m_L, -1) + ", which no reader reads", "");
        }
    }
    if (static_cast<lua_Number>(entries) < last)
        Report(key,
               "has holes: " + std::to_string(entries) + " entries up to position " + NumberText(last) +
                   " (items from the first hole on are not read)",
               "");
}

// With no used value given, reports name the row's own default.
bool LuaKeyReader::Push(const char* key, LuaKind kind, const LuaKey*& row) const
{
    return Push(key, kind, row, Used());
}

// On success, the checked value is left on top for the caller to read and pop. Each false return
// leaves nothing pushed. row is set to the declared row, or to null for an undeclared key, and
// callers use it for their fallback.
bool LuaKeyReader::Push(const char* key, LuaKind kind, const LuaKey*& row, const Used& used) const
{
    row = m_Keys.Find(key);
    if (!row) {
        LOG_ERROR << m_Keys.owner << " reads \"" << key << "\", which its keys do not declare.";
        return false;
    }
    const auto isText = [](LuaKind k) { return k == LuaKind::String || k == LuaKind::Name; };
    // A number reader may read any number kind, and a String or Name reader either text kind,
    // without complaint; so may a row's other kind. A mismatch is logged, but the read goes on.
    if (row->kind != kind && !(IsNumberKind(row->kind) && IsNumberKind(kind)) && !(isText(row->kind) && isText(kind)) &&
        !(row->hasOther && row->other == kind))
        LOG_ERROR << m_Keys.owner << " reads \"" << key << "\" as a " << LuaKindName(kind) << ", declared a "
                  << LuaKindName(row->kind) << ".";
    if (!TopIsTable(m_L))
        return false;
    if (m_Sink)
        m_Sink->judged.insert(PathOf(key));
    PushRowValue(m_L, m_Keys, *row, key);
    if (lua_isnil(m_L, -1)) {
        lua_pop(m_L, 1);
        // Only required rows report a missing key; an optional key that is missing quietly takes
        // the default.
        if (row->required)
            Report(key, "is missing", UsedText(used, *row));
        return false;
    }
    bool outOfRange = false;
    const std::string problem = ValueProblem(m_L, -1, kind, *row, &outOfRange);
    // With keepWritten, a value refused only for its range or for zero is still read as written,
    // with a report. Type faults and non-finite values are never kept.
    if (!problem.empty() && outOfRange && row->keepWritten) {
        Report(key, problem, "the value as written");
        return true;
    }
    if (!problem.empty()) {
        lua_pop(m_L, 1);
        Report(key, problem, UsedText(used, *row));
        return false;
    }
    return true;
}

// Tuple items and the kOwnItems row are looked up through their row. Any other key, declared or
// not, is read as a field by name. Nothing is reported or marked judged.
bool LuaKeyReader::Has(const char* key) const
{
    if (!TopIsTable(m_L))
        return false;
    const LuaKey* row = m_Keys.Find(key);
    if (row && (m_Keys.IndexOf(row) >= 0 || std::string_view(row->name) == LuaKey::kOwnItems)) {
        PushRowValue(m_L, m_Keys, *row, key);
    } else {
        lua_getfield(m_L, -1, key);
    }
    const bool present = !lua_isnil(m_L, -1);
    lua_pop(m_L, 1);
    return present;
}

// Gives the item count of a table value, or 0 for a value that is not a table, an undeclared key
// or no table on top. Nothing is reported or marked judged.
size_t LuaKeyReader::Count(const char* key) const
{
    const LuaKey* row = m_Keys.Find(key);
    if (!row || !TopIsTable(m_L))
        return 0;
    PushRowValue(m_L, m_Keys, *row, key);
    const size_t count = lua_istable(m_L, -1) ? LuaGetItemCount(m_L) : 0;
    lua_pop(m_L, 1);
    return count;
}

// The value is tested against the kind without the row's range or notZero, using an empty LuaKey.
// Boolean needs a real boolean here, although the Boolean reader accepts any value.
bool LuaKeyReader::Holds(const char* key, LuaKind kind) const
{
    const LuaKey* row = m_Keys.Find(key);
    if (!row || !TopIsTable(m_L))
        return false;
    PushRowValue(m_L, m_Keys, *row, key);
    bool holds = false;
    if (kind == LuaKind::Boolean)
        holds = lua_isboolean(m_L, -1);
    else if (!lua_isnil(m_L, -1))
        holds = ValueProblem(m_L, -1, kind, LuaKey{}).empty();
    lua_pop(m_L, 1);
    return holds;
}

// The number at the key as written (converted by the caller as its reader converts), or the
// default: the row's, or `fallback` when `own`.
double LuaKeyReader::ReadNumber(const char* key, LuaKind kind, double fallback, bool own, bool isSigned) const
{
    double value = 0.0;
    // With own, reports name the caller's fallback as used; otherwise they name the row's default.
    if (TakeNumber(key, kind, value, own ? Used::Number(fallback) : Used(), isSigned))
        return value;
    if (own)
        return fallback;
    const LuaKey* row = m_Keys.Find(key);
    // An undeclared key reads 0.
    return row ? row->fallback : 0.0;
}

bool LuaKeyReader::TakeNumber(const char* key, LuaKind kind, double& value, const Used& used, bool isSigned) const
{
    const LuaKey* row;
    if (!Push(key, kind, row, used))
        return false;
    // lua_tonumberx also converts the numeric strings that ValueProblem let through.
    const double number = lua_tonumberx(m_L, -1, nullptr);
    // Past INT32_MAX a signed member would wrap to a negative number.
    if (isSigned && number >= 2147483648.0) {
        Report(key, ValueText(m_L, -1) + " is past what a 32-bit signed integer holds", UsedText(used, *row));
        lua_pop(m_L, 1);
        return false;
    }
    lua_pop(m_L, 1);
    value = number;
    return true;
}

namespace {
// What a setter's error line names as used: the setter is not called.
const std::string kValueBefore = "the value before";
} // namespace

// The Take readers change out only on success and otherwise keep the value it held before, which
// is what kValueBefore names in reports.
bool LuaKeyReader::Take(const LuaKey& row, float& out) const
{
    double value = 0.0;
    if (!TakeNumber(row.name, LuaKind::Number, value, &kValueBefore, false))
        return false;
    out = LuaRoundToFloat(value);
    return true;
}

bool LuaKeyReader::Take(const LuaKey& row, int32_t& out) const
{
    double value = 0.0;
    if (!TakeNumber(row.name, LuaKind::Integer, value, &kValueBefore, true))
        return false;
    // The 64-bit result is cut to its low 32 bits, so -1 stays -1.
    out = static_cast<int32_t>(static_cast<uint64_t>(LuaTruncateToInt64(value)));
    return true;
}

bool LuaKeyReader::Take(const LuaKey& row, uint32_t& out) const
{
    // A Name row gives the hash of its text instead of a number.
    if (row.kind == LuaKind::Name) {
        std::string text;
        if (!TakeText(row, LuaKind::Name, text))
            return false;
        out = HashName(text);
        return true;
    }
    double value = 0.0;
    if (!TakeNumber(row.name, LuaKind::Integer, value, &kValueBefore, false))
        return false;
    // Unsigned: -1 keeps its low 32 bits and reads 4294967295.
    out = static_cast<uint32_t>(static_cast<uint64_t>(LuaTruncateToInt64(value)));
    return true;
}

bool LuaKeyReader::Take(const LuaKey& row, uint8_t& out) const
{
    double value = 0.0;
    if (!TakeNumber(row.name, LuaKind::Byte, value, &kValueBefore, false))
        return false;
    // Only the low 8 bits are kept, so -1 reads 255.
    out = static_cast<uint8_t>(static_cast<uint32_t>(LuaTruncateToInt32(value)));
    return true;
}

bool LuaKeyReader::Take(const LuaKey& row, bool& out) const
{
    const LuaKey* found;
    if (!Push(row.name, LuaKind::Boolean, found, &kValueBefore))
        return false;
    // Any value other than nil or false is true, because the Boolean kind accepts every value.
    out = lua_toboolean(m_L, -1) != 0;
    lua_pop(m_L, 1);
    return true;
}

bool LuaKeyReader::Take(const LuaKey& row, std::string& out) const { return TakeText(row, LuaKind::String, out); }

bool LuaKeyReader::TakeText(const LuaKey& row, LuaKind kind, std::string& out) const
{
    const LuaKey* found;
    if (!Push(row.name, kind, found, &kValueBefore))
        return false;
    size_t length = 0;
    const char* text = lua_tolstring(m_L, -1, &length);
    out.assign(text ? text : "", text ? length : 0);
    // The text is recorded as a reference before the value is popped.
    Refer(row.name, found->ref, out.c_str());
    lua_pop(m_L, 1);
    return true;
}

// The row's default is used when the key is missing or refused.
float LuaKeyReader::Number(const char* key) const
{
    return LuaRoundToFloat(ReadNumber(key, LuaKind::Number, 0, false));
}

// The given fallback replaces the row's default, both as the result and in reports.
float LuaKeyReader::Number(const char* key, float fallback) const
{
    return LuaRoundToFloat(ReadNumber(key, LuaKind::Number, fallback, true));
}

// Signed: values from 2147483648 up are refused, while UInteger accepts them up to 4294967295.
int32_t LuaKeyReader::Integer(const char* key) const
{
    return static_cast<int32_t>(
        static_cast<uint64_t>(LuaTruncateToInt64(ReadNumber(key, LuaKind::Integer, 0, false, true))));
}

int32_t LuaKeyReader::Integer(const char* key, int32_t fallback) const
{
    return static_cast<int32_t>(
        static_cast<uint64_t>(LuaTruncateToInt64(ReadNumber(key, LuaKind::Integer, fallback, true, true))));
}

uint32_t LuaKeyReader::UInteger(const char* key) const
{
    return static_cast<uint32_t>(
        static_cast<uint64_t>(LuaTruncateToInt64(ReadNumber(key, LuaKind::Integer, 0, false))));
}

uint32_t LuaKeyReader::UInteger(const char* key, uint32_t fallback) const
{
    return static_cast<uint32_t>(
        static_cast<uint64_t>(LuaTruncateToInt64(ReadNumber(key, LuaKind::Integer, fallback, true))));
}

uint8_t LuaKeyReader::Byte(const char* key) const
{
    return static_cast<uint8_t>(static_cast<uint32_t>(LuaTruncateToInt32(ReadNumber(key, LuaKind::Byte, 0, false))));
}

uint8_t LuaKeyReader::Byte(const char* key, uint8_t fallback) const
{
    return static_cast<uint8_t>(
        static_cast<uint32_t>(LuaTruncateToInt32(ReadNumber(key, LuaKind::Byte, fallback, true))));
}

// Falls back to the row's default, or to false for an undeclared key, because Push leaves row null
// then.
bool LuaKeyReader::Boolean(const char* key) const
{
    const LuaKey* row;
    if (!Push(key, LuaKind::Boolean, row))
        return row && row->fallback != 0.0;
    const bool value = lua_toboolean(m_L, -1) != 0;
    lua_pop(m_L, 1);
    return value;
}

bool LuaKeyReader::Boolean(const char* key, bool fallback) const
{
    const LuaKey* row;
    if (!Push(key, LuaKind::Boolean, row, Used::Text(fallback ? "true" : "false")))
        return fallback;
    const bool value = lua_toboolean(m_L, -1) != 0;
    lua_pop(m_L, 1);
    return value;
}

// The text is recorded as a reference and then hashed. On failure the fallback NameId is returned
// as it is.
NameId LuaKeyReader::Name(const char* key, NameId fallback) const
{
    const LuaKey* row;
    if (!Push(key, LuaKind::Name, row, Used::Text("the name before")))
        return fallback;
    const char* text = lua_tolstring(m_L, -1, nullptr);
    Refer(key, row->ref, text ? text : "");
    const NameId value = HashName(text ? text : "");
    lua_pop(m_L, 1);
    return value;
}

// The row's default text is the fallback, or "" for an undeclared key.
std::string LuaKeyReader::String(const char* key) const
{
    const LuaKey* row = m_Keys.Find(key);
    return String(key, row ? row->text : "");
}

std::string LuaKeyReader::String(const char* key, const std::string& fallback) const
{
    const LuaKey* row;
    if (!Push(key, LuaKind::String, row, Used::Quoted(fallback)))
        return fallback;
    // The text is read as a C string, which is why ValueProblem refuses strings that hold a zero
    // byte. A number value arrives here already turned into text.
    const char* text = lua_tolstring(m_L, -1, nullptr);
    std::string value = text ? text : "";
    Refer(key, row->ref, value.c_str());
    lua_pop(m_L, 1);
    return value;
}

// The light userdata's pointer value is itself the hash; a missing or refused value reads 0.
NameId LuaKeyReader::Hash(const char* key) const
{
    const LuaKey* row;
    if (!Push(key, LuaKind::Hash, row))
        return 0;
    const NameId value = static_cast<NameId>(reinterpret_cast<uintptr_t>(lua_touserdata(m_L, -1)));
    lua_pop(m_L, 1);
    return value;
}

// Falls back to the hash of the row's default text, or 0 for an undeclared key.
NameId LuaKeyReader::Name(const char* key) const
{
    const LuaKey* row;
    if (!Push(key, LuaKind::Name, row))
        return row ? HashName(row->text) : 0;
    const char* text = lua_tolstring(m_L, -1, nullptr);
    Refer(key, row->ref, text ? text : "");
    const NameId value = HashName(text ? text : "");
    lua_pop(m_L, 1);
    return value;
}

// Returns 0 when nothing was read (a then holds the row's default), 1 for a single number and 2
// for a pair.
int LuaKeyReader::NumberOrRange(const char* key, double& a, double& b) const { return RangeAt(key, a, b, nullptr); }

// A single number sets both ends, so 5 reads as 5 to 5. a and b are left untouched when nothing
// was read.
bool LuaKeyReader::TakeRange(const LuaKey& row, double& a, double& b, const std::string& used) const
{
    double first = 0.0, second = 0.0;
    const int count = RangeAt(row.name, first, second, &used);
    if (count == 0)
        return false;
    a = first;
    b = count == 2 ? second : first;
    return true;
}

// Equal ends print as one number: 2 and 2 give "2", while 1 and 3 give "{1, 3}".
std::string LuaRangeText(double low, double high)
{
    return low == high ? NumberText(low) : "{" + NumberText(low) + ", " + NumberText(high) + "}";
}

int LuaKeyReader::RangeAt(const char* key, double& a, double& b, const std::string* used) const
{
    const LuaKey* row;
    // On failure, a takes the row's default, or 0 for an undeclared key, and b is left alone.
    if (!Push(key, LuaKind::Range, row, used)) {
        a = row ? row->fallback : 0.0;
        return 0;
    }
    if (!lua_istable(m_L, -1)) {
        // b is not set for a single number; TakeRange copies a into it.
        a = lua_tonumber(m_L, -1);
        lua_pop(m_L, 1);
        return 1;
    }
    // Each end is judged by the row's range and as a finite number; one that is refused reads 0,
    // as an end that is no number always has.
    // An end left out is named below; items past the second are never read.
    if (const size_t count = LuaGetItemCount(m_L); count > 2)
        Report(key, "lists " + std::to_string(count) + " items, not 2", "");
    // Each end is checked as a Number against the row's range. Example: "delay" = {2, "x"} reports
    // delay[2] and reads a 2 and b 0.
    for (int i = 0; i < 2; ++i) {
        lua_rawgeti(m_L, -1, i + 1);
        const std::string problem = ValueProblem(m_L, -1, LuaKind::Number, *row);
        if (!problem.empty())
            Report(std::string(key) + "[" + std::to_string(i + 1) + "]", problem, "0");
        (i == 0 ? a : b) = problem.empty() ? lua_tonumber(m_L, -1) : 0.0;
        lua_pop(m_L, 1);
    }
    lua_pop(m_L, 1);
    return 2;
}

// Reads one named field of the table on top, with no range applied. A missing field quietly reads
// 0, and a bad one is reported under key.name and also reads 0.
double LuaKeyReader::Field(const char* key, const char* name, LuaKind kind) const
{
    lua_getfield(m_L, -1, name);
    double value = 0.0;
    if (!lua_isnil(m_L, -1)) {
        const std::string problem = ValueProblem(m_L, -1, kind, LuaKey{});
        if (problem.empty())
            value = lua_tonumber(m_L, -1);
        else
            Report(std::string(key) + "." + name, problem, "0");
    }
    lua_pop(m_L, 1);
    return value;
}

namespace {
// Used only to scan a point's table for stray keys; Field reads the values.
const LuaKeys kPointKeys{
    "point",
    {
        LuaKey::Number("x"),
        LuaKey::Number("y"),
        LuaKey::Number("z"),
    },
};
// Used only to scan a colour's table for stray keys; Field reads the channels.
const LuaKeys kColourKeys{
    "colour",
    {
        LuaKey::Byte("r"),
        LuaKey::Byte("g"),
        LuaKey::Byte("b"),
        LuaKey::Byte("a"),
    },
};
} // namespace

bool LuaKeyReader::Point(const char* key, float& x, float& y, float* z) const
{
    const LuaKey* row;
    if (!Push(key, LuaKind::Point, row))
        return false;
    x = LuaRoundToFloat(Field(key, "x", LuaKind::Number));
    y = LuaRoundToFloat(Field(key, "y", LuaKind::Number));
    // z is read only when the caller asks for it, but a z key still passes the scan.
    if (z)
        *z = LuaRoundToFloat(Field(key, "z", LuaKind::Number));
    if (m_Sink)
        Nested(kPointKeys, PathOf(key)).Scan(nullptr);
    lua_pop(m_L, 1);
    return true;
}

bool LuaKeyReader::Colour(const char* key, Color& out) const
{
    const LuaKey* row;
    if (!Push(key, LuaKind::Colour, row))
        return false;
    // Bytes as the byte reader reads them: 300 is 44.
    const auto channel = [&](const char* name) {
        return static_cast<uint8_t>(static_cast<uint32_t>(LuaTruncateToInt32(Field(key, name, LuaKind::Byte))));
    };
    out.r = channel("r");
    out.g = channel("g");
    out.b = channel("b");
    out.a = channel("a");
    // Alpha is checked on its own because a colour without it reads alpha 0; the other channels
    // quietly read 0 when missing.
    lua_getfield(m_L, -1, "a");
    if (lua_isnil(m_L, -1))
        Report(key, "has no \"a\": it reads alpha 0 and draws nothing", "");
    lua_pop(m_L, 1);
    if (m_Sink)
        Nested(kColourKeys, PathOf(key)).Scan(nullptr);
    lua_pop(m_L, 1);
    return true;
}

// read works on the pushed table and must leave the stack as it found it, because the pop
// afterwards removes the top. A row without keys gets an empty key set, so the nested reader knows
// no rows.
bool LuaKeyReader::Table(const char* key, const std::function<void(const LuaKeyReader&)>& read) const
{
    const LuaKey* row;
    if (!Push(key, LuaKind::Table, row))
        return false;
    static const LuaKeys kNone{
        "table",
        {},
    };
    read(Nested(row->keys ? *row->keys : kNone, PathOf(key)));
    lua_pop(m_L, 1);
    return true;
}

// Checks the shape (holes and stray keys), then the count against minItems to maxItems. A list
// that is too long is cut to maxItems; one that is too short keeps its count and only gets a
// report. Example: min 1, max 3 and 5 items report "not from 1 to 3" and read 3.
size_t LuaKeyReader::CountItems(const LuaKey& row, const char* key) const
{
    ListShape(key);
    size_t count = LuaGetItemCount(m_L);
    if (static_cast<double>(count) < row.minItems || static_cast<double>(count) > row.maxItems) {
        const double bounded = std::min(static_cast<double>(count), row.maxItems);
        Report(key, "lists " + std::to_string(count) + " items, not " + RangeText(row.minItems, false, row.maxItems),
               "a list of " + NumberText(bounded));
        count = static_cast<size_t>(bounded);
    }
    return count;
}

namespace {
const std::string kListBefore = "the list before";

// A list item as the reader of its type reads a number.
template <class T>
T NumberItem(double value)
{
    // Floats are rounded, and int32 items keep the low 32 bits of the 64-bit result, as Integer
    // does.
    if constexpr (std::is_same_v<T, float>)
        return LuaRoundToFloat(value);
    else
        return static_cast<int32_t>(static_cast<uint64_t>(LuaTruncateToInt64(value)));
}

} // namespace

// out is cleared only after Push succeeds, so on failure it keeps what it held. A bad item is
// reported and replaced by row->fallback, so the items after it keep their places.
template <class T>
bool LuaKeyReader::NumberItems(const char* key, std::vector<T>& out, const std::string* used) const
{
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, int32_t>, "no reader for the list's items");
    const LuaKey* row;
    if (!Push(key, LuaKind::List, row, used))
        return false;
    const size_t count = CountItems(*row, key);
    out.clear();
    for (size_t i = 0; i < count; ++i) {
        lua_pushinteger(m_L, static_cast<lua_Integer>(i) + 1);
        lua_gettable(m_L, -2);
        const std::string problem = ValueProblem(m_L, -1, row->item, *row);
        if (problem.empty())
            out.push_back(NumberItem<T>(lua_tonumberx(m_L, -1, nullptr)));
        else {
            Report(std::string(key) + "[" + std::to_string(i + 1) + "]", problem, NumberText(row->fallback));
            out.push_back(NumberItem<T>(row->fallback));
        }
        lua_pop(m_L, 1);
    }
    lua_pop(m_L, 1);
    return true;
}

// A failed read gives an empty vector, the same result as an empty list.
std::vector<float> LuaKeyReader::Numbers(const char* key) const
{
    std::vector<float> values;
    NumberItems(key, values, nullptr);
    return values;
}

template <class T>
bool LuaKeyReader::Numbers(const char* key, std::vector<T>& out) const
{
    return NumberItems(key, out, &kListBefore);
}
// Only float and int32_t lists are instantiated, matching the static_assert.
template bool LuaKeyReader::Numbers(const char* key, std::vector<float>& out) const;
template bool LuaKeyReader::Numbers(const char* key, std::vector<int32_t>& out) const;

// out keeps its old contents when the list cannot be read.
bool LuaKeyReader::Names(const char* key, std::vector<NameId>& out) const
{
    std::vector<std::string> items;
    if (!StringItems(key, items, &kListBefore))
        return false;
    out.clear();
    for (const std::string& item : items)
        out.push_back(HashName(item));
    return true;
}

std::vector<std::string> LuaKeyReader::Strings(const char* key) const
{
    std::vector<std::string> values;
    StringItems(key, values, nullptr);
    return values;
}

bool LuaKeyReader::Strings(const char* key, std::vector<std::string>& out) const
{
    return StringItems(key, out, &kListBefore);
}

// A bad item is reported and read as an empty string, so the items after it keep their places.
// Only good items are recorded as references.
bool LuaKeyReader::StringItems(const char* key, std::vector<std::string>& out, const std::string* used) const
{
    const LuaKey* row;
    if (!Push(key, LuaKind::List, row, used))
        return false;
    out.clear();
    const size_t count = CountItems(*row, key);
    for (size_t i = 0; i < count; ++i) {
        lua_rawgeti(m_L, -1, static_cast<int>(i) + 1);
        const std::string item = std::string(key) + "[" + std::to_string(i + 1) + "]";
        const std::string problem = ValueProblem(m_L, -1, row->item, *row);
        if (!problem.empty())
            Report(item, problem, "\"\"");
        size_t length = 0;
        // A number item is turned into its text by lua_tolstring.
        const char* text = problem.empty() ? lua_tolstring(m_L, -1, &length) : nullptr;
        out.emplace_back(text ? std::string(text, length) : std::string());
        if (problem.empty())
            Refer(item, row->ref, out.back().c_str());
        lua_pop(m_L, 1);
    }
    lua_pop(m_L, 1);
    return true;
}

// With a sink the nested rows the method's reader left unjudged are walked too, their bound rows
// into nothing: the method may have read them into another object than the reader's target.
void LuaKeyReader::ReadNested(const LuaKey& row, const std::function<void(const LuaKeyReader&)>& read) const
{
    // With a sink, the same nested table is then walked again as leftovers, so rows that read did
    // not judge are still checked.
    Table(row.name, [&](const LuaKeyReader& nested) {
        read(nested);
        if (m_Sink) {
            LuaKeyReader rest = nested.Into();
            rest.m_Unjudged = true;
            rest.Walk();
        }
    });
}

void LuaKeyReader::ReadItems(const LuaKey& row, const std::function<void(const LuaKeyReader&, size_t)>& read) const
{
    // With a sink, each item is walked again as leftovers after read, so rows that read did not
    // judge are still checked.
    ForEach(row.name, [&](const LuaKeyReader& item, size_t index) {
        read(item, index);
        if (m_Sink) {
            LuaKeyReader rest = item.Into();
            rest.m_Unjudged = true;
            rest.Walk();
        }
    });
}

// Returns how many items were handed to read, with i as the 0-based place. With Skip, items that
// are not tables, and holes, are passed over. Otherwise each one is handed to read, which finds no
// table and reads defaults, so indices stay aligned.
size_t LuaKeyReader::ForEach(const char* key, const std::function<void(const LuaKeyReader&, size_t)>& read,
                             LuaOtherItems others) const
{
    const bool skipOthers = others == LuaOtherItems::Skip;
    const LuaKey* row;
    if (!Push(key, LuaKind::List, row))
        return 0;
    static const LuaKeys kNone{
        "item",
        {},
    };
    const LuaKeys& keys = row->keys ? *row->keys : kNone;
    const size_t count = CountItems(*row, key);
    // A kOwnItems row is the table itself, so under path "wave" its items are named "wave[1]"
    // rather than "wave.items[1]".
    const std::string list = std::string_view(key) == LuaKey::kOwnItems ? std::string() : std::string(key);
    size_t done = 0;
    for (size_t i = 0; i < count; ++i) {
        lua_pushinteger(m_L, static_cast<lua_Integer>(i) + 1);
        lua_gettable(m_L, -2);
        const bool table = lua_istable(m_L, -1);
        const std::string place = list + "[" + std::to_string(i + 1) + "]";
        // A hole is named once, by the list's shape.
        if (!table && !lua_isnil(m_L, -1))
            Report(place, ValueText(m_L, -1) + " is no table", skipOthers ? "nothing" : "an item of defaults");
        // Read as defaults where the reader wants the items after it to keep their places.
        if (table || !skipOthers) {
            read(Nested(keys, PathOf(place)), i);
            ++done;
        }
        lua_pop(m_L, 1);
    }
    lua_pop(m_L, 1);
    return done;
}

// Calls read with each string key of the table on top, after the traversal has ended. Non-string
// keys are reported and skipped. The order is lua_next's, which Lua leaves unspecified.
void LuaKeyReader::ForEachKey(const std::function<void(const std::string&)>& read) const
{
    if (!TopIsTable(m_L))
        return;
    // Gathered first: the readers need the table on top, where the walk keeps its key.
    std::vector<std::string> keys;
    lua_pushnil(m_L);
    while (lua_next(m_L, -2) != 0) {
        if (lua_type(m_L, -2) == LUA_TSTRING)
            keys.emplace_back(lua_tostring(m_L, -2));
        else
            Report(ValueText(m_L, -2), "is a key that is no name", "nothing");
        lua_pop(m_L, 1);
    }
    for (const std::string& key : keys)
        read(key);
}

// Each string key that holds a table gets a nested reader using the keys of the row's "*" entry,
// at path key.name. Example: "spawns.boss". Other entries are reported. Returns how many entries
// were read.
size_t LuaKeyReader::ForEachKey(const char* key,
                                const std::function<void(const std::string&, const LuaKeyReader&)>& read) const
{
    const LuaKey* row;
    if (!Push(key, LuaKind::Table, row))
        return 0;
    static const LuaKeys kNone{
        "entry",
        {},
    };
    const LuaKey* entry = row->keys ? row->keys->Find("*") : nullptr;
    const LuaKeys& keys = entry && entry->keys ? *entry->keys : kNone;
    lua_checkstack(m_L, 4);
    // lua_next is given the table's absolute index, so it finds the table whatever read pushes in
    // between.
    const int table = lua_gettop(m_L);
    size_t done = 0;
    lua_pushnil(m_L);
    while (lua_next(m_L, table) != 0) {
        if (lua_type(m_L, -2) == LUA_TSTRING && lua_istable(m_L, -1)) {
            // The key is copied before read runs, and lua_tostring is called only on string keys.
            const std::string name = lua_tostring(m_L, -2);
            read(name, Nested(keys, PathOf(std::string(key) + "." + name)));
            ++done;
        } else {
            // A number key is not turned into text: that would break the walk.
            const std::string name =
                lua_type(m_L, -2) == LUA_TSTRING ? std::string(lua_tostring(m_L, -2)) : std::string("?");
            Report(std::string(key) + "." + name,
                   lua_type(m_L, -2) == LUA_TSTRING ? ValueText(m_L, -1) + " is no table" : "has a key that is no name",
                   "nothing");
        }
        lua_pop(m_L, 1);
    }
    lua_pop(m_L, 1);
    return done;
}

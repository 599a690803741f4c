// The keys a reader of a data table reads, stated once as a table of rows beside the code that
// reads them. The loader reads through the rows (LuaKeyReader) and the data checker walks the
// same rows (LuaCheckKeys), so what a table may hold is written in one place.
//
// A row names the key as the data writes it, its kind, its default, whether the data must give
// it, the range outside which a value is a fault and what a name must refer to. Values read with
// the table readers' rules (truncation, Lua truth, numeral strings); a value of the wrong kind or
// outside its range is refused with one ERROR naming the data file, the object and the key, and
// the row's default is used instead. Every number row, range or not, refuses what its member
// cannot hold: a value that is no finite number (or past the largest float), an integer past 32
// bits. A range is written only where a value is a fault the reader cannot live with: a divisor
// of 0, a count that allocates without bound, a drag that turns motion into growth, a cost that
// overflows a sum; any other value reads as written, whatever it means to the design.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "System/Common/NameHash.h"

struct lua_State;
struct LuaKeys;

enum class LuaKind : uint8_t {
    Number,  // float
    Integer, // 32-bit, signed or unsigned as read
    Byte,    // 8-bit
    Boolean, // Lua truth: any value but nil and false is true
    String,  // a string or a number in its text form
    Name,    // a string read as its name id
    Point,   // {x, y} (and z where the reader takes one)
    Colour,  // {r, g, b, a}, bytes
    List,    // items 1..n of one kind
    Table,   // a nested table with keys of its own
    Range,   // a number, or a pair {a, b} the reader draws a value between
    Hash,    // a name id the data writes as Script.hash("name")
};

// What a name must refer to; the checker resolves it, the game finds it (or not) at run time.
// The tags are looked for at run time among objects: ObjectTag in the component's own object and
// what is built inside it (left out, that part is never found); PanelTag anywhere under the UI
// panel the widget sits in; OpeningTable, the tag of a UITable in the object that the screen
// reads when it opens (an ObjectTag too); Camera, the tag of an object with a camera;
// QuestStage, a stage prototype that some quest is played on; OptionalTag, an ObjectTag that may
// be left out (that part is then simply not there). MachineState, a state of the enemy machine
// beside the component.
enum class LuaRef : uint8_t {
    None,
    Prototype,
    Clip,
    AtlasEntry,
    Texture,
    Sound,
    Movie,
    MachineState,
    ObjectTag,
    PanelTag,
    OpeningTable,
    Camera,
    QuestStage,
    OptionalTag,
};

struct LuaKey {
    const char* name = "";
    LuaKind kind = LuaKind::Number;
    LuaKind item = LuaKind::Number; // a list's items
    double fallback = 0.0;          // the default of numbers and booleans (0 or 1)
    const char* text = "";          // the default of strings and names
    // The valid range of a number (of each item, for a list). lowOpen: the low end itself is
    // out (a divisor must be above 0, not 0).
    double low = -HUGE_VAL;
    double high = HUGE_VAL;
    bool lowOpen = false;
    // Out of range, the value is still read as written (with the error): what the reader then
    // does is the design's (a font index past the fonts draws nothing).
    bool keepWritten = false;
    // 0 is accepted whatever the range: it switches the thing off (no spawns).
    bool orZero = false;
    // 0 is refused, any other value read: a divisor whose sign the design gives a meaning.
    bool notZero = false;
    // A list's item count, as the item counter counts them.
    double minItems = 0.0;
    double maxItems = HUGE_VAL;
    bool required = false;
    LuaRef ref = LuaRef::None;
    const LuaKeys* keys = nullptr; // a nested table's keys, or each table item's of a list
    // A second kind the value may take instead (a number or a {min, max} list; a number or
    // true); the reader asks Holds which one it is.
    bool hasOther = false;
    LuaKind other = LuaKind::Number;
    // Set when the key is read by someone else (the object, another component): this table's
    // reader never reads it, and the checker knows it is no misspelling.
    const char* readBy = nullptr;

    static constexpr LuaKey Of(const char* name, LuaKind kind)
    {
        LuaKey key;
        key.name = name;
        key.kind = kind;
        return key;
    }
    static constexpr LuaKey Number(const char* name, double fallback = 0.0)
    {
        return Of(name, LuaKind::Number).Default(fallback);
    }
    static constexpr LuaKey Integer(const char* name, double fallback = 0.0)
    {
        return Of(name, LuaKind::Integer).Default(fallback);
    }
    static constexpr LuaKey Byte(const char* name, double fallback = 0.0)
    {
        return Of(name, LuaKind::Byte).Default(fallback);
    }
    static constexpr LuaKey Boolean(const char* name, bool fallback = false)
    {
        return Of(name, LuaKind::Boolean).Default(fallback ? 1.0 : 0.0);
    }
    static constexpr LuaKey String(const char* name, const char* fallback = "")
    {
        LuaKey key = Of(name, LuaKind::String);
        key.text = fallback;
        return key;
    }
    static constexpr LuaKey Name(const char* name, LuaRef ref = LuaRef::None)
    {
        LuaKey key = Of(name, LuaKind::Name);
        key.ref = ref;
        return key;
    }
    static constexpr LuaKey NumberOrRange(const char* name, double fallback = 0.0)
    {
        return Of(name, LuaKind::Range).Default(fallback);
    }
    static constexpr LuaKey Point(const char* name) { return Of(name, LuaKind::Point); }
    static constexpr LuaKey Colour(const char* name) { return Of(name, LuaKind::Colour); }
    static constexpr LuaKey List(const char* name, LuaKind item, LuaRef ref = LuaRef::None)
    {
        LuaKey key = Of(name, LuaKind::List);
        key.item = item;
        key.ref = ref;
        return key;
    }
    static constexpr LuaKey ListOf(const char* name, const LuaKeys& keys)
    {
        LuaKey key = List(name, LuaKind::Table);
        key.keys = &keys;
        return key;
    }
    static constexpr LuaKey Table(const char* name, const LuaKeys& keys)
    {
        LuaKey key = Of(name, LuaKind::Table);
        key.keys = &keys;
        return key;
    }
    // A table read by a reader of its own (a condition set): its keys are that reader's.
    static constexpr LuaKey Table(const char* name) { return Of(name, LuaKind::Table); }
    // The table's own items 1..n, each a table of the keys: for a component table that is a
    // list itself. Read with ForEach(kOwnItems).
    static constexpr const char* kOwnItems = "[]";
    static constexpr LuaKey OwnItems(const LuaKeys& keys) { return ListOf(kOwnItems, keys); }
    // Any key of the table: for tables whose keys the data chooses (names of animations).
    static constexpr LuaKey AnyKey(LuaKey row)
    {
        row.name = "*";
        return row;
    }

    constexpr LuaKey Default(double value) const
    {
        LuaKey key = *this;
        key.fallback = value;
        return key;
    }
    constexpr LuaKey Range(double lo, double hi) const
    {
        LuaKey key = *this;
        key.low = lo;
        key.high = hi;
        return key;
    }
    constexpr LuaKey AtLeast(double lo) const { return Range(lo, high); }
    // Above lo, lo itself excluded: a divisor, an interval a loop subtracts.
    constexpr LuaKey Above(double lo) const
    {
        LuaKey key = Range(lo, high);
        key.lowOpen = true;
        return key;
    }
    constexpr LuaKey Items(double fewest, double most) const
    {
        LuaKey key = *this;
        key.minItems = fewest;
        key.maxItems = most;
        return key;
    }
    constexpr LuaKey NotZero() const
    {
        LuaKey key = *this;
        key.notZero = true;
        return key;
    }
    constexpr LuaKey OrZero() const
    {
        LuaKey key = *this;
        key.orZero = true;
        return key;
    }
    constexpr LuaKey KeepWritten() const
    {
        LuaKey key = *this;
        key.keepWritten = true;
        return key;
    }
    constexpr LuaKey Required() const
    {
        LuaKey key = *this;
        key.required = true;
        return key;
    }
    constexpr LuaKey Refers(LuaRef to) const
    {
        LuaKey key = *this;
        key.ref = to;
        return key;
    }
    constexpr LuaKey Or(LuaKind kind) const
    {
        LuaKey key = *this;
        key.hasOther = true;
        key.other = kind;
        return key;
    }
    constexpr LuaKey ReadBy(const char* reader) const
    {
        LuaKey key = *this;
        key.readBy = reader;
        return key;
    }

    bool HasRange() const { return low != -HUGE_VAL || high != HUGE_VAL || notZero; }
    bool InRange(double value) const
    {
        if (notZero && value == 0.0)
            return false;
        return (orZero && value == 0.0) || ((lowOpen ? value > low : value >= low) && value <= high);
    }
};

// The keys of one table. `owner` names it in messages (the component class, or "spring" for a
// nested table); `base` holds the keys a base class reads from the same table.
struct LuaKeys {
    LuaKeys(const char* owner, std::initializer_list<LuaKey> keys, const LuaKeys* base = nullptr);
    // A tuple: row i names item i + 1 of a list such as {value, cost}; no other key belongs.
    static LuaKeys Tuple(const char* owner, std::initializer_list<LuaKey> items);
    // A tuple whose items past the first `fewest` may be left out (read as their defaults): a
    // list whose later items only some of its entries use.
    static LuaKeys Tuple(const char* owner, std::initializer_list<LuaKey> items, size_t fewest);

    // The row of a key, this table's first, then the base's, then an AnyKey row; null when none.
    const LuaKey* Find(std::string_view name) const;
    // The place of a tuple's row (0-based), or -1.
    int IndexOf(const LuaKey* row) const;

    const char* owner;
    std::vector<LuaKey> rows;
    const LuaKeys* base;
    bool tuple = false;
    size_t fewest = 0; // a tuple's items that must be there
};

// The keys every component table may hold for the object that makes the component.
extern const LuaKeys g_ComponentTableKeys;

// Reads the table on top of the stack through its rows; the stack is left as found. Reading a
// key that has no row is a programming error: logged, and read as 0, false or "".
class LuaKeyReader {
public:
    // `object` names what is read in the error lines (a prototype name); the data file is the one
    // LuaReadingFile names.
    LuaKeyReader(lua_State* L, const LuaKeys& keys, std::string object);

    // The key holds a value (not nil).
    bool Has(const char* key) const;
    // The items of the list at the key, as the item counter counts them; 0 when it holds no list.
    // No error either way.
    size_t Count(const char* key) const;
    // The key holds a value of the kind (numbers: numeral strings too; a boolean: true or false
    // only), whatever its range; for a row that takes two kinds. No error either way.
    bool Holds(const char* key, LuaKind kind) const;
    // The value at the key, or the row's default when the key is left out or its value refused.
    float Number(const char* key) const;
    int32_t Integer(const char* key) const;
    uint32_t UInteger(const char* key) const; // the integer's bits unsigned: -1 reads 0xFFFFFFFF
    uint8_t Byte(const char* key) const;
    bool Boolean(const char* key) const;
    std::string String(const char* key) const;
    NameId Name(const char* key) const;
    // The name id written as Script.hash("name"); 0 when left out or refused.
    NameId Hash(const char* key) const;
    // The same with the caller's default instead of the row's: for a key whose default is not a
    // constant (a member set by the constructor, a value read before), `x = in.Number("k", x)`.
    float Number(const char* key, float fallback) const;
    int32_t Integer(const char* key, int32_t fallback) const;
    uint32_t UInteger(const char* key, uint32_t fallback) const;
    uint8_t Byte(const char* key, uint8_t fallback) const;
    bool Boolean(const char* key, bool fallback) const;
    NameId Name(const char* key, NameId fallback) const;
    // A number (returns 1, in a), a pair {a, b} (returns 2; an end that is refused, as the checker
    // refuses it, reads 0 with an error) or nothing acceptable (returns 0, the row's default in a).
    int NumberOrRange(const char* key, double& a, double& b) const;
    // x and y (and z when asked) of a point; false, and nothing written, when the key holds none.
    bool Point(const char* key, float& x, float& y, float* z = nullptr) const;
    // r, g, b, a of a colour; false, and nothing written, when the key holds none.
    bool Colour(const char* key, uint8_t rgba[4]) const;
    // Runs read over the nested table at the key; false when the key holds no table.
    bool Table(const char* key, const std::function<void(const LuaKeyReader&)>& read) const;
    // The items of a list, counted as the item counter counts them and no more than the row's
    // range allows; each item read with the rules of its kind.
    std::vector<float> Numbers(const char* key) const;
    std::vector<int32_t> Integers(const char* key) const;
    std::vector<std::string> Strings(const char* key) const;
    // The same, false (and `out` left empty) when the key holds no list.
    bool Strings(const char* key, std::vector<std::string>& out) const;
    // Runs read over each item of a list (index 0-based); an item that is no table is refused
    // with an error and read as an empty table (every key its default). The number of items.
    size_t ForEach(const char* key, const std::function<void(const LuaKeyReader&, size_t)>& read) const;
    // The same, but an item that is no table is refused with an error and skipped (`read` sees
    // only tables; the index is still the item's place in the list).
    size_t ForEachTable(const char* key, const std::function<void(const LuaKeyReader&, size_t)>& read) const;
    // ForEachTable over the items of the table being read itself, for a table that is a list: its
    // keys hold one row, named "[]", whose nested keys each item is read with.
    size_t ForEachItem(const std::function<void(const LuaKeyReader&, size_t)>& read) const;
    // Runs read over each string-keyed table of the nested table at the key (a table whose keys
    // the data names: states of a machine), with the rows of the key's nested keys; values that
    // are no table, and keys that are no string, are refused with an error and skipped. The
    // order is Lua's walk order. The number of entries read.
    size_t ForEachKey(const char* key, const std::function<void(const std::string&, const LuaKeyReader&)>& read) const;

    // Runs read for each string key of the table, for tables whose keys the data chooses (an
    // AnyKey row); other keys are refused with an error. Lua's order, which changes from run to run.
    void ForEachKey(const std::function<void(const std::string&)>& read) const;

    lua_State* State() const { return m_L; }
    const std::string& Object() const { return m_Object; }

private:
    // Pushes the key's value when it holds an acceptable one and returns its row; otherwise
    // nothing is pushed (the error logged), and `row` is still set when the key has one.
    // `used` names the value used instead in the error line; null: the row's default.
    bool Push(const char* key, LuaKind kind, const LuaKey*& row, const std::string* used = nullptr) const;
    // isSigned: the member is a signed 32-bit integer, which a value past INT32_MAX would wrap.
    double ReadNumber(const char* key, LuaKind kind, double fallback, bool own, bool isSigned = false) const;
    size_t EachItem(const char* key, const std::function<void(const LuaKeyReader&, size_t)>& read,
                    bool skipOthers) const;
    // The items to read of the list on top, bounded by the row's range.
    size_t CountItems(const LuaKey& row) const;
    // A number field of the table on top (a point's coordinate, a colour's channel) that no
    // member holds, as the checker's rows judge it: reported, and true (the caller reads 0).
    bool RefusedField(const char* key, const char* name, LuaKind kind) const;
    void Report(const std::string& key, const std::string& problem, const std::string& used) const;

    lua_State* m_L;
    const LuaKeys& m_Keys;
    std::string m_Object;
};

// What the checker is told of a table checked against its rows.
struct LuaKeyFinding {
    std::string path;   // "maxSpeed", "spring.length", "areas[3]"
    std::string reason; // "-160 is below 0"
};
struct LuaKeyReference {
    std::string path;
    LuaRef ref;
    std::string name;
};

// Checks the table on top of the stack against its rows without reading anything into a
// component: the value of each key (kind and range), required keys, nested tables and lists,
// and keys no row declares (`extra` may list more keys to accept). Names that must refer to
// something are handed back for the caller to resolve. The stack is left as found.
void LuaCheckKeys(lua_State* L, const LuaKeys& keys, std::vector<LuaKeyFinding>& findings,
                  std::vector<LuaKeyReference>& references, const LuaKeys* extra = nullptr);

const char* LuaKindName(LuaKind kind);
const char* LuaRefName(LuaRef ref);

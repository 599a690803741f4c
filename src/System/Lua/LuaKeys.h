// The keys a reader of a data table reads, stated once as a table of rows beside the code that
// reads them. A row bound to a member (LuaKey::Number<&Class::m_fSpeed>("speed")) is read into
// it by the reader the class makes, the member's own value (the constructor's) being the
// default; the data checker runs the same reader over the same rows with its findings collected
// instead of logged (a reader given a LuaKeySink, its Walk), so what it says is used is what the
// game uses.
//
// A row names the key as the data writes it, its kind, its default (the member's, for a bound
// row), whether the data must give it, the range outside which a value is a fault and what a
// name must refer to. Values read with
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
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "System/Common/Color.h"
#include "System/Common/NameHash.h"
#include "System/Lua/LuaTableReader.h"

struct lua_State;
struct LuaKeys;
struct LuaKey;
class LuaKeyReader;

// Reads the row's key into the bound member of the target (see LuaKey::Number<&C::m>), or
// hands it to the bound setter; the other kinds of bound rows likewise.
template <auto Member>
void LuaReadMember(const LuaKeyReader& in, const LuaKey& row);
template <auto X, auto Y>
void LuaReadPoint(const LuaKeyReader& in, const LuaKey& row);
template <auto Setter>
void LuaReadPointSetter(const LuaKeyReader& in, const LuaKey& row);
template <class T>
struct LuaIsOptional : std::false_type {
    using Value = T;
};
template <class T>
struct LuaIsOptional<std::optional<T>> : std::true_type {
    using Value = T;
};

template <auto Reader>
void LuaReadNested(const LuaKeyReader& in, const LuaKey& row);
template <auto Reader>
void LuaReadItems(const LuaKeyReader& in, const LuaKey& row);
template <auto Member>
void LuaReadList(const LuaKeyReader& in, const LuaKey& row);
template <auto Member>
void LuaReadColour(const LuaKeyReader& in, const LuaKey& row);
template <auto Low, auto High>
void LuaReadRange(const LuaKeyReader& in, const LuaKey& row);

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
// beside the component. Image, an archive entry the checker opens and decodes as an image.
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
    Image,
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
    // A bound row: reads the key into its member of the reader's target.
    void (*bind)(const LuaKeyReader& in, const LuaKey& row) = nullptr;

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
    // Rows bound to a member: float, int32_t or uint32_t, uint8_t, bool, std::string, NameId
    // (or an enum held in one of those integers); the default is the member's value when read.
    // Or bound to a setter, void (C::*)(T) with T one of those: called only when the key holds
    // an acceptable value. Each is the plain row read by the reader of its binding.
    template <auto Member>
    static constexpr LuaKey Number(const char* name)
    {
        return Number(name).ReadWith(&LuaReadMember<Member>);
    }
    template <auto Member>
    static constexpr LuaKey Integer(const char* name)
    {
        return Integer(name).ReadWith(&LuaReadMember<Member>);
    }
    template <auto Member>
    static constexpr LuaKey Byte(const char* name)
    {
        return Byte(name).ReadWith(&LuaReadMember<Member>);
    }
    template <auto Member>
    static constexpr LuaKey Boolean(const char* name)
    {
        return Boolean(name).ReadWith(&LuaReadMember<Member>);
    }
    template <auto Member>
    static constexpr LuaKey String(const char* name)
    {
        return String(name).ReadWith(&LuaReadMember<Member>);
    }
    template <auto Member>
    static constexpr LuaKey Name(const char* name, LuaRef ref = LuaRef::None)
    {
        return Name(name, ref).ReadWith(&LuaReadMember<Member>);
    }
    // x and y of a point into two float members; left out, both keep their values.
    template <auto X, auto Y>
    static constexpr LuaKey Point(const char* name)
    {
        return Point(name).ReadWith(&LuaReadPoint<X, Y>);
    }
    // x and y handed to a setter, void (C::*)(float x, float y), or x, y and z to one that
    // takes three floats; left out, it is not called.
    template <auto Setter>
    static constexpr LuaKey Point(const char* name)
    {
        return Point(name).ReadWith(&LuaReadPointSetter<Setter>);
    }
    // A nested table read by a method, void (C::*)(const LuaKeyReader& nested), over the table
    // with these keys; called only when the key holds a table. The method only stores data:
    // the checker calls it too, on an object that is never started. Or bound to a struct
    // member, whose fields the keys' own bound rows fill.
    template <auto Reader>
    static constexpr LuaKey Table(const char* name, const LuaKeys& keys)
    {
        return Table(name, keys).ReadWith(&LuaReadNested<Reader>);
    }
    // Each table item of a list read by a method, void (C::*)(const LuaKeyReader& item, size_t
    // index); an item that is no table is refused with an error and skipped (the index is
    // still its place in the list). Or bound to a std::vector of structs: each table item
    // appends one, filled by the keys' bound rows.
    template <auto Reader>
    static constexpr LuaKey ListOf(const char* name, const LuaKeys& keys)
    {
        return ListOf(name, keys).ReadWith(&LuaReadItems<Reader>);
    }
    // A list into a std::vector of float, int32_t, std::string or NameId (item: Number,
    // Integer, String, Name); left out, or no list, the vector keeps its items.
    template <auto Member>
    static constexpr LuaKey List(const char* name, LuaKind item, LuaRef ref = LuaRef::None)
    {
        return List(name, item, ref).ReadWith(&LuaReadList<Member>);
    }
    // {r, g, b, a} into a Color member; left out, or no table, it keeps its value.
    template <auto Member>
    static constexpr LuaKey Colour(const char* name)
    {
        return Colour(name).ReadWith(&LuaReadColour<Member>);
    }
    // `a` (both ends a) or `{a, b}` into two members (float, double or int32_t); left out, or
    // refused, both keep their values.
    template <auto Low, auto High>
    static constexpr LuaKey NumberOrRange(const char* name)
    {
        return NumberOrRange(name).ReadWith(&LuaReadRange<Low, High>);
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
    // list itself. Read with ForEach(kOwnItems, ...).
    static constexpr const char* kOwnItems = "[]";
    static constexpr LuaKey OwnItems(const LuaKeys& keys) { return ListOf(kOwnItems, keys); }
    template <auto Reader>
    static constexpr LuaKey OwnItems(const LuaKeys& keys)
    {
        return ListOf<Reader>(kOwnItems, keys);
    }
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
    // Read by a function of its own, for a value whose reading depends on what was read before
    // it (the rows are read in order); called by the loader and the checker alike.
    constexpr LuaKey ReadWith(void (*read)(const LuaKeyReader& in, const LuaKey& row)) const
    {
        LuaKey key = *this;
        key.bind = read;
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

// Marks a table's keys as a tuple's items. Items past the first `fewest` may be left out (read
// as their defaults): a list whose later items only some of its entries use.
struct LuaTuple {
    size_t fewest = SIZE_MAX;
};

// The keys of one table. `owner` names it in messages (the component class, or "spring" for a
// nested table); `base` holds the keys a base class reads from the same table.
struct LuaKeys {
    LuaKeys(const char* owner, std::initializer_list<LuaKey> keys, const LuaKeys* base = nullptr);
    // A tuple: row i names item i + 1 of a list such as {value, cost}; no other key belongs.
    LuaKeys(const char* owner, std::initializer_list<LuaKey> items, LuaTuple shape);

    // The row of a key, this table's first, then the base's, then an AnyKey row; null when none.
    const LuaKey* Find(std::string_view name) const;
    // The same; a bound row reads its key by the row's own name, which is found by its address.
    const LuaKey* Find(const char* name) const;
    // The place of a tuple's row (0-based), or -1.
    int IndexOf(const LuaKey* row) const;

    const char* owner;
    std::vector<LuaKey> rows;
    const LuaKeys* base;
    bool tuple = false;
    size_t fewest = 0; // a tuple's items that must be there

private:
    // The row of the name among this table's own rows, or null. Every key read looks its row
    // up, so the names are compared by a hash and length taken once, with the rows.
    const LuaKey* FindOwn(std::string_view name, uint32_t hash) const;

    struct RowName {
        uint32_t hash;
        uint32_t length;
    };
    std::vector<RowName> m_Names; // one per row, in the rows' order
    int m_AnyKey = -1;            // the first AnyKey row, or -1
    bool m_Unique = true;         // no two rows share a name: a row found by address is the first
};

// The keys every component table may hold for the object that makes the component.
extern const LuaKeys g_ComponentTableKeys;

// What the checker is told of a table checked against its rows.
struct LuaKeyFinding {
    std::string path;   // "maxSpeed", "spring.length", "areas[3]"
    std::string reason; // "-160 is below 0 (0 is used)"
};
struct LuaKeyReference {
    std::string path;
    LuaRef ref;
    std::string name;
};
// Where a reader run for the checker puts what it finds instead of the log.
struct LuaKeySink {
    LuaKeySink(std::vector<LuaKeyFinding>& findings, std::vector<LuaKeyReference>& references)
        : findings(findings), references(references)
    {
    }
    std::vector<LuaKeyFinding>& findings;
    std::vector<LuaKeyReference>& references;
    // The paths of the values a reader has judged, and of the tables it has scanned ("path{}"):
    // the walk after a loader's method judges only what the method's reader left.
    std::set<std::string> judged;
};

// A bound member is reached from the target as the class's LuaKeyRoot (Component for the
// components) when it names one, else as the class itself.
template <class C>
struct LuaKeyRootOf {
    using type = C;
};
template <class C>
requires requires { typename C::LuaKeyRoot; }
struct LuaKeyRootOf<C> {
    using type = typename C::LuaKeyRoot;
};
// The type of a reader's target, by its root: a bound row reads into the target only when its
// class has the same root, so a table's rows shared into another class's table (a condition
// set in a component's) never write into an object of another type.
template <class C>
const void* LuaTypeTag()
{
    static const char tag = 0;
    return &tag;
}
template <class T>
const void* LuaTargetTag()
{
    if constexpr (std::is_void_v<T> || std::is_null_pointer_v<T>)
        return nullptr;
    else
        return LuaTypeTag<typename LuaKeyRootOf<std::remove_cv_t<T>>::type>();
}

// What a list's walk does with an item that is no table (after its error): skips it, or reads
// it as a table of defaults where the items after it must keep their places.
enum class LuaOtherItems : uint8_t { Skip, AsDefaults };

// Reads the table on top of the stack through its rows; the stack is left as found. Reading a
// key that has no row is a programming error: logged, and read as 0, false or "".
class LuaKeyReader {
public:
    // `object` names what is read in the error lines (a prototype name); the data file is the one
    // LuaReadingFile names. `target`: what bound rows are read into (a component as its
    // Component, a plain struct as itself); left out or null, they read into nothing. `sink`:
    // where faults go instead of the log (the data checker's), the table named by its path in
    // them.
    template <class P = std::nullptr_t>
    requires(std::is_pointer_v<P> || std::is_null_pointer_v<P>)
        LuaKeyReader(lua_State* L, const LuaKeys& keys, std::string object, P target = nullptr,
                     LuaKeySink* sink = nullptr)
        : LuaKeyReader(L, keys, std::move(object), const_cast<void*>(static_cast<const void*>(target)),
                       LuaTargetTag<std::remove_pointer_t<P>>(), sink, {})
    {
    }

    // Reads the bound rows of these keys (not the base's, which the base's reader reads), and
    // those of nested tables, into the target. With a sink every row is judged as well, as Walk
    // does: the checker's run of a method that reads its table's bound rows.
    void ReadBound() const;
    // Reads every row, the base's too, as the loader would, bound ones into the target; with a
    // sink, also names keys no row declares (`extra` may list more keys to accept) and keeps
    // names that must refer to something for the caller to resolve.
    void Walk(const LuaKeys* extra = nullptr) const;
    // Names the keys of the table that no row declares (to the log, or the sink).
    void NameUnknownKeys(const LuaKeys* extra = nullptr) const;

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
    std::string String(const char* key, const std::string& fallback) const;
    // A number (returns 1, in a), a pair {a, b} (returns 2; an end that is refused, as the checker
    // refuses it, reads 0 with an error) or nothing acceptable (returns 0, the row's default in a).
    int NumberOrRange(const char* key, double& a, double& b) const;
    // x and y (and z when asked) of a point; false, and nothing written, when the key holds none.
    bool Point(const char* key, float& x, float& y, float* z = nullptr) const;
    // r, g, b, a of a colour; false, and nothing written, when the key holds none.
    bool Colour(const char* key, Color& out) const;
    // The value at the key into `out` when it holds an acceptable one (true); otherwise `out`
    // is left as it was, and a refused value's error says "the value before" is used. The
    // row's kind says how a uint32_t is read (an integer, or a name's id).
    bool Take(const LuaKey& row, float& out) const;
    bool Take(const LuaKey& row, int32_t& out) const;
    bool Take(const LuaKey& row, uint32_t& out) const;
    bool Take(const LuaKey& row, uint8_t& out) const;
    bool Take(const LuaKey& row, bool& out) const;
    bool Take(const LuaKey& row, std::string& out) const;
    // Runs read over the nested table at the key; false when the key holds no table.
    bool Table(const char* key, const std::function<void(const LuaKeyReader&)>& read) const;
    // The items of a list, counted as the item counter counts them and no more than the row's
    // range allows; each item read with the rules of its kind.
    std::vector<float> Numbers(const char* key) const;
    std::vector<std::string> Strings(const char* key) const;
    // Into `out`, false (and `out` left as it was) when the key holds no list; an item refused
    // reads 0, "" or the id of "" with an error. Numbers into float or int32_t items, each read
    // as the reader of its type reads it.
    bool Strings(const char* key, std::vector<std::string>& out) const;
    template <class T>
    bool Numbers(const char* key, std::vector<T>& out) const;
    bool Names(const char* key, std::vector<NameId>& out) const;
    // Runs read over each table item of a list (index 0-based), with the rows of the key's
    // nested keys; an item that is no table is refused with an error and skipped (the index is
    // still the item's place in the list), or with LuaOtherItems::AsDefaults read as an empty
    // table (every key its default). The key LuaKey::kOwnItems walks the items of the table
    // being read itself, for a table that is a list. The number of items read.
    size_t ForEach(const char* key, const std::function<void(const LuaKeyReader&, size_t)>& read,
                   LuaOtherItems others = LuaOtherItems::Skip) const;
    // Runs read over each string-keyed table of the nested table at the key (a table whose keys
    // the data names: states of a machine), with the rows of the key's nested keys; values that
    // are no table, and keys that are no string, are refused with an error and skipped. The
    // order is Lua's walk order. The number of entries read.
    size_t ForEachKey(const char* key, const std::function<void(const std::string&, const LuaKeyReader&)>& read) const;

    // Runs read for each string key of the table, for tables whose keys the data chooses (an
    // AnyKey row); other keys are refused with an error. Lua's order, which changes from run to run.
    void ForEachKey(const std::function<void(const std::string&)>& read) const;

    // For the bound rows' readers (LuaKey::Table<&C::ReadX> and the like): a nested table or
    // each table item read by the method, with a sink also walked for what the method's reader
    // left (its other rows judged, keys no row declares named); a pair, false when the key
    // holds nothing acceptable (`used` is named in the error).
    void ReadNested(const LuaKey& row, const std::function<void(const LuaKeyReader&)>& read) const;
    void ReadItems(const LuaKey& row, const std::function<void(const LuaKeyReader&, size_t)>& read) const;
    bool TakeRange(const LuaKey& row, double& a, double& b, const std::string& used) const;

    // The same table and keys, its bound rows read into another target (an item of a list the
    // reader's method fills, a struct the rows are bound to), or into nothing.
    template <class P = std::nullptr_t>
    requires(std::is_pointer_v<P> || std::is_null_pointer_v<P>) LuaKeyReader Into(P target = nullptr)
    const
    {
        LuaKeyReader reader(m_L, m_Keys, m_Object, const_cast<void*>(static_cast<const void*>(target)),
                            LuaTargetTag<std::remove_pointer_t<P>>(), m_Sink, m_Path);
        reader.m_Unjudged = m_Unjudged;
        return reader;
    }
    // The target as the class of a bound row; null when there is none or it is of another type.
    template <class C>
    C* Target() const
    {
        using Root = typename LuaKeyRootOf<C>::type;
        return m_Target && m_TargetType == LuaTypeTag<Root>() ? static_cast<C*>(static_cast<Root*>(m_Target)) : nullptr;
    }

    lua_State* State() const { return m_L; }
    const std::string& Object() const { return m_Object; }

private:
    LuaKeyReader(lua_State* L, const LuaKeys& keys, std::string object, void* target, const void* targetType,
                 LuaKeySink* sink, std::string path);
    // Reads one row as the loader reads its kind; the value goes to the bound member or nowhere.
    void ReadRow(const LuaKey& row, const char* key) const;
    // What an error line names as used instead of a value left out or refused: the row's
    // default (null), a text, or the caller's own number or string. Put into words only when a
    // line is written: formatting it for every key read cost more than the reading itself.
    struct Used {
        enum class Form : uint8_t { RowDefault, Text, Number, Quoted };
        Form form = Form::RowDefault;
        std::string_view text;
        double number = 0.0;

        Used() = default;
        Used(const std::string* named)
            : form(named ? Form::Text : Form::RowDefault), text(named ? std::string_view(*named) : std::string_view())
        {
        }
        static Used Text(std::string_view text);
        static Used Number(double value);
        static Used Quoted(std::string_view text);
    };
    std::string UsedText(const Used& used, const LuaKey& row) const;
    // With a sink: a reader has judged the key's value.
    bool Judged(const std::string& key) const;
    // The walk after a method of a row the method's reader read: only the tables within it,
    // whose keys the method may have left unread.
    void WalkWithin(const LuaKey& row) const;
    // The number at the key when it holds an acceptable one; `used` names what is used instead.
    bool TakeNumber(const char* key, LuaKind kind, double& value, const Used& used, bool isSigned) const;
    bool TakeText(const LuaKey& row, LuaKind kind, std::string& out) const;
    int RangeAt(const char* key, double& a, double& b, const std::string* used) const;
    bool StringItems(const char* key, std::vector<std::string>& out, const std::string* used) const;
    template <class T>
    bool NumberItems(const char* key, std::vector<T>& out, const std::string* used) const;
    // A finding for the sink, or the log's line.
    void Find(const std::string& path, const std::string& reason) const;
    // With a sink: keys no row declares, a tuple's item count.
    void Scan(const LuaKeys* extra) const;
    // A nested reader of the table on top, for the key (its path in findings).
    LuaKeyReader Nested(const LuaKeys& keys, const std::string& key) const;
    std::string PathOf(const std::string& key) const;
    void Refer(const std::string& key, LuaRef ref, const char* name) const;
    // The keys of the list on top that the item counter never reads: holes, keys that are no places.
    void ListShape(const char* key) const;
    // Pushes the key's value when it holds an acceptable one and returns its row; otherwise
    // nothing is pushed (the error logged), and `row` is still set when the key has one.
    // `used` names the value used instead in the error line; null: the row's default.
    bool Push(const char* key, LuaKind kind, const LuaKey*& row, const Used& used) const;
    bool Push(const char* key, LuaKind kind, const LuaKey*& row) const;
    // isSigned: the member is a signed 32-bit integer, which a value past INT32_MAX would wrap.
    double ReadNumber(const char* key, LuaKind kind, double fallback, bool own, bool isSigned = false) const;
    // The items to read of the list on top (at the key, which the row may take among others),
    // bounded by the row's range.
    size_t CountItems(const LuaKey& row, const char* key) const;
    // A number field of the table on top (a point's coordinate, a colour's channel) judged as
    // the kind; 0 when left out or refused (with the error).
    double Field(const char* key, const char* name, LuaKind kind) const;
    void Report(const std::string& key, const std::string& problem, const std::string& used) const;

    lua_State* m_L;
    const LuaKeys& m_Keys;
    std::string m_Object;
    void* m_Target;
    const void* m_TargetType;
    LuaKeySink* m_Sink;
    std::string m_Path;
    // The walk after a loader's method, over the table it read: what a reader has judged
    // already is not judged again (it was one fault, and the method's reading is the game's).
    bool m_Unjudged = false;
};

template <class>
struct LuaMemberOf;
template <class C, class T>
struct LuaMemberOf<T C::*> {
    using Class = C;
    using Type = T;
};

// "5", or "{1, 5}" for a pair: a bound pair's values in error lines.
std::string LuaRangeText(double low, double high);

// A setter's class and the type it takes (a const reference taken as the value).
template <class>
struct LuaSetterOf;
template <class C, class T>
struct LuaSetterOf<void (C::*)(T)> {
    using Class = C;
    using Type = std::remove_cvref_t<T>;
};

// The value at the row's key into `value` when acceptable (an enum as its integer); false
// leaves it as it was.
template <class T>
bool LuaTakeValue(const LuaKeyReader& in, const LuaKey& row, T& value)
{
    if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        static_assert(std::is_same_v<U, uint8_t> || std::is_same_v<U, int32_t> || std::is_same_v<U, uint32_t> ||
                      std::is_same_v<U, int>);
        using Held = std::conditional_t<std::is_same_v<U, int>, int32_t, U>;
        Held held = static_cast<Held>(value);
        if (!in.Take(row, held))
            return false;
        value = static_cast<T>(held);
        return true;
    } else {
        return in.Take(row, value);
    }
}

template <auto Member>
void LuaReadMember(const LuaKeyReader& in, const LuaKey& row)
{
    if constexpr (std::is_member_function_pointer_v<decltype(Member)>) {
        using C = typename LuaSetterOf<decltype(Member)>::Class;
        typename LuaSetterOf<decltype(Member)>::Type value{};
        if (LuaTakeValue(in, row, value))
            if (C* object = in.Target<C>())
                (object->*Member)(value);
        return;
    } else {
        using C = typename LuaMemberOf<decltype(Member)>::Class;
        using T = typename LuaMemberOf<decltype(Member)>::Type;
        T scratch{};
        C* object = in.Target<C>();
        T& value = object ? object->*Member : scratch;
        if constexpr (std::is_enum_v<T>) {
            using U = std::underlying_type_t<T>;
            static_assert(std::is_same_v<U, uint8_t> || std::is_same_v<U, int32_t> || std::is_same_v<U, uint32_t> ||
                          std::is_same_v<U, int>);
            if constexpr (std::is_same_v<U, uint8_t>)
                value = static_cast<T>(in.Byte(row.name, static_cast<U>(value)));
            else if constexpr (std::is_same_v<U, uint32_t>)
                value = static_cast<T>(in.UInteger(row.name, static_cast<U>(value)));
            else
                value = static_cast<T>(in.Integer(row.name, static_cast<int32_t>(value)));
        } else if constexpr (std::is_same_v<T, float>) {
            value = in.Number(row.name, value);
        } else if constexpr (std::is_same_v<T, bool>) {
            value = in.Boolean(row.name, value);
        } else if constexpr (std::is_same_v<T, int32_t>) {
            value = in.Integer(row.name, value);
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            value = row.kind == LuaKind::Name ? in.Name(row.name, value) : in.UInteger(row.name, value);
        } else if constexpr (std::is_same_v<T, uint8_t>) {
            value = in.Byte(row.name, value);
        } else {
            static_assert(std::is_same_v<T, std::string>, "no reader for the member's type");
            value = in.String(row.name, value);
        }
    }
}

template <auto X, auto Y>
void LuaReadPoint(const LuaKeyReader& in, const LuaKey& row)
{
    using C = typename LuaMemberOf<decltype(X)>::Class;
    float x = 0.0f, y = 0.0f;
    C* object = in.Target<C>();
    if (!in.Point(row.name, x, y) || !object)
        return;
    object->*X = x;
    object->*Y = y;
}

template <class>
struct LuaPointSetterOf;
template <class C>
struct LuaPointSetterOf<void (C::*)(float, float)> {
    using Class = C;
    static constexpr bool kDepth = false;
};
template <class C>
struct LuaPointSetterOf<void (C::*)(float, float, float)> {
    using Class = C;
    static constexpr bool kDepth = true;
};

template <auto Setter>
void LuaReadPointSetter(const LuaKeyReader& in, const LuaKey& row)
{
    using Of = LuaPointSetterOf<decltype(Setter)>;
    using C = typename Of::Class;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (!in.Point(row.name, x, y, Of::kDepth ? &z : nullptr))
        return;
    if (C* object = in.Target<C>()) {
        if constexpr (Of::kDepth)
            (object->*Setter)(x, y, z);
        else
            (object->*Setter)(x, y);
    }
}

template <class>
struct LuaReaderOf;
template <class C, class... Args>
struct LuaReaderOf<void (C::*)(Args...)> {
    using Class = C;
};

template <auto Reader>
void LuaReadNested(const LuaKeyReader& in, const LuaKey& row)
{
    if constexpr (std::is_member_function_pointer_v<decltype(Reader)>) {
        using C = typename LuaReaderOf<decltype(Reader)>::Class;
        C* object = in.Target<C>();
        in.ReadNested(row, [object](const LuaKeyReader& nested) {
            if (object)
                (object->*Reader)(nested);
        });
    } else {
        // A struct member: the nested table's rows are bound to its fields. A std::optional
        // one is made when the key holds a table.
        using C = typename LuaMemberOf<decltype(Reader)>::Class;
        using T = typename LuaMemberOf<decltype(Reader)>::Type;
        C* object = in.Target<C>();
        T scratch{};
        T& part = object ? object->*Reader : scratch;
        in.Table(row.name, [&part](const LuaKeyReader& nested) {
            if constexpr (LuaIsOptional<T>::value)
                nested.Into(&part.emplace()).ReadBound();
            else
                nested.Into(&part).ReadBound();
        });
    }
}

template <auto Reader>
void LuaReadItems(const LuaKeyReader& in, const LuaKey& row)
{
    if constexpr (std::is_member_function_pointer_v<decltype(Reader)>) {
        using C = typename LuaReaderOf<decltype(Reader)>::Class;
        C* object = in.Target<C>();
        in.ReadItems(row, [object](const LuaKeyReader& item, size_t index) {
            if (object)
                (object->*Reader)(item, index);
        });
    } else {
        // A std::vector of structs: each table item appends one, its rows bound to its fields.
        // A std::optional one is made when the key holds a list.
        using C = typename LuaMemberOf<decltype(Reader)>::Class;
        using T = typename LuaMemberOf<decltype(Reader)>::Type;
        C* object = in.Target<C>();
        T scratch{};
        T& member = object ? object->*Reader : scratch;
        using V = typename LuaIsOptional<T>::Value;
        V* items = nullptr;
        if constexpr (LuaIsOptional<T>::value)
            items = in.Holds(row.name, LuaKind::List) ? &member.emplace() : nullptr;
        else
            items = &member;
        V spare;
        in.ForEach(row.name, [&](const LuaKeyReader& item, size_t) {
            item.Into(&(items ? items : &spare)->emplace_back()).ReadBound();
        });
    }
}

template <auto Member>
void LuaReadList(const LuaKeyReader& in, const LuaKey& row)
{
    using C = typename LuaMemberOf<decltype(Member)>::Class;
    using T = typename LuaMemberOf<decltype(Member)>::Type;
    T scratch;
    C* object = in.Target<C>();
    T& list = object ? object->*Member : scratch;
    using Item = typename T::value_type;
    if constexpr (std::is_same_v<Item, float> || std::is_same_v<Item, int32_t>)
        in.Numbers(row.name, list);
    else if constexpr (std::is_same_v<Item, std::string>)
        in.Strings(row.name, list);
    else {
        static_assert(std::is_same_v<Item, NameId>, "no reader for the list's items");
        in.Names(row.name, list);
    }
}

template <auto Member>
void LuaReadColour(const LuaKeyReader& in, const LuaKey& row)
{
    using C = typename LuaMemberOf<decltype(Member)>::Class;
    Color scratch;
    C* object = in.Target<C>();
    in.Colour(row.name, object ? object->*Member : scratch);
}

template <auto Low, auto High>
void LuaReadRange(const LuaKeyReader& in, const LuaKey& row)
{
    using C = typename LuaMemberOf<decltype(Low)>::Class;
    using T = typename LuaMemberOf<decltype(Low)>::Type;
    static_assert(std::is_same_v<T, typename LuaMemberOf<decltype(High)>::Type>);
    C* object = in.Target<C>();
    T scratch[2]{};
    T& low = object ? object->*Low : scratch[0];
    T& high = object ? object->*High : scratch[1];
    const std::string used = LuaRangeText(static_cast<double>(low), static_cast<double>(high));
    double a = 0.0, b = 0.0;
    if (!in.TakeRange(row, a, b, used))
        return;
    if constexpr (std::is_same_v<T, float>) {
        low = LuaRoundToFloat(a);
        high = LuaRoundToFloat(b);
    } else if constexpr (std::is_same_v<T, double>) {
        low = a;
        high = b;
    } else {
        static_assert(std::is_same_v<T, int32_t>, "no reader for the range's members");
        low = LuaTruncateToInt32(a);
        high = LuaTruncateToInt32(b);
    }
}

const char* LuaKindName(LuaKind kind);
const char* LuaRefName(LuaRef ref);

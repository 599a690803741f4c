// The texture table: every texture the data declares, read from the "texture_table" scripts of
// a folder, with its image's size taken from the file header and a use count. Once per scene
// update the images in use are loaded; those no longer in use stay loaded while they fit the
// idle budget (a stage left and entered again finds them ready), the longest idle released first.
// Textures a stage is about to use can be asked for ahead: their files are decoded on the
// loader's thread and made into textures a frame at a time, their pixels sent to the device in
// bands of rows within a budget per update; one that comes into use before its decoding is
// done is waited for, and one whose pixels are not all sent is finished at once.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "System/Common/NameHash.h"
#include "System/Graphics/TextureLoader.h"
#include "System/Lua/LuaKeys.h"

class ITexture;
class StreamIO;
struct lua_State;

// "load_type" 1: loaded at the first update and kept until the table is cleared.
constexpr int32_t kTextureLoadType_Resident = 1;

struct TextureEntry {
    NameId fileId = 0; // name id of the archive entry of the image
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t loadType = 0;
    ITexture* texture = nullptr; // null while not loaded
    uint32_t useCount = 0;
    uint64_t idleSince = 0; // the table's idle serial when its use count fell to 0 while loaded
};

// Decoded bytes of loaded textures no longer in use that the table keeps: the backgrounds and
// sheets of a stage or two.
constexpr size_t kIdleTextureBudget = size_t{64} << 20;

// Bytes of decoded-ahead textures' pixels sent to the device per update: a stage's 4 MB
// background goes over a few frames of the fade rather than in one.
constexpr size_t kTextureUploadBudget = size_t{1} << 20;

// Fills the entry's width and height from the image header (DDS, BMP, PNG, JPEG, else the TGA
// layout) and deletes the stream. A header that cannot be read gives 0.
void ProbeImageSize(StreamIO* stream, TextureEntry* entry);

class TextureTable {
public:
    TextureTable() = default;
    ~TextureTable();
    TextureTable(const TextureTable&) = delete;
    TextureTable& operator=(const TextureTable&) = delete;

    // Reads every script whose archive name matches folder + "*".
    void LoadFolder(const std::string& folder);
    // Reads the "texture_table" table on top of the stack: each key, a name, holds an entry. A
    // key that is no name and an entry that is no table are left out with an error naming the
    // script and the key; a key of an entry with a value of the wrong kind reads its default.
    void ReadTextureTable(lua_State* L, const std::string& scriptName);
    // The keys of a "texture_table": names the data chooses, each an entry of its own keys.
    static const LuaKeys s_Keys;
    // Loads the textures in use that have none, and releases textures no longer in use, the
    // longest idle first, until those left idle fit the idle budget (by decoded size, 4 bytes a
    // pixel of the header's size); true when at least one was loaded or a kept one taken back
    // into use (the caller's frame stands still for either).
    bool Update();
    // Textures (by key) the next stage will likely use: those not loaded are decoded ahead on
    // the loader's thread, as many as fit the idle budget (by decoded size), in the order given.
    // Each is made into a texture by a later Update, one an update while not in use, its pixels
    // sent in bands of the upload budget an update, the oldest first.
    void Prefetch(const std::vector<NameId>& keys);
    void SetIdleBudget(size_t bytes) { m_IdleBudget = bytes; }
    void SetUploadBudget(size_t bytes) { m_UploadBudget = bytes; }
    TextureEntry* Find(NameId id) const;
    size_t GetCount() const { return m_List.size(); }
    // Deletes every texture and entry.
    void Clear();

    // Use counts: a user raises the count while it needs the texture and lowers it (never
    // below 0) when it stops; resident entries are left alone.
    static void AddUse(TextureEntry* entry);
    static void RemoveUse(TextureEntry* entry);

private:
    // A texture made from a decoded image for the first entry of its file that has none; in
    // bands, it joins the textures whose pixels are sent over the next updates.
    void MakeTexture(TextureEntry* entry, TextureFileImage& file, bool inBands = false);
    // Deletes the entry's texture, and its place among those being sent.
    void DeleteTexture(TextureEntry* entry);

    TextureLoader m_Loader;
    std::vector<TextureEntry*> m_List;
    std::unordered_map<NameId, TextureEntry*> m_Entries;
    std::vector<TextureEntry*> m_Uploading; // made in bands, not yet all sent, oldest first
    size_t m_IdleBudget = kIdleTextureBudget;
    size_t m_UploadBudget = kTextureUploadBudget;
    uint64_t m_IdleSerial = 0;
};

extern TextureTable* g_pTextureTable;

// The texture table (TextureTable).
#include "System/Graphics/TextureTable.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

#include "System/Archive/ArchiveSystem.h"
#include "System/Common/FrameStats.h"
#include "System/Common/Log.h"
#include "System/Common/StreamIO.h"
#include "System/Graphics/D3D9Texture.h"
#include "System/Graphics/RenderSystem.h"
#include "System/Graphics/TableScripts.h"

TextureTable* g_pTextureTable = nullptr;

namespace {

uint32_t U16LE(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32LE(const uint8_t* p) { return U16LE(p) | U16LE(p + 2) << 16; }
uint32_t U16BE(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t U32BE(const uint8_t* p) { return U16BE(p) << 16 | U16BE(p + 2); }

// The frame size of a JPEG from its first start-of-frame segment.
void ProbeJpeg(StreamIO& stream, uint32_t& width, uint32_t& height)
{
    stream.Seek(2);
    uint8_t marker[4];
    while (stream.Read(marker, 4) == 4) {
        if (marker[0] != 0xFF)
            return;
        const uint8_t code = marker[1];
        const uint32_t length = U16BE(marker + 2);
        if (length < 2)
            return;
        const bool startOfFrame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (startOfFrame) {
            uint8_t frame[5];
            if (length < 7 || stream.Read(frame, 5) != 5)
                return;
            height = U16BE(frame + 1);
            width = U16BE(frame + 3);
            return;
        }
        const uint32_t next = stream.Tell() + length - 2;
        if (next > stream.GetSize())
            return;
        stream.Seek(next);
    }
}

// What an idle texture holds against the budget: its decoded level 0 (at least a byte, so that
// a texture whose header gave no size still counts).
size_t IdleBytes(const TextureEntry& entry) { return std::max<size_t>(size_t{entry.width} * entry.height * 4, 1); }

} // namespace

void ProbeImageSize(StreamIO* stream, TextureEntry* entry)
{
    if (!entry) {
        delete stream;
        return;
    }
    entry->width = 0;
    entry->height = 0;
    if (!stream)
        return;
    uint8_t header[26] = {};
    const uint32_t got = stream->Read(header, sizeof header);
    auto has = [got](uint32_t end) { return got >= end; };
    uint32_t width = 0, height = 0;
    if (has(4) && std::memcmp(header, "DDS ", 4) == 0) {
        if (has(20)) {
            height = U32LE(header + 12);
            width = U32LE(header + 16);
        }
    } else if (has(8) && std::memcmp(header, "\x89PNG\r\n\x1a\n", 8) == 0) {
        // The IHDR chunk comes first: its width and height are big-endian.
        if (has(24)) {
            width = U32BE(header + 16);
            height = U32BE(header + 20);
        }
    } else if (has(3) && header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF) {
        ProbeJpeg(*stream, width, height);
    } else if (has(2) && header[0] == 'B' && header[1] == 'M') {
        if (has(18) && U32LE(header + 14) == 12) {
            // The old core header: 16-bit sizes.
            if (has(22)) {
                width = U16LE(header + 18);
                height = U16LE(header + 20);
            }
        } else if (has(26)) {
            // A negative height marks rows stored top first.
            const int32_t w = static_cast<int32_t>(U32LE(header + 18));
            const int32_t h = static_cast<int32_t>(U32LE(header + 22));
            width = w < 0 ? 0 : uint32_t(w);
            height = h < 0 ? uint32_t(0) - uint32_t(h) : uint32_t(h);
        }
    } else if (has(16)) {
        width = U16LE(header + 12);
        height = U16LE(header + 14);
    }
    entry->width = width;
    entry->height = height;
    delete stream;
}

TextureTable::~TextureTable() { Clear(); }

void TextureTable::LoadFolder(const std::string& folder)
{
    LoadTableScripts(folder, "texture_table",
                     [this](lua_State* L, const std::string& name) { ReadTextureTable(L, name); });
}

namespace {

// An entry as the data writes it: the archive entry of its image and its load type.
struct EntryRows {
    std::string image;
    int32_t loadType = 0;
};

const LuaKeys kEntryKeys{
    "texture",
    {
        LuaKey::String<&EntryRows::image>("texture_name").Required().Refers(LuaRef::Image),
        LuaKey::Integer<&EntryRows::loadType>("load_type").Required(),
    },
};

} // namespace

const LuaKeys TextureTable::s_Keys{
    "texture_table",
    {
        LuaKey::AnyKey(LuaKey::Table("*", kEntryKeys)),
    },
};

void TextureTable::ReadTextureTable(lua_State* L, const std::string& scriptName)
{
    if (!lua_istable(L, -1))
        return;
    const LuaKeyReader in(L, s_Keys, scriptName);
    in.ForEachKey([&](const std::string& key) {
        // Every Lua read comes before anything is owned: a read may raise a Lua error and unwind.
        EntryRows rows;
        const bool entry = in.Table(key.c_str(), [&](const LuaKeyReader&) {
            // A reader of the entry's own, so that its error lines name the texture.
            LuaKeyReader(L, kEntryKeys, key, &rows).ReadBound();
        });
        if (!entry)
            return;
        const NameId fileId = HashName(rows.image);
        StreamIO* stream = g_pArchiveSystem ? g_pArchiveSystem->Open(fileId) : nullptr;
        if (!stream) {
            LOG_WARNING << "Texture table " << scriptName << ": " << key << " names the image \"" << rows.image
                        << "\", which is not in the archives; it is left out.";
            return;
        }
        auto* texture = new TextureEntry;
        texture->fileId = fileId;
        texture->useCount = 1;
        if (!m_Entries.emplace(HashName(key), texture).second) {
            delete texture;
            delete stream;
            return;
        }
        m_List.push_back(texture);
        texture->loadType = rows.loadType;
        ProbeImageSize(stream, texture);
        if (texture->loadType != kTextureLoadType_Resident)
            texture->useCount = 0;
    });
}

bool TextureTable::Update()
{
    bool loaded = false;
    size_t idleBytes = 0;
    for (TextureEntry* entry : m_List) {
        if (entry->useCount == 0) {
            if (entry->texture) {
                if (entry->idleSince == 0)
                    entry->idleSince = ++m_IdleSerial;
                idleBytes += IdleBytes(*entry);
            }
        } else {
            // A kept texture taken back into use counts as loaded: the frame stands still as it
            // did when the texture was decoded again.
            loaded = loaded || (entry->texture && entry->idleSince != 0);
            entry->idleSince = 0;
            // Needed for drawing: never left half sent.
            if (entry->texture && entry->texture->IsUploadPending())
                entry->texture->FinishUpload();
            if (!entry->texture && g_pRenderSystem) {
                // Decoded ahead (or being decoded: waited for), else decoded now.
                TextureFileImage file;
                bool read = m_Loader.Take(entry->fileId, file);
                if (!read && g_pArchiveSystem) {
                    if (StreamIO* stream = g_pArchiveSystem->Open(entry->fileId)) {
                        m_Loader.DecodeNow(stream, file);
                        file.fileId = entry->fileId;
                        read = true;
                    }
                }
                if (read) {
                    MakeTexture(entry, file);
                    loaded = true;
                }
            }
        }
    }
    // One texture decoded ahead is made each update, so that a stage's arrival finds them made
    // without one frame making them all. Not reported as a load: the frame goes on as usual.
    if (g_pRenderSystem) {
        TextureFileImage file;
        if (m_Loader.TakeReady(file)) {
            for (TextureEntry* entry : m_List)
                if (entry->fileId == file.fileId && !entry->texture) {
                    MakeTexture(entry, file, entry->useCount == 0);
                    if (entry->useCount == 0) {
                        // The newest idle texture: the last to go.
                        entry->idleSince = ++m_IdleSerial;
                        idleBytes += IdleBytes(*entry);
                    }
                    break;
                }
        }
    }
    // The pixels of textures made ahead, within the budget, the oldest first: the rows of one
    // that fit go at once, and what is left (less than a row of it) goes to the next. Those
    // finished (by a draw, or coming into use) leave the list.
    size_t budget = m_UploadBudget;
    std::erase_if(m_Uploading, [&budget](TextureEntry* entry) {
        if (budget > 0 && entry->texture->IsUploadPending())
            budget -= std::min(budget, entry->texture->UploadSome(budget));
        return !entry->texture->IsUploadPending();
    });
    if (idleBytes > m_IdleBudget) {
        std::vector<TextureEntry*> idle;
        for (TextureEntry* entry : m_List)
            if (entry->useCount == 0 && entry->texture)
                idle.push_back(entry);
        std::sort(idle.begin(), idle.end(),
                  [](const TextureEntry* a, const TextureEntry* b) { return a->idleSince < b->idleSince; });
        for (TextureEntry* entry : idle) {
            if (idleBytes <= m_IdleBudget)
                break;
            idleBytes -= IdleBytes(*entry);
            DeleteTexture(entry);
            entry->idleSince = 0;
        }
    }
    return loaded;
}

void TextureTable::MakeTexture(TextureEntry* entry, TextureFileImage& file, bool inBands)
{
    entry->texture = g_pRenderSystem->CreateTexture();
    if (inBands) {
        entry->texture->LoadFromImageInBands(file);
        if (entry->texture->IsUploadPending())
            m_Uploading.push_back(entry);
    } else {
        entry->texture->LoadFromImage(file);
    }
    ++g_FrameStats.texturesLoaded;
}

void TextureTable::DeleteTexture(TextureEntry* entry)
{
    std::erase(m_Uploading, entry);
    delete entry->texture;
    entry->texture = nullptr;
}

void TextureTable::Prefetch(const std::vector<NameId>& keys)
{
    if (!g_pArchiveSystem)
        return;
    size_t bytes = 0;
    for (NameId key : keys) {
        TextureEntry* entry = Find(key);
        if (!entry || entry->texture || m_Loader.IsQueued(entry->fileId))
            continue;
        // More than the idle budget would push out of it what was decoded ahead a moment before.
        if (bytes + IdleBytes(*entry) > m_IdleBudget)
            continue;
        if (StreamIO* stream = g_pArchiveSystem->Open(entry->fileId)) {
            bytes += IdleBytes(*entry);
            m_Loader.Queue(entry->fileId, stream);
        }
    }
}

TextureEntry* TextureTable::Find(NameId id) const
{
    auto it = m_Entries.find(id);
    return it == m_Entries.end() ? nullptr : it->second;
}

void TextureTable::Clear()
{
    m_Loader.Clear();
    m_Uploading.clear();
    for (TextureEntry* entry : m_List) {
        delete entry->texture;
        delete entry;
    }
    m_List.clear();
    m_Entries.clear();
}

void TextureTable::AddUse(TextureEntry* entry)
{
    if (entry && entry->loadType != kTextureLoadType_Resident)
        ++entry->useCount;
}

void TextureTable::RemoveUse(TextureEntry* entry)
{
    if (entry && entry->loadType != kTextureLoadType_Resident && entry->useCount > 0)
        --entry->useCount;
}

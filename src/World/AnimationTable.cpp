// The animation clips (AnimationTable).
#include "World/AnimationTable.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "System/Common/Log.h"
#include "System/Graphics/AtlasTable.h"
#include "System/Graphics/TableScripts.h"
#include "System/Graphics/TextureTable.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/LuaTableReader.h"

AnimationTable* g_pAnimationTable = nullptr;

namespace {

// The clip being read, for the error lines of the rules that look past one key.
struct ClipSource {
    const std::string& file;
    const std::string& clip;
};

std::ostream& operator<<(std::ostream& out, const ClipSource& source)
{
    return out << "Animation table " << source.file << ", clip \"" << source.clip << "\": ";
}

// The clip as the data writes it, before its tracks are judged against the textures and atlases.
// Frames a second of a track: 0 plays at 30; below 0 the clip would have a negative length.
struct SheetRow {
    std::string sprite;
    int32_t frames = 0;
};
struct SheetTrack {
    float rate = 30.0f;
    std::vector<SheetRow> rows;
};
struct GridRun {
    std::string texture;
    int32_t first = 0;
    int32_t last = 0;
    int32_t frames = 0;
};
struct GridTrack {
    float rate = 30.0f;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    std::vector<GridRun> runs;
};
struct TexcoordRows {
    std::string texture;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
struct PoseRow {
    int32_t channel = 0;
    int32_t curve = 0;
    float value = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    int32_t flag = 0;
};
struct ClipRows {
    uint32_t flags = 0;
    int32_t wrapMode = 0;
    std::optional<SheetTrack> sheet;
    std::optional<GridTrack> grid;
    std::optional<TexcoordRows> texcoord;
    std::optional<std::vector<PoseRow>> pose;
};

// A row of an atlas-sprite track: the sprite, and the frames it shows for.
const LuaKeys kSheetRowKeys{
    "sheet row",
    {
        LuaKey::String<&SheetRow::sprite>("sprite").Refers(LuaRef::AtlasEntry),
        LuaKey::Integer<&SheetRow::frames>("frames"),
    },
    LuaTuple{},
};
const LuaKeys kSheetKeys{
    "animationSheet",
    {
        LuaKey::Number<&SheetTrack::rate>("frame_per_sec").Above(0).OrZero(),
        LuaKey::ListOf<&SheetTrack::rows>("animation", kSheetRowKeys),
    },
};

// A run of a texture grid: the texture, the first and last cell, and the frames a cell shows for.
// Whether the texture is known and its cells lie on it and fit their signed bytes is judged as
// the run is read, against the texture's size.
const LuaKeys kRunKeys{
    "run",
    {
        LuaKey::String<&GridRun::texture>("texture"),
        LuaKey::Integer<&GridRun::first>("first"),
        LuaKey::Integer<&GridRun::last>("last"),
        LuaKey::Integer<&GridRun::frames>("frames"),
    },
    LuaTuple{},
};
const LuaKeys kCellSizeKeys{
    "spriteSize",
    {
        LuaKey::Integer<&GridTrack::cellWidth>("x"),
        LuaKey::Integer<&GridTrack::cellHeight>("y"),
    },
};
const LuaKeys kSpriteAnimKeys{
    "sprite_anim",
    {
        LuaKey::Number<&GridTrack::rate>("frame_per_sec").Above(0).OrZero(),
        LuaKey::Table("spriteSize", kCellSizeKeys),
        LuaKey::ListOf<&GridTrack::runs>("animation", kRunKeys),
    },
};

// A rectangle of a texture, in pixels: {texture, x, y, width, height}.
const LuaKeys kTexcoordKeys{
    "texcoord",
    {
        LuaKey::String<&TexcoordRows::texture>("texture").Refers(LuaRef::Texture),
        LuaKey::Integer<&TexcoordRows::x>("x"),
        LuaKey::Integer<&TexcoordRows::y>("y"),
        LuaKey::Integer<&TexcoordRows::width>("width"),
        LuaKey::Integer<&TexcoordRows::height>("height"),
    },
    LuaTuple{},
};

// A key of the pose track: {channel, curve, value, start, end, flag}. The channel is judged in
// its stored 16 bits as the key is read.
const LuaKeys kPoseKeyKeys{
    "pose key",
    {
        LuaKey::Integer<&PoseRow::channel>("channel"),
        LuaKey::Integer<&PoseRow::curve>("curve"),
        LuaKey::Number<&PoseRow::value>("value"),
        LuaKey::Number<&PoseRow::start>("start"),
        LuaKey::Number<&PoseRow::end>("end"),
        LuaKey::Integer<&PoseRow::flag>("flag"),
    },
    LuaTuple{},
};

const LuaKeys kClipKeys{
    "clip",
    {
        LuaKey::Integer<&ClipRows::flags>("flags"),
        LuaKey::Integer<&ClipRows::wrapMode>("wrapMode"),
        LuaKey::Table<&ClipRows::sheet>("animationSheet", kSheetKeys),
        LuaKey::Table<&ClipRows::grid>("sprite_anim", kSpriteAnimKeys),
        LuaKey::Table<&ClipRows::texcoord>("texcoord", kTexcoordKeys),
        LuaKey::ListOf<&ClipRows::pose>("pose_anim", kPoseKeyKeys),
    },
};

// Seconds per frame of a track.
float FrameTime(float rate) { return 1.0f / (rate == 0.0f ? 30.0f : rate); }

// A track without rows has no last row for evaluation to fall back on: dropped, with an error.
bool HasRows(size_t rows, const ClipSource& source, const char* name)
{
    if (rows != 0)
        return true;
    LOG_ERROR << source << "the \"" << name << "\" has no \"animation\" rows; the track is dropped.";
    return false;
}

// A row or run of fewer than no frames would run the track's length, and the clip's, below 0.
bool FramesFit(int64_t frames, const ClipSource& source, const char* what, size_t index)
{
    if (frames >= 0)
        return true;
    LOG_ERROR << source << what << " " << index << " lasts " << frames << " frames, fewer than none; it is dropped.";
    return false;
}

void ReadSheet(const SheetTrack& sheet, const ClipSource& source, AnimationClip& clip)
{
    const float frameTime = FrameTime(sheet.rate);
    if (!HasRows(sheet.rows.size(), source, "animationSheet"))
        return;
    for (size_t index = 0; index < sheet.rows.size(); ++index) {
        const SheetRow& row = sheet.rows[index];
        if (!FramesFit(row.frames, source, "\"animationSheet\" row", index + 1))
            continue;
        SheetFrame frame;
        frame.sprite = g_pAtlasTable ? g_pAtlasTable->Find(HashName(row.sprite)) : nullptr;
        // The row keeps its time and draws nothing: an object showing only it turns invisible,
        // which without this line would leave no trace in the game's log.
        if (g_pAtlasTable && !frame.sprite)
            LOG_ERROR << source << "the \"animationSheet\" row " << index + 1 << " names the sprite \"" << row.sprite
                      << "\", which no atlas holds; it draws nothing.";
        frame.duration = static_cast<float>(row.frames) * frameTime;
        clip.m_SheetFrames.push_back(frame);
        clip.m_fSheetLength += frame.duration;
    }
    if (clip.m_SheetFrames.empty())
        LOG_ERROR << source << "the \"animationSheet\" has no usable rows; the track is dropped.";
}

// One run of the grid; false (with an error) when its cells cannot be placed on the texture.
bool ReadRun(const GridRun& in, const ClipSource& source, size_t index, int16_t cellWidth, int16_t cellHeight,
             float frameTime, SpriteFrame& run)
{
    const TextureEntry* texture = g_pTextureTable ? g_pTextureTable->Find(HashName(in.texture)) : nullptr;
    if (!texture) {
        LOG_ERROR << source << "\"sprite_anim\" run " << index << " names the texture \"" << in.texture
                  << "\", which is not in the texture table; the run is dropped.";
        return false;
    }
    if (texture->width == 0 || texture->height == 0) {
        LOG_ERROR << source << "\"sprite_anim\" run " << index << ": the texture \"" << in.texture
                  << "\" has no size; the run is dropped.";
        return false;
    }
    // The columns are kept in a signed byte and divide the cell number.
    const int64_t columns = cellWidth > 0 ? int64_t(texture->width) / cellWidth : 0;
    if (columns < 1 || columns > 127) {
        LOG_ERROR << source << "\"sprite_anim\" run " << index << ": cells " << cellWidth << " wide make " << columns
                  << " columns on the texture \"" << in.texture << "\" (" << texture->width
                  << " wide), not 1 to 127; the run is dropped.";
        return false;
    }
    // The cells and their count are kept in signed bytes too: past 127 they would wrap into a
    // negative count and length, and a cell below 0 lies off the texture.
    const int64_t first = in.first, last = in.last;
    if (first < 0 || last < 0 || first > 127 || last > 127 || std::abs(last - first) + 1 > 127) {
        LOG_ERROR << source << "\"sprite_anim\" run " << index << " covers cells " << first << " to " << last
                  << ": only cells 0 to 127 and runs of up to 127 cells fit; the run is dropped.";
        return false;
    }
    if (!FramesFit(in.frames, source, "\"sprite_anim\" run", index))
        return false;
    run.textureId = HashName(in.texture);
    run.invTextureWidth = 1.0f / static_cast<float>(texture->width);
    run.invTextureHeight = 1.0f / static_cast<float>(texture->height);
    run.cellDuration = static_cast<float>(in.frames) * frameTime;
    run.cellWidth = cellWidth;
    run.cellHeight = cellHeight;
    run.firstCell = static_cast<int8_t>(first);
    run.lastCell = static_cast<int8_t>(last);
    run.cellCount = static_cast<int8_t>(std::abs(int(run.lastCell) - int(run.firstCell)) + 1);
    run.columns = static_cast<int8_t>(columns);
    return true;
}

void ReadSpriteAnim(const GridTrack& grid, const ClipSource& source, AnimationClip& clip)
{
    const float frameTime = FrameTime(grid.rate);
    const int16_t cellWidth = static_cast<int16_t>(grid.cellWidth);
    const int16_t cellHeight = static_cast<int16_t>(grid.cellHeight);
    if (!HasRows(grid.runs.size(), source, "sprite_anim"))
        return;
    for (size_t i = 0; i < grid.runs.size(); ++i) {
        SpriteFrame run{};
        if (ReadRun(grid.runs[i], source, i + 1, cellWidth, cellHeight, frameTime, run)) {
            clip.m_SpriteFrames.push_back(run);
            clip.m_fSpriteLength += static_cast<float>(run.cellCount) * run.cellDuration;
        }
    }
    if (clip.m_SpriteFrames.empty())
        LOG_ERROR << source << "the \"sprite_anim\" has no usable runs; the track is dropped.";
}

void ReadTexcoord(const TexcoordRows& in, AnimationClip& clip)
{
    const NameId textureId = HashName(in.texture);
    const TextureEntry* texture = g_pTextureTable ? g_pTextureTable->Find(textureId) : nullptr;
    if (!texture)
        return;
    const float x = static_cast<int16_t>(in.x);
    const float y = static_cast<int16_t>(in.y);
    const float width = static_cast<int16_t>(in.width);
    const float height = static_cast<int16_t>(in.height);
    const float textureWidth = static_cast<float>(texture->width);
    const float textureHeight = static_cast<float>(texture->height);
    TexcoordRect& rect = clip.m_Texcoord;
    rect.textureId = textureId;
    rect.textureWidth = static_cast<int32_t>(texture->width);
    rect.textureHeight = static_cast<int32_t>(texture->height);
    rect.u0 = x / textureWidth;
    rect.v0 = y / textureHeight;
    rect.du = width / textureWidth;
    rect.dv = height / textureHeight;
    clip.m_bHasTexcoord = true;
}

void ReadPose(const std::vector<PoseRow>& rows, const ClipSource& source, AnimationClip& clip)
{
    clip.m_bHasPose = true;
    bool first = true;
    for (size_t index = 0; index < rows.size(); ++index) {
        const PoseRow& row = rows[index];
        const size_t i = index + 1;
        PoseKey key;
        key.channel = static_cast<int16_t>(row.channel);
        key.curve = static_cast<int16_t>(row.curve);
        key.value = row.value;
        key.start = row.start;
        key.end = row.end;
        key.flag = static_cast<uint8_t>(row.flag);
        if (key.channel < 0 || key.channel >= kPoseChannelCount) {
            LOG_ERROR << source << "\"pose_anim\" key " << i << " keys channel " << key.channel
                      << ", not 0 to 11; the key is dropped.";
            continue;
        }
        // An endless or undefined number would carry NaN into the object's transform.
        if (!std::isfinite(key.value) || !std::isfinite(key.start) || !std::isfinite(key.end) ||
            !std::isfinite(key.end - key.start)) {
            LOG_ERROR << source << "\"pose_anim\" key " << i
                      << " has a value, start or end that is not a finite number; the key is dropped.";
            continue;
        }
        if (key.channel == kPoseChannel_Rotation)
            key.value *= kDegreesToRadians;
        key.length = key.end - key.start;
        // A key without a span jumps to its value at its start; a curve over it would be 0 / 0.
        if (key.length == 0.0f && key.curve > ePoseCurve_Step && key.curve < ePoseCurve_max)
            key.curve = ePoseCurve_Step;
        clip.m_fPoseLength = first ? key.end : std::max(clip.m_fPoseLength, key.end);
        first = false;
        clip.m_PoseKeys.push_back(key);
    }
}

void ReadClip(const ClipRows& in, const ClipSource& source, AnimationClip& clip)
{
    clip.m_nFlags = in.flags;
    clip.m_nWrapMode = in.wrapMode;
    if (in.sheet)
        ReadSheet(*in.sheet, source, clip);
    if (!clip.HasSheet() && in.grid)
        ReadSpriteAnim(*in.grid, source, clip);
    if (!clip.HasSprite() && in.texcoord)
        ReadTexcoord(*in.texcoord, clip);
    if (in.pose)
        ReadPose(*in.pose, source, clip);
    clip.m_fLength = clip.HasSheet() ? clip.m_fSheetLength : clip.HasSprite() ? clip.m_fSpriteLength : 0.0f;
    if (clip.m_bHasPose && clip.m_fPoseLength > clip.m_fLength)
        clip.m_fLength = clip.m_fPoseLength;
}

} // namespace

const LuaKeys AnimationTable::s_Keys{
    "animation_table",
    {
        LuaKey::AnyKey(LuaKey::Table("*", kClipKeys)),
    },
};

AnimationTable::~AnimationTable() { Destroy(); }

void AnimationTable::LoadFolder(const std::string& folder)
{
    LoadTableScripts(folder, "animation_table",
                     [this](lua_State* L, const std::string& name) { ReadAnimationTable(L, name); });
}

void AnimationTable::ReadAnimationTable(lua_State* L, const std::string& scriptName)
{
    if (!lua_istable(L, -1))
        return;
    LuaReadingFile reading(scriptName);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -2) != LUA_TSTRING) {
            LOG_ERROR << "Animation table " << scriptName << ": a clip is keyed by a "
                      << lua_typename(L, lua_type(L, -2)) << ", not a name; it is left out.";
        } else {
            const std::string name = lua_tostring(L, -2);
            const NameId id = HashName(name);
            if (!lua_istable(L, -1)) {
                LOG_ERROR << "Animation table " << scriptName << ", clip \"" << name << "\": the clip is a "
                          << lua_typename(L, lua_type(L, -1)) << ", not a table; it is left out.";
            } else if (m_Clips.find(id) == m_Clips.end()) {
                auto* clip = new AnimationClip;
                clip->m_Name = name;
                ClipRows rows;
                LuaKeyReader(L, kClipKeys, name, &rows).ReadBound();
                ReadClip(rows, ClipSource{scriptName, name}, *clip);
                m_Clips.emplace(id, clip);
                m_List.push_back(clip);
            }
        }
        lua_pop(L, 1);
    }
}

const AnimationClip* AnimationTable::Find(NameId id) const
{
    auto it = m_Clips.find(id);
    return it == m_Clips.end() ? nullptr : it->second;
}

void AnimationTable::Destroy()
{
    for (AnimationClip* clip : m_List)
        delete clip;
    m_List.clear();
    m_Clips.clear();
}

// The animation clips (AnimationTable).
#include "World/AnimationTable.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

// Frames a second of a track: 0 (or none) plays at 30; below 0 the clip would have a negative
// length.
constexpr LuaKey kFrameRate = LuaKey::Number("frame_per_sec", 30).Above(0).OrZero();

// A row of an atlas-sprite track: the sprite, and the frames it shows for.
const LuaKeys kSheetRowKeys =
    LuaKeys::Tuple("sheet row", {LuaKey::String("sprite").Refers(LuaRef::AtlasEntry), LuaKey::Integer("frames")});
const LuaKeys kSheetKeys("animationSheet", {kFrameRate, LuaKey::ListOf("animation", kSheetRowKeys)});

// A run of a texture grid: the texture, the first and last cell, and the frames a cell shows for.
// Whether the texture is known and its cells lie on it and fit their signed bytes is judged as
// the run is read, against the texture's size.
const LuaKeys kRunKeys = LuaKeys::Tuple(
    "run", {LuaKey::String("texture"), LuaKey::Integer("first"), LuaKey::Integer("last"), LuaKey::Integer("frames")});
const LuaKeys kCellSizeKeys("spriteSize", {LuaKey::Integer("x"), LuaKey::Integer("y")});
const LuaKeys kSpriteAnimKeys("sprite_anim", {kFrameRate, LuaKey::Table("spriteSize", kCellSizeKeys),
                                              LuaKey::ListOf("animation", kRunKeys)});

// A rectangle of a texture, in pixels: {texture, x, y, width, height}.
const LuaKeys kTexcoordKeys =
    LuaKeys::Tuple("texcoord", {LuaKey::String("texture").Refers(LuaRef::Texture), LuaKey::Integer("x"),
                                LuaKey::Integer("y"), LuaKey::Integer("width"), LuaKey::Integer("height")});

// A key of the pose track: {channel, curve, value, start, end, flag}. The channel is judged in
// its stored 16 bits as the key is read.
const LuaKeys kPoseKeyKeys =
    LuaKeys::Tuple("pose key", {LuaKey::Integer("channel"), LuaKey::Integer("curve"), LuaKey::Number("value"),
                                LuaKey::Number("start"), LuaKey::Number("end"), LuaKey::Integer("flag")});

const LuaKeys kClipKeys("clip", {
                                    LuaKey::Integer("flags"),
                                    LuaKey::Integer("wrapMode"),
                                    LuaKey::Table("animationSheet", kSheetKeys),
                                    LuaKey::Table("sprite_anim", kSpriteAnimKeys),
                                    LuaKey::Table("texcoord", kTexcoordKeys),
                                    LuaKey::ListOf("pose_anim", kPoseKeyKeys),
                                });

// Seconds per frame of the track read.
float FrameTime(const LuaKeyReader& track)
{
    const float rate = track.Number("frame_per_sec");
    return 1.0f / (rate == 0.0f ? 30.0f : rate);
}

// A track without rows has no last row for evaluation to fall back on: dropped, with an error.
bool HasRows(const LuaKeyReader& track, const ClipSource& source, const char* name)
{
    if (track.Count("animation") != 0)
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

void ReadSheet(const LuaKeyReader& sheet, const ClipSource& source, AnimationClip& clip)
{
    const float frameTime = FrameTime(sheet);
    if (!HasRows(sheet, source, "animationSheet"))
        return;
    sheet.ForEachTable("animation", [&](const LuaKeyReader& row, size_t index) {
        const int64_t frames = row.Integer("frames");
        if (!FramesFit(frames, source, "\"animationSheet\" row", index + 1))
            return;
        SheetFrame frame;
        const std::string spriteName = row.String("sprite");
        frame.sprite = g_pAtlasTable ? g_pAtlasTable->Find(HashName(spriteName)) : nullptr;
        // The row keeps its time and draws nothing: an object showing only it turns invisible,
        // which without this line would leave no trace in the game's log.
        if (g_pAtlasTable && !frame.sprite)
            LOG_ERROR << source << "the \"animationSheet\" row " << index + 1 << " names the sprite \"" << spriteName
                      << "\", which no atlas holds; it draws nothing.";
        frame.duration = static_cast<float>(frames) * frameTime;
        clip.m_SheetFrames.push_back(frame);
        clip.m_fSheetLength += frame.duration;
    });
    if (clip.m_SheetFrames.empty())
        LOG_ERROR << source << "the \"animationSheet\" has no usable rows; the track is dropped.";
}

// One run of the grid; false (with an error) when its cells cannot be placed on the texture.
bool ReadRun(const LuaKeyReader& in, const ClipSource& source, size_t index, int16_t cellWidth, int16_t cellHeight,
             float frameTime, SpriteFrame& run)
{
    const std::string textureName = in.String("texture");
    const TextureEntry* texture = g_pTextureTable ? g_pTextureTable->Find(HashName(textureName)) : nullptr;
    if (!texture) {
        LOG_ERROR << source << "\"sprite_anim\" run " << index << " names the texture \"" << textureName
                  << "\", which is not in the texture table; the run is dropped.";
        return false;
    }
    if (texture->width == 0 || texture->height == 0) {
        LOG_ERROR << source << "\"sprite_anim\" run " << index << ": the texture \"" << textureName
                  << "\" has no size; the run is dropped.";
        return false;
    }
    // The columns are kept in a signed byte and divide the cell number.
    const int64_t columns = cellWidth > 0 ? int64_t(texture->width) / cellWidth : 0;
    if (columns < 1 || columns > 127) {
        LOG_ERROR << source << "\"sprite_anim\" run " << index << ": cells " << cellWidth << " wide make " << columns
                  << " columns on the texture \"" << textureName << "\" (" << texture->width
                  << " wide), not 1 to 127; the run is dropped.";
        return false;
    }
    // The cells and their count are kept in signed bytes too: past 127 they would wrap into a
    // negative count and length, and a cell below 0 lies off the texture.
    const int64_t first = in.Integer("first"), last = in.Integer("last");
    if (first < 0 || last < 0 || first > 127 || last > 127 || std::abs(last - first) + 1 > 127) {
        LOG_ERROR << source << "\"sprite_anim\" run " << index << " covers cells " << first << " to " << last
                  << ": only cells 0 to 127 and runs of up to 127 cells fit; the run is dropped.";
        return false;
    }
    const int64_t frames = in.Integer("frames");
    if (!FramesFit(frames, source, "\"sprite_anim\" run", index))
        return false;
    run.textureId = HashName(textureName);
    run.invTextureWidth = 1.0f / static_cast<float>(texture->width);
    run.invTextureHeight = 1.0f / static_cast<float>(texture->height);
    run.cellDuration = static_cast<float>(frames) * frameTime;
    run.cellWidth = cellWidth;
    run.cellHeight = cellHeight;
    run.firstCell = static_cast<int8_t>(first);
    run.lastCell = static_cast<int8_t>(last);
    run.cellCount = static_cast<int8_t>(std::abs(int(run.lastCell) - int(run.firstCell)) + 1);
    run.columns = static_cast<int8_t>(columns);
    return true;
}

void ReadSpriteAnim(const LuaKeyReader& grid, const ClipSource& source, AnimationClip& clip)
{
    const float frameTime = FrameTime(grid);
    int16_t cellWidth = 0, cellHeight = 0;
    grid.Table("spriteSize", [&](const LuaKeyReader& size) {
        cellWidth = static_cast<int16_t>(size.Integer("x"));
        cellHeight = static_cast<int16_t>(size.Integer("y"));
    });
    if (!HasRows(grid, source, "sprite_anim"))
        return;
    grid.ForEachTable("animation", [&](const LuaKeyReader& in, size_t i) {
        SpriteFrame run{};
        if (ReadRun(in, source, i + 1, cellWidth, cellHeight, frameTime, run)) {
            clip.m_SpriteFrames.push_back(run);
            clip.m_fSpriteLength += static_cast<float>(run.cellCount) * run.cellDuration;
        }
    });
    if (clip.m_SpriteFrames.empty())
        LOG_ERROR << source << "the \"sprite_anim\" has no usable runs; the track is dropped.";
}

void ReadTexcoord(const LuaKeyReader& in, AnimationClip& clip)
{
    const NameId textureId = HashName(in.String("texture"));
    const TextureEntry* texture = g_pTextureTable ? g_pTextureTable->Find(textureId) : nullptr;
    if (!texture)
        return;
    const float x = static_cast<int16_t>(in.Integer("x"));
    const float y = static_cast<int16_t>(in.Integer("y"));
    const float width = static_cast<int16_t>(in.Integer("width"));
    const float height = static_cast<int16_t>(in.Integer("height"));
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

void ReadPose(const LuaKeyReader& in, const ClipSource& source, AnimationClip& clip)
{
    clip.m_bHasPose = true;
    bool first = true;
    in.ForEachTable("pose_anim", [&](const LuaKeyReader& item, size_t index) {
        const size_t i = index + 1;
        PoseKey key;
        key.channel = static_cast<int16_t>(item.Integer("channel"));
        key.curve = static_cast<int16_t>(item.Integer("curve"));
        key.value = item.Number("value");
        key.start = item.Number("start");
        key.end = item.Number("end");
        key.flag = static_cast<uint8_t>(item.Integer("flag"));
        if (key.channel < 0 || key.channel >= kPoseChannelCount) {
            LOG_ERROR << source << "\"pose_anim\" key " << i << " keys channel " << key.channel
                      << ", not 0 to 11; the key is dropped.";
            return;
        }
        // An endless or undefined number would carry NaN into the object's transform.
        if (!std::isfinite(key.value) || !std::isfinite(key.start) || !std::isfinite(key.end) ||
            !std::isfinite(key.end - key.start)) {
            LOG_ERROR << source << "\"pose_anim\" key " << i
                      << " has a value, start or end that is not a finite number; the key is dropped.";
            return;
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
    });
}

void ReadClip(const LuaKeyReader& in, const ClipSource& source, AnimationClip& clip)
{
    clip.m_nFlags = in.UInteger("flags");
    clip.m_nWrapMode = in.Integer("wrapMode");
    in.Table("animationSheet", [&](const LuaKeyReader& sheet) { ReadSheet(sheet, source, clip); });
    if (!clip.HasSheet())
        in.Table("sprite_anim", [&](const LuaKeyReader& grid) { ReadSpriteAnim(grid, source, clip); });
    if (!clip.HasSprite())
        in.Table("texcoord", [&](const LuaKeyReader& rect) { ReadTexcoord(rect, clip); });
    if (in.Holds("pose_anim", LuaKind::List))
        ReadPose(in, source, clip);
    clip.m_fLength = clip.HasSheet() ? clip.m_fSheetLength : clip.HasSprite() ? clip.m_fSpriteLength : 0.0f;
    if (clip.m_bHasPose && clip.m_fPoseLength > clip.m_fLength)
        clip.m_fLength = clip.m_fPoseLength;
}

} // namespace

const LuaKeys AnimationTable::s_Keys("animation_table", {LuaKey::AnyKey(LuaKey::Table("*", kClipKeys))});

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
                ReadClip(LuaKeyReader(L, kClipKeys, name), ClipSource{scriptName, name}, *clip);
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

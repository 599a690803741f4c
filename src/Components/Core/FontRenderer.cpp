// Text drawn with one of the game's bitmap fonts (FontRenderer).
#include "Components/Core/FontRenderer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Components/Core/Camera2D.h"
#include "System/Common/MathUtil.h"
#include "System/Graphics/FontSet.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/IMessage.h"
#include "World/Transform.h"

// Lays text out into coloured runs when it is set, and draws those runs each frame with one of the
// bitmap fonts in the global font set. Load reads the keys and the colour. Start lays out the
// loaded text through SetText and binds the camera that the camera registry finds for the tag; a
// MsgSetCamera message binds it again. SetText rebuilds m_Lines in place. Draw multiplies each
// run's stored colour by the current brightness and alpha factor, so tweening those needs no new
// layout. IsCulled and Draw both depend on a bound camera.
const ClassKey FontRenderer::s_Class("FontRenderer");

namespace {

// A channel times a factor, truncated and kept within a byte: a factor above 1 must not carry
// into the neighbouring channel.
uint8_t ScaleChannel(uint8_t value, float factor)
{
    const float v = float(value) * factor;
    // The negated test also sends NaN and negative products to 0. For example, 200 * 1.5 = 300 is
    // held at 255, and 200 * 0.5 gives 100.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? uint8_t(255) : uint8_t(v);
}

// The six characters of a colour tag read as strtol reads them in base 16 (so "0x12", " -1" and
// "12zz" read as it does); plain hex digits, the usual case, without the library call.
uint32_t ParseTagColor(const char* six)
{
    uint32_t value = 0;
    for (int i = 0; i < 6; ++i) {
        const char c = six[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        // At the first non-hex character, all six characters are copied into a terminated buffer
        // and passed to strtol, so the fallback reads the whole tag and not just the part after
        // the bad character.
        if (digit < 0) {
            char digits[7];
            std::memcpy(digits, six, 6);
            digits[6] = '\0';
            return uint32_t(std::strtol(digits, nullptr, 16));
        }
        // Each digit shifts four bits in, so "FF0000" builds 0xFF0000, whose top byte SetText
        // takes as red.
        value = value << 4 | uint32_t(digit);
    }
    return value;
}

} // namespace

// The game camera's tag is the default until the Lua table or a message names another camera.
FontRenderer::FontRenderer(GameObj* owner) : Renderer(owner, s_Class), m_nCameraTag(GameCameraTag()) {}

using Font = FontRenderer;
const LuaKeys FontRenderer::s_Keys{
    "FontRenderer",
    {
        LuaKey::Name<&Font::m_nCameraTag>("renderingCamera", LuaRef::Camera),
        // An index past the fonts draws nothing.
        LuaKey::Byte<&Font::m_nFont>("font").Range(0, double(std::size(kFontNames)) - 1).KeepWritten(),
        LuaKey::Byte<&Font::m_nAlignment>("alignment"),
        LuaKey::Number<&Font::m_fLetterSpacing>("letterSpacing"),
        LuaKey::Number<&Font::m_fLineSpacing>("lineSpacing"),
        LuaKey::Table("size", s_SizeKeys),
        LuaKey::Boolean<&Font::m_bEncoding>("encoding"),
        LuaKey::String<&Font::m_Text>("text"),
    },
    &Renderer::s_ColourKeys,
};

const LuaKeys FontRenderer::s_SizeKeys{
    "size",
    {
        LuaKey::Number<&Font::m_fWidth>("width"),
        LuaKey::Number<&Font::m_fHeight>("height"),
    },
};

bool FontRenderer::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    LoadColor(in);
    return true;
}

// Answers for Renderer's key as well, so a search for renderers finds this component.
bool FontRenderer::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == Renderer::s_Class.Key; }

void FontRenderer::Start()
{
    const std::string text = m_Text;
    SetText(text);
    // Find may return null; the renderer then counts as culled and Draw does nothing until a
    // message binds a camera.
    m_pCamera = g_CameraRegistry.Find(m_nCameraTag);
}

void FontRenderer::OnMessage(IMessage* message)
{
    if (message->GetTypeId() != MsgSetCamera::s_Class.Key)
        return;
    m_nCameraTag = static_cast<NameId>(static_cast<MsgSetCamera*>(message)->m_nCamera);
    m_pCamera = g_CameraRegistry.Find(m_nCameraTag);
}

// There is no font while the global font set is absent.
BitmapFont* FontRenderer::GetFont() const { return g_pFontSet ? g_pFontSet->GetFont(m_nFont) : nullptr; }

void FontRenderer::SetText(const std::string& text, float& width, float& height)
{
    m_Text = text;
    width = height = 0.0f;
    const BitmapFont* font = GetFont();
    // Empty text or a missing font leaves no runs and a size of 0 by 0; m_Text still takes the new
    // text.
    if (text.empty() || !font) {
        m_Lines.clear();
        return;
    }
    const Color own = GetColor();
    Color color = own;
    // The distance between line tops. For example, a line height of 16 with lineSpacing 4 gives
    // 20, so the third line sits at y = 40.
    const float pitch = float(font->GetLineHeight()) + m_fLineSpacing;
    // Runs are written over the old ones, so a new text of a similar shape reuses their strings.
    size_t runs = 0;
    // Reuses the next stored run or appends one. It records the colour current at the time of the
    // call and returns the run's measured width, which the caller adds to the cursor.
    auto addRun = [&](const char* begin, const char* end, float x, float y) {
        if (runs == m_Lines.size())
            m_Lines.emplace_back();
        TextLine& line = m_Lines[runs++];
        line.text.assign(begin, end);
        line.x = x;
        line.y = y;
        line.color = color;
        return font->MeasureText(line.text.c_str(), m_fLetterSpacing);
    };

    int lineIndex = 0;
    const char* const data = text.data();
    size_t start = 0;
    // Lines as a stream reads them: a final line feed ends the last line and starts none.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const size_t firstRun = runs;
        const float y = pitch * float(lineIndex);
        float cursor = 0.0f;
        size_t runStart = start; // the buffer is text[runStart, i)
        for (size_t i = start; i < end; ++i) {
            const char c = data[i];
            // A '<' after buffered text closes that text as a run at the cursor. A '<' at the
            // start of the buffer simply begins the tag.
            if (m_bEncoding && c == '<' && i > runStart) {
                cursor += addRun(data + runStart, data + i, cursor, y);
                runStart = i;
            }
            // A '>' closes a tag only when the buffer starts with '<'. Exactly eight characters
            // ('<', six digits, '>') set that colour with full alpha. Any other tag, such as "<>"
            // or "<red>", restores the renderer's own colour. So "ab<FF0000>cd" gives "ab" in the
            // own colour and "cd" in red, starting where "ab" ends.
            if (m_bEncoding && c == '>' && data[runStart] == '<') {
                if (i + 1 - runStart == 8) {
                    const uint32_t value = ParseTagColor(data + runStart + 1);
                    color = Color{uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value), 255};
                } else {
                    color = own;
                }
                runStart = i + 1; // the tag itself is never drawn
            }
        }
        // The rest of the line, even if empty, becomes one more run, so each line has at least one
        // run. A '<' that is never closed stays in this run and is drawn as text.
        const float lastWidth = addRun(data + runStart, data + end, cursor, y);
        const float lineWidth = cursor + lastWidth;
        // Centre shifts every run of the line left by half its width: a 120-pixel line then spans
        // -60 to 60. Right shifts by the full width. Any other alignment value lays out as left.
        const float shift = m_nAlignment == eAlign_Center  ? lineWidth * 0.5f
                            : m_nAlignment == eAlign_Right ? lineWidth
                                                           : 0.0f;
        for (size_t i = firstRun; i < runs; ++i)
            m_Lines[i].x -= shift;
        ++lineIndex;
        height = std::max(height, pitch * float(lineIndex));
        width = std::max(width, lineWidth);
        // After a final line feed, start equals the size and the loop ends without an empty line.
        start = end + 1;
    }
    // Drops the runs left over from a longer earlier text.
    m_Lines.resize(runs);
    // Only the returned size is scaled; the run offsets stay unscaled because Draw scales them.
    if (const Transform* t = GetOwner()->GetTransform()) {
        width *= t->WorldScale().x;
        height *= t->WorldScale().y;
    }
}

bool FontRenderer::IsCulled()
{
    if (!m_pCamera)
        return true;
    const Transform* t = GetOwner()->GetTransform();
    const float x = t ? t->WorldPosition().x : 0.0f;
    const float y = t ? t->WorldPosition().y : 0.0f;
    // Uses the width and height from the "size" key, not the laid-out size.
    return IsOutOfView(*m_pCamera, x, y, m_fWidth * 2.0f, m_fHeight * 2.0f);
}

void FontRenderer::Draw()
{
    BitmapFont* font = GetFont();
    if (!m_pCamera || !font)
        return;
    float x = 0.0f, y = 0.0f, z = 0.0f, scaleX = 1.0f, scaleY = 1.0f, angle = 0.0f;
    if (const Transform* t = GetOwner()->GetTransform()) {
        const Vec3 at = t->WorldPosition();
        x = at.x;
        y = at.y;
        z = at.z;
        scaleX = t->WorldScale().x;
        scaleY = t->WorldScale().y;
        angle = t->WorldAngle();
    }
    float sx, sy;
    MapToScreen(*m_pCamera, x, y, sx, sy);
    // The font object is shared, so its depth is put back after the object's own depth is used.
    const float savedDepth = font->GetDepth();
    font->SetDepth(z);
    const float alpha = GetAlphaFactor(), brightness = GetBrightness();
    for (const TextLine& line : m_Lines) {
        // Brightness scales only the colour channels and the alpha factor scales only alpha, each
        // clamped by ScaleChannel.
        const Color color{ScaleChannel(line.color.r, brightness), ScaleChannel(line.color.g, brightness),
                          ScaleChannel(line.color.b, brightness), ScaleChannel(line.color.a, alpha)};
        font->DrawText(line.text.c_str(), sx + line.x * scaleX, sy + line.y * scaleY, color, m_fLetterSpacing,
                       m_fLineSpacing, scaleX, angle);
    }
    font->SetDepth(savedDepth);
}

// Bitmap fonts (BMFont binary, version 3) drawing Shift-JIS text, and the set the game loads (BitmapFont, FontSet).
#include "System/Graphics/FontSet.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Platform/Win32/Windows.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Common/StreamIO.h"
#include "System/Common/StringUtil.h"
#include "System/Graphics/D3D9Texture.h"
#include "System/Graphics/RenderSystem.h"
#include "System/Graphics/SpriteBatch.h"

// The global font set; it starts null and nothing here creates it.
FontSet* g_pFontSet = nullptr;

const char* const kFontFolder = "assets.v1/2d/fonts/";
// Each name already carries kFontFolder's prefix. FontSet numbers fonts by the order CreateFont
// appends them, and a font that fails to load appends nothing, so those numbers match this order
// only when the fonts load in this order and none fails.
const char* const kFontNames[2] = {"assets.v1/2d/fonts/nachin_20", "assets.v1/2d/fonts/nachin_30"};

namespace {

// The first four bytes of every accepted file are the letters BMF and then the version byte 3, so
// any other version is refused.
constexpr uint8_t kMagic[4] = {'B', 'M', 'F', 3};
// A character record is 20 bytes. It holds the id as 32 bits at 0 and x, y, width and height as 16
// bits at 4 to 10. The offsets at 12 and 14 and the advance at 16 are read by their low byte only.
// The page is at 18 and the channel at 19.
constexpr uint32_t kCharRecordSize = 20;
// This is the only channel value that ReadChars accepts in a record.
constexpr uint8_t kAllChannels = 15;
// DrawText treats these keys as layout and not as glyphs. MeasureText handles only the two spaces,
// so a tab or newline measures as whatever glyph the font has for it, if any.
constexpr uint16_t kKeyTab = 9;
constexpr uint16_t kKeyNewline = 10;
constexpr uint16_t kKeySpace = 32;
constexpr uint16_t kKeyFullWidthSpace = 0x4081; // bytes 0x81 0x40

// These read the file's little-endian fields. S16 reads the same two bytes as signed, so bytes
// 0xEC 0xFF give -20.
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0] | p[1] << 8)); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Names a font in messages by its hash when its stream reports no name.
std::string HexId(NameId id)
{
    std::ostringstream s;
    s << "0x" << std::hex << id;
    return s.str();
}

// Walks Shift-JIS text one character at a time; a lead byte at the very end stops the walk.
class CharReader {
public:
    // A null text reads as empty. Next yields keys in the layout FontCharKeyFromCodePoint
    // produces, so bytes 0x82 0xA0 give 0xA082.
    explicit CharReader(const char* text) : m_pText(reinterpret_cast<const uint8_t*>(text ? text : "")) {}
    bool Next(uint16_t& key)
    {
        const uint8_t b = *m_pText;
        if (b == 0)
            return false;
        if (IsFontLeadByte(b)) {
            const uint8_t trail = m_pText[1];
            // When a lead byte is followed by the terminator, the walk stops without yielding that
            // broken last character, so it never reads past the end.
            if (trail == 0)
                return false;
            key = uint16_t(b | trail << 8);
            m_pText += 2;
            return true;
        }
        key = b;
        ++m_pText;
        return true;
    }

private:
    const uint8_t* m_pText;
};

// A page image as a texture; a page whose image is missing becomes a texture that failed to
// load (it has no size, so its glyphs draw untextured). Without a render system, no texture.
ITexture* LoadPageTexture(const std::string& path, const std::string& fileName)
{
    if (!g_pRenderSystem)
        return nullptr;
    ITexture* texture = g_pRenderSystem->CreateTexture();
    // Page images are found by the hash of their path, just as Load finds font files by their id.
    StreamIO* stream = g_pArchiveSystem ? g_pArchiveSystem->Open(HashName(path)) : nullptr;
    if (!stream) {
        LOG_ERROR << "Font " << fileName << ": the page image " << path << " is missing.";
        return texture;
    }
    texture->LoadFromMemory(stream, 0, 0, 0, eTextureFormat_A8R8G8B8);
    return texture;
}

} // namespace

// XOR with 0x20 swaps 0x80-0x9F with 0xA0-0xBF and 0xE0-0xFF with 0xC0-0xDF. The two lead ranges
// thus become the one run 0xA1-0xDC, and adding 0x5F wraps that run onto 0x00-0x3B. For example,
// 0x81 gives 0x00 and 0xFC gives 0x3B (true), while 0xFD gives 0x3C and 0xA0 gives 0xDF (false).
bool IsFontLeadByte(uint8_t b) { return uint8_t((b ^ 0x20) + 0x5F) < 0x3C; }

// The file's character ids are code points, and they become Shift-JIS keys through the system
// conversion. valid is false for surrogates, for values past U+10FFFF, for characters Shift-JIS
// lacks (the default character was used) and for two-byte results whose lead byte IsFontLeadByte
// rejects. For example, U+3000 converts to bytes 0x81 0x40, giving key 0x4081.
uint16_t FontCharKeyFromCodePoint(uint32_t codePoint, bool& valid)
{
    valid = true;
    // ASCII keeps its own value and skips the conversion.
    if (codePoint < 128)
        return uint16_t(codePoint);
    valid = false;
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    const WCHAR wide = static_cast<WCHAR>(codePoint);
    char bytes[4] = {};
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_SHIFT_JIS, 0, &wide, 1, bytes, sizeof bytes, nullptr, &usedDefault);
    if (usedDefault || n < 1 || n > 2)
        return 0;
    const uint8_t lead = uint8_t(bytes[0]);
    if (n == 1) {
        valid = true;
        return lead;
    }
    if (!IsFontLeadByte(lead))
        return 0;
    valid = true;
    return uint16_t(lead | uint8_t(bytes[1]) << 8);
}

BitmapFont::~BitmapFont() { Release(); }

// The pages are owned and deleted here. Everything except the depth set by SetDepth returns to a
// new font's state, so Read can start over.
void BitmapFont::Release()
{
    for (ITexture* page : m_Pages)
        delete page;
    m_Pages.clear();
    m_PageNames.clear();
    m_GlyphMap.clear();
    m_Glyphs.clear();
    m_Glyphs.shrink_to_fit();
    m_nSize = m_nLineHeight = m_nPageCount = m_nWidestAdvance = 0;
    m_bHasCommon = m_bHasPages = false;
}

bool BitmapFont::Load(NameId id, const std::string& folder)
{
    // A failed load leaves the font empty rather than still holding the previous file.
    Release();
    StreamIO* stream = g_pArchiveSystem ? g_pArchiveSystem->Open(id) : nullptr;
    if (!stream) {
        LOG_ERROR << "Font " << DescribeNameId(id) << " is not in the archives.";
        return false;
    }
    const std::string fileName = stream->GetName().empty() ? HexId(id) : stream->GetName();
    const bool ok = Read(*stream, folder, fileName);
    delete stream;
    return ok;
}

// Walks the blocks after the magic; each block is a type byte and a 32-bit little-endian size. The
// common block must precede the pages block, and a character block placed before it fails on its
// first record because the page count is still 0. Every failure logs, releases and returns false.
// Reaching the end, a header cut short or a zero size each end the walk with success, so a file of
// only the magic loads with no glyphs.
bool BitmapFont::Read(StreamIO& stream, const std::string& folder, const std::string& fileName)
{
    Release();
    auto fail = [&](const std::string& reason) {
        LOG_ERROR << "Font " << fileName << " is damaged: " << reason << ".";
        Release();
        return false;
    };
    uint8_t magic[4];
    if (stream.Read(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0)
        return fail("it is not a BMFont binary file of version 3");

    while (!stream.IsEof()) {
        uint8_t header[5];
        if (stream.Read(header, 5) != 5)
            break;
        const uint8_t type = header[0];
        const int32_t size = static_cast<int32_t>(U32(header + 1));
        if (size == 0)
            break;
        // The size is checked against the bytes left before anything is allocated, so an
        // impossible size fails rather than allocating. The sign check catches sizes with the top
        // bit set.
        const uint32_t left = stream.GetSize() - stream.Tell();
        if (size < 0 || uint32_t(size) > left)
            return fail("block " + std::to_string(type) + " claims " + std::to_string(size) + " bytes, " +
                        std::to_string(left) + " are left");
        // Block types outside 1-4 are skipped by their size.
        if (type < 1 || type > 4) {
            stream.Skip(size);
            continue;
        }
        std::vector<uint8_t> block(static_cast<size_t>(size));
        if (stream.Read(block.data(), uint32_t(size)) != uint32_t(size))
            return fail("block " + std::to_string(type) + " is cut short");
        switch (type) {
        case 1:
            if (block.size() < 2)
                return fail("the info block is too short");
            // The size is stored signed and its sign is dropped, so -20 and 20 both give 20. The
            // result is then truncated to a byte.
            m_nSize = uint8_t(std::abs(int(S16(block.data()))));
            break;
        case 2:
            if (block.size() < 10)
                return fail("the common block is too short");
            if (m_bHasCommon)
                return fail("it has two common blocks");
            m_bHasCommon = true;
            // Both fields are 16 bits in the file but kept in a byte, so a value above 255 wraps.
            m_nLineHeight = uint8_t(U16(block.data()));
            m_nPageCount = uint8_t(U16(block.data() + 8));
            // Reserves one null slot per page for ReadPages to fill, which is why pages must come
            // after the common block.
            m_Pages.assign(m_nPageCount, nullptr);
            break;
        case 3:
            if (!ReadPages(block, folder, fileName))
                return false;
            break;
        case 4:
            if (!ReadChars(block, fileName))
                return false;
            break;
        default: break;
        }
    }
    return true;
}

// Page names are NUL-terminated strings placed back to back, and their number must equal the
// common block's page count. Each page is loaded as a texture from the base path that
// SplitExtension gives for the folder-prefixed name. A second page block fails.
bool BitmapFont::ReadPages(const std::vector<uint8_t>& block, const std::string& folder, const std::string& fileName)
{
    auto fail = [&](const std::string& reason) {
        LOG_ERROR << "Font " << fileName << " is damaged: " << reason << ".";
        Release();
        return false;
    };
    if (!m_bHasCommon)
        return fail("its page names come before the page count");
    if (m_bHasPages)
        return fail("it has two page blocks");
    m_bHasPages = true;
    std::vector<std::string> names;
    size_t start = 0;
    while (start < block.size()) {
        const void* end = std::memchr(block.data() + start, 0, block.size() - start);
        if (!end)
            return fail("a page name is not terminated");
        const size_t length = static_cast<const uint8_t*>(end) - (block.data() + start);
        names.emplace_back(reinterpret_cast<const char*>(block.data() + start), length);
        // Steps past the terminator, so a block that ends right after a terminator ends the loop.
        start += length + 1;
    }
    if (names.size() != m_nPageCount)
        return fail(std::to_string(names.size()) + " page names for " + std::to_string(m_nPageCount) + " pages");
    for (size_t i = 0; i < names.size(); ++i) {
        std::string extension, base;
        SplitExtension(folder + names[i], extension, base);
        m_PageNames.push_back(base);
        m_Pages[i] = LoadPageTexture(base, fileName);
    }
    return true;
}

// Record ids go through FontCharKeyFromCodePoint. A glyph whose id has no key is dropped but still
// counts toward the widest advance. When a key is already mapped, its first glyph stays, and
// m_Glyphs grows only for new keys, so the map's indices stay in step. A second character block
// appends to the first.
bool BitmapFont::ReadChars(const std::vector<uint8_t>& block, const std::string& fileName)
{
    auto fail = [&](const std::string& reason) {
        LOG_ERROR << "Font " << fileName << " is damaged: " << reason << ".";
        Release();
        return false;
    };
    if (block.size() % kCharRecordSize != 0)
        return fail("the character block's size " + std::to_string(block.size()) + " is not a multiple of 20");
    const size_t count = block.size() / kCharRecordSize;
    m_Glyphs.reserve(m_Glyphs.size() + count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = block.data() + i * kCharRecordSize;
        const uint32_t id = U32(r);
        const uint8_t page = r[18];
        const uint8_t channel = r[19];
        if (channel != kAllChannels)
            return fail("character " + std::to_string(id) + " uses channel " + std::to_string(channel) +
                        " (only 15 is supported)");
        if (page >= m_nPageCount)
            return fail("character " + std::to_string(id) + " is on page " + std::to_string(page) + " of " +
                        std::to_string(m_nPageCount));
        FontGlyph glyph;
        glyph.x = U16(r + 4);
        glyph.y = U16(r + 6);
        glyph.width = U16(r + 8);
        glyph.height = U16(r + 10);
        glyph.xOffset = static_cast<int8_t>(r[12]);
        glyph.yOffset = static_cast<int8_t>(r[14]);
        glyph.advance = r[16];
        glyph.page = page;
        if (glyph.advance > m_nWidestAdvance)
            m_nWidestAdvance = glyph.advance;
        bool valid = false;
        const uint16_t key = FontCharKeyFromCodePoint(id, valid);
        if (!valid)
            continue; // Shift-JIS has no such character: no text can ask for it
        if (m_GlyphMap.emplace(key, uint32_t(m_Glyphs.size())).second)
            m_Glyphs.push_back(glyph);
    }
    return true;
}

// The pointer stays valid only until the glyphs are released or another character block is read;
// the result is null for keys the font lacks.
const FontGlyph* BitmapFont::FindGlyph(uint16_t key) const
{
    auto it = m_GlyphMap.find(key);
    return it == m_GlyphMap.end() ? nullptr : &m_Glyphs[it->second];
}

// Glyphs are laid out along an unrotated pen line from (x, y). With an angle, each glyph's
// position is then rotated about (x, y), and the sprite turns by the same angle about its centre.
// Spacing and line spacing scale with the glyphs. Nothing is queued without a sprite batch.
void BitmapFont::DrawText(const char* text, float x, float y, Color color, float spacing, float lineSpacing,
                          float scale, float angle) const
{
    if (!g_pSpriteBatch)
        return;
    // The layout unit is the widest advance, scaled. For example, widest 30, scale 2 and spacing 1
    // give a cell of 60 and a gap of 2. A tab then moves 124, a space 32, and a full-width space
    // or a character without a glyph 62.
    const float cell = float(m_nWidestAdvance) * scale;
    const float gap = spacing * scale;
    // Rotates by -angle; with angle 0 the rotation below is skipped, so positions stay exact.
    const float c = std::cos(-angle), s = std::sin(-angle);
    float penX = x, penY = y;
    CharReader reader(text);
    uint16_t key = 0;
    while (reader.Next(key)) {
        switch (key) {
        case kKeyTab: penX += (cell + gap) * 2.0f; continue;
        case kKeyNewline:
            penY += float(m_nLineHeight) * scale + lineSpacing * scale;
            penX = x;
            continue;
        case kKeySpace: penX += cell * 0.5f + gap; continue;
        case kKeyFullWidthSpace: penX += cell + gap; continue;
        default: break;
        }
        const FontGlyph* glyph = FindGlyph(key);
        if (!glyph) {
            penX += cell + gap;
            continue;
        }
        float gx = penX + float(glyph->xOffset) * scale;
        float gy = penY + float(glyph->yOffset) * scale;
        if (angle != 0.0f) {
            const float dx = gx - x, dy = gy - y;
            gx = x + dx * c - dy * s;
            gy = y + dx * s + dy * c;
        }
        // Width and height are unscaled texel sizes because the sprite batch applies the scale.
        // The centre is half the size in whole texels, so a width of 15 gives 7.
        g_pSpriteBatch->DrawRect({.texture = GetPage(glyph->page),
                                  .x = gx,
                                  .y = gy,
                                  .width = float(glyph->width),
                                  .height = float(glyph->height),
                                  .centerX = float(glyph->width / 2),
                                  .centerY = float(glyph->height / 2),
                                  .srcX = float(glyph->x),
                                  .srcY = float(glyph->y),
                                  .srcWidth = float(glyph->width),
                                  .srcHeight = float(glyph->height),
                                  .scaleX = scale,
                                  .scaleY = scale,
                                  .angle = -angle,
                                  .color = color,
                                  .depth = m_fDepth});
        // The pen advances in the unrotated frame, so each line stays straight once rotated.
        penX += float(glyph->advance) * scale + gap;
    }
}

// Measures a single line, unscaled, with no special handling for tab or newline. A space adds half
// the font size (size 20 gives 10), a full-width space the whole size and a key without a glyph
// nothing, each plus spacing. For example, "A B" with advances 12 and 11, size 20 and spacing 1
// gives 13 + 11 + 12 = 36.
float BitmapFont::MeasureText(const char* text, float spacing) const
{
    float width = 0.0f;
    CharReader reader(text);
    uint16_t key = 0;
    while (reader.Next(key)) {
        int advance = 0;
        if (key == kKeySpace) {
            advance = m_nSize / 2;
        } else if (key == kKeyFullWidthSpace) {
            advance = m_nSize;
        } else if (const FontGlyph* glyph = FindGlyph(key)) {
            advance = glyph->advance;
        }
        width += float(advance) + spacing;
    }
    return width;
}

// The set owns its fonts and deletes them with itself.
FontSet::~FontSet() { Clear(); }

// A font is appended only when Load reports success, so fonts after a failed one take lower
// indices.
BitmapFont* FontSet::CreateFont(NameId id, const std::string& folder)
{
    auto* font = new BitmapFont;
    if (!font->Load(id, folder)) {
        delete font;
        return nullptr;
    }
    m_Fonts.push_back(font);
    return font;
}

// Any pointer returned earlier by CreateFont or GetFont dangles after this.
void FontSet::Clear()
{
    for (BitmapFont* font : m_Fonts)
        delete font;
    m_Fonts.clear();
}

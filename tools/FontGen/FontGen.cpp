// qm_fontgen: renders the game's bitmap fonts (BMFont binary, version 3, PNG pages) with FreeType.
//
//   qm_fontgen <font file> <out folder> <name>:<pixel size>[,<name>:<pixel size>...] [<text folder>...]
//
// Every font gets printable ASCII, half-width kana, hiragana, katakana, the usual Japanese
// punctuation and full-width forms, plus every other character found in the text files
// (.lua, .txt) below the text folders, so the game's own texts always have their glyphs.
// Character ids are Unicode code points; characters that Shift-JIS cannot carry are left out,
// since the game keys its glyphs by their Shift-JIS bytes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ImageWriter.h"
#include "JapaneseFace.h"

namespace {

// Side in pixels of every square atlas page. The common block also records it as both page
// dimensions.
constexpr uint32_t kPageSize = 512;
// The number of empty pixels kept between neighbouring glyphs and along the page's top and left
// edges. The info block writes it again as both spacing bytes.
constexpr int kPadding = 1;

// One rendered character. It holds its place on a page and its BMFont placement metrics, plus an
// 8-bit coverage bitmap stored row-major as width × height bytes until packing copies it onto a
// page.
struct Glyph {
    uint32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    // All values are whole pixels. xoffset is measured from the pen position, yoffset from the top
    // of the line (the ascender line), and xadvance is how far the pen moves after the glyph.
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
    std::vector<uint8_t> coverage;
};

// Both ends are inclusive. Because the target is a set, ranges that overlap each other or the
// characters gathered from text add nothing twice.
void AddRange(std::set<uint32_t>& set, uint32_t first, uint32_t last)
{
    for (uint32_t c = first; c <= last; ++c)
        set.insert(c);
}

// Decodes UTF-8, adding every character of U+0080 and up; malformed bytes are skipped.
void CollectUtf8(const std::string& text, std::set<uint32_t>& set)
{
    // The index moves forward by a whole sequence when decoding succeeds and by one byte
    // otherwise, so a bad byte never hides the character that follows it.
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        // Counts the continuation bytes from the lead byte's high bits. For example, 0xE3 matches
        // 1110xxxx and gives 2. A continuation byte (10xxxxxx) or an invalid lead byte gives -1.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        // Steps over a stray or invalid lead byte one byte at a time. It does the same for a
        // sequence whose last byte would lie past the end of the text.
        if (extra < 0 || i + size_t(extra) >= text.size()) {
            ++i;
            continue;
        }
        // Keeps only the payload bits of the lead byte. With extra = 2, the mask is 0x3F >> 2 =
        // 0x0F, the low four bits, so the bytes E3 81 82 build (3 << 12) | (1 << 6) | 2 = 0x3042.
        uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const uint8_t t = uint8_t(text[i + size_t(k)]);
            // Every following byte must look like 10xxxxxx. If one does not, the whole sequence is
            // rejected and only the lead byte is skipped, so the next byte is examined again as a
            // possible lead.
            ok &= (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        // ASCII is left out here because main already adds the printable ASCII range itself.
        if (ok && c >= 0x80)
            set.insert(c);
        i += ok ? size_t(extra) + 1 : 1;
    }
}

// Gives nothing when the folder is missing or is not a directory. The error_code overloads report
// problems through ec instead of throwing.
void CollectFolder(const std::string& folder, std::set<uint32_t>& set)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return;
    // If the iterator cannot open the folder, it starts at its end and the loop has no entries.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        const std::string ext = entry.path().extension().string();
        // The extension check is an exact, case-sensitive match against ".lua" and ".txt". Every
        // other file is ignored.
        if (!entry.is_regular_file() || (ext != ".lua" && ext != ".txt"))
            continue;
        // The file is read whole in binary mode, so its bytes reach the UTF-8 decoder without any
        // newline translation.
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        CollectUtf8(text.str(), set);
    }
}

// Returns whether the CP932 converter accepts the code point. ASCII passes without calling iconv,
// matching how CollectUtf8 leaves ASCII to main.
bool InShiftJis(iconv_t cd, uint32_t c)
{
    if (c < 0x80)
        return true;
    char in[4];
    // The code point's four bytes, in the machine's byte order, form the single input unit.
    std::memcpy(in, &c, 4);
    char out[8];
    char* inp = in;
    char* outp = out;
    size_t inLeft = 4, outLeft = sizeof out;
    // Calling iconv with null buffers resets the converter's shift state, so a failure on the
    // previous character cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // iconv returns (size_t)-1 when it cannot convert the character, for example with EILSEQ. The
    // caller then erases that character from the set.
    return iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1);
}

// Writes values least significant byte first, matching BMFont's little-endian binary layout. Put32
// of 0x12345678 gives the bytes 78 56 34 12.
void Put8(std::string& out, uint32_t v) { out += char(v & 0xFF); }
void Put16(std::string& out, uint32_t v)
{
    Put8(out, v);
    Put8(out, v >> 8);
}
void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Writes a one-byte block type, then a four-byte body size that does not count these five header
// bytes, then the body itself.
void PutBlock(std::string& out, int type, const std::string& body)
{
    Put8(out, uint32_t(type));
    Put32(out, uint32_t(body.size()));
    out += body;
}

// Renders each character of chars that the face can load at pixelSize. It packs the glyphs onto
// 512-pixel pages, writes them as <name>_<i>.png, then writes <name>.fnt. It returns false when
// the size is refused or a file cannot be written. The size set on the face stays in place
// afterwards.
bool MakeFont(FT_Face face, const std::set<uint32_t>& chars, const std::string& outFolder, const std::string& name,
              int pixelSize)
{
    // A width of 0 tells FreeType to use the same value as the height.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        std::fprintf(stderr, "qm_fontgen: the font has no size %d\n", pixelSize);
        return false;
    }
    // The size metrics are 26.6 fixed point, so >> 6 keeps whole pixels. For example, 1216 gives
    // 19. The ascender becomes the base in the common block and the reference for yoffset.
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int(face->size->metrics.height >> 6);

    std::vector<Glyph> glyphs;
    for (uint32_t c : chars) {
        // Glyph index 0 means the face has no such character, so it is skipped. Space is the one
        // exception, so that it still gets a record with an advance.
        if (FT_Get_Char_Index(face, c) == 0 && c != ' ')
            continue;
        // Characters that fail to render are dropped without any message.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.id = c;
        g.width = int(slot->bitmap.width);
        g.height = int(slot->bitmap.rows);
        g.xoffset = slot->bitmap_left;
        // Converts FreeType's baseline-up bitmap_top into a distance down from the line top. With
        // ascender 19 and bitmap_top 14, yoffset is 5.
        g.yoffset = ascender - slot->bitmap_top;
        g.xadvance = int(slot->advance.x >> 6);
        // Copies row by row because a row in FreeType's buffer is pitch bytes long, which can
        // differ from the width. Only width bytes per row carry pixels.
        g.coverage.resize(size_t(g.width) * size_t(g.height));
        for (int row = 0; row < g.height; ++row)
            std::memcpy(g.coverage.data() + size_t(row) * size_t(g.width),
                        slot->bitmap.buffer + ptrdiff_t(row) * slot->bitmap.pitch, size_t(g.width));
        glyphs.push_back(std::move(g));
    }

    // Shelf packing in id order onto as many pages as needed.
    std::vector<Canvas> pages;
    // shelf holds the height of the tallest glyph on the current row. It sets how far the next row
    // starts below.
    int penX = kPadding, penY = kPadding, shelf = 0;
    // Each page starts as transparent white: alpha 0 with white colour, the same colour every
    // glyph pixel gets below.
    pages.emplace_back(kPageSize, kPageSize, 0x00FFFFFF);
    for (Glyph& g : glyphs) {
        // Wraps to a new row when the glyph plus padding would pass the right edge. With penX =
        // 500 and width 12, 500 + 12 + 1 = 513 > 512, so penY moves down by shelf + 1.
        if (penX + g.width + kPadding > int(kPageSize)) {
            penX = kPadding;
            penY += shelf + kPadding;
            shelf = 0;
        }
        // Starts a new page when the glyph cannot fit below the current row, so a glyph is never
        // split. Since the set iterates in ascending order, pages follow code point order.
        if (penY + g.height + kPadding > int(kPageSize)) {
            pages.emplace_back(kPageSize, kPageSize, 0x00FFFFFF);
            penX = kPadding;
            penY = kPadding;
            shelf = 0;
        }
        g.x = penX;
        g.y = penY;
        g.page = int(pages.size()) - 1;
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                const uint32_t a = g.coverage[size_t(row) * size_t(g.width) + size_t(col)];
                // Coverage goes into alpha while the colour stays white. A coverage of 0x80 gives
                // 0x80FFFFFF.
                pages.back().At(uint32_t(g.x + col), uint32_t(g.y + row)) = (a << 24) | 0x00FFFFFF;
            }
        penX += g.width + kPadding;
        shelf = std::max(shelf, g.height);
    }

    // The magic bytes "BMF" followed by format version 3.
    std::string file = "BMF";
    file += char(3);

    std::string info;
    // A 16-bit two's complement value. A pixelSize of 24 is stored as 0xFFE8.
    Put16(info, uint32_t(-pixelSize) & 0xFFFF); // negative: the size matches the character height
    Put8(info, 0x03);                           // smooth, unicode
    Put8(info, 0);                              // charset (unused with unicode)
    Put16(info, 100);                           // stretchH
    Put8(info, 1);                              // supersampling level
    for (int i = 0; i < 4; ++i)
        Put8(info, 0); // padding
    // The spacing bytes, horizontal then vertical, both equal to the packer's gap.
    Put8(info, uint32_t(kPadding));
    Put8(info, uint32_t(kPadding));
    Put8(info, 0); // outline
    // The font name is null-terminated. It falls back to "font" when the face reports no family
    // name.
    info += face->family_name ? face->family_name : "font";
    info += '\0';
    PutBlock(file, 1, info);

    std::string common;
    // The common block holds the line height and the base (the ascender), then the page size, the
    // page count, a flags byte and four channel bytes.
    Put16(common, uint32_t(lineHeight));
    Put16(common, uint32_t(ascender));
    Put16(common, kPageSize);
    Put16(common, kPageSize);
    Put16(common, uint32_t(pages.size()));
    Put8(common, 0); // not packed
    for (int i = 0; i < 4; ++i)
        Put8(common, 0); // each channel holds the glyph
    PutBlock(file, 2, common);

    std::string pageNames;
    // Page file names are stored null-terminated in page order, so a record's page index i refers
    // to the i-th name.
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string pageName = name + "_" + std::to_string(i) + ".png";
        // Pages are written before the .fnt file. A failure here leaves earlier pages on disk and
        // writes no .fnt.
        if (!WritePng(outFolder + "/" + pageName, pages[i])) {
            std::fprintf(stderr, "qm_fontgen: cannot write %s/%s\n", outFolder.c_str(), pageName.c_str());
            return false;
        }
        pageNames += pageName;
        pageNames += '\0';
    }
    PutBlock(file, 3, pageNames);

    std::string records;
    // Each record is 20 bytes: a 4-byte id, seven 2-byte fields, then the page and channel bytes.
    // A reader finds the number of records from the block size.
    for (const Glyph& g : glyphs) {
        Put32(records, g.id);
        Put16(records, uint32_t(g.x));
        Put16(records, uint32_t(g.y));
        Put16(records, uint32_t(g.width));
        Put16(records, uint32_t(g.height));
        // Negative offsets are kept as 16-bit two's complement. For example, -2 is written as
        // 0xFFFE.
        Put16(records, uint32_t(g.xoffset) & 0xFFFF);
        Put16(records, uint32_t(g.yoffset) & 0xFFFF);
        Put16(records, uint32_t(g.xadvance) & 0xFFFF);
        Put8(records, uint32_t(g.page));
        Put8(records, 15); // all four channels
    }
    PutBlock(file, 4, records);

    const std::string path = outFolder + "/" + name + ".fnt";
    if (!WriteTextFile(path, file)) {
        std::fprintf(stderr, "qm_fontgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("qm_fontgen: %s: %zu glyphs on %zu page(s)\n", path.c_str(), glyphs.size(), pages.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The font file, output folder and font list are required. Text folders are optional. A usage
    // error exits with 2, other failures with 1.
    if (argc < 4) {
        std::fprintf(stderr, "usage: qm_fontgen <font file> <out folder> <name>:<size>[,...] [<text folder>...]\n");
        return 2;
    }
    const std::string fontPath = argv[1];
    const std::string outFolder = argv[2];

    // The set drops duplicates and keeps ids in ascending order. Packing and the character records
    // both follow that order.
    std::set<uint32_t> chars;
    AddRange(chars, 0x20, 0x7E);     // ASCII
    AddRange(chars, 0xFF61, 0xFF9F); // half-width kana
    AddRange(chars, 0x3000, 0x3015); // ideographic space and punctuation, brackets
    AddRange(chars, 0x3041, 0x3093); // hiragana
    AddRange(chars, 0x30A1, 0x30F6); // katakana
    AddRange(chars, 0x30FB, 0x30FC); // middle dot, long vowel mark
    AddRange(chars, 0xFF01, 0xFF5E); // full-width forms
    // Every argument after the font list is treated as a text folder.
    for (int i = 4; i < argc; ++i)
        CollectFolder(argv[i], chars);

    // The converter turns UTF-32LE into CP932, the Shift-JIS variant used here to test whether a
    // character can be carried.
    iconv_t cd = iconv_open("CP932", "UTF-32LE");
    if (cd == iconv_t(-1)) {
        std::fprintf(stderr, "qm_fontgen: no Shift-JIS converter\n");
        return 1;
    }
    // erase returns the next iterator, so characters can be removed while walking the set.
    // Anything CP932 cannot encode is dropped before rendering.
    for (auto it = chars.begin(); it != chars.end();)
        it = InShiftJis(cd, *it) ? std::next(it) : chars.erase(it);
    iconv_close(cd);

    if (!MakeFolders(outFolder)) {
        std::fprintf(stderr, "qm_fontgen: cannot make %s\n", outFolder.c_str());
        return 1;
    }
    // A FreeType start failure exits with 1 and prints no message.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return 1;
    FT_Face face = OpenJapaneseFace(library, fontPath);
    if (!face) {
        std::fprintf(stderr, "qm_fontgen: cannot open %s\n", fontPath.c_str());
        FT_Done_FreeType(library);
        return 1;
    }
    bool ok = true;
    // The third argument is a comma-separated list such as "small:16,large:32". Each item produces
    // one font.
    std::stringstream list(argv[3]);
    std::string item;
    while (ok && std::getline(list, item, ',')) {
        const size_t colon = item.find(':');
        // An item with no colon gets size 0 and is rejected. atoi reads leading digits, so "24px"
        // gives 24 and "abc" gives 0. The name is everything before the colon.
        const int size = colon == std::string::npos ? 0 : std::atoi(item.c_str() + colon + 1);
        // Sizes are accepted only in the range 1 to 200 pixels.
        if (size <= 0 || size > 200) {
            std::fprintf(stderr, "qm_fontgen: bad font argument '%s' (name:size expected)\n", item.c_str());
            ok = false;
            break;
        }
        // The first failure ends the loop through ok. Fonts already written stay on disk.
        ok = MakeFont(face, chars, outFolder, item.substr(0, colon), size);
    }
    // The face is released before the library it was created from.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}

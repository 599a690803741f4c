// Code-page conversion and the lead-byte test of Shift-JIS (code page 932), this system's ANSI code page.
#include "Platform/Win32/CodePage.h"

#include <iconv.h>

#include <cstring>
#include <string>

namespace {

// Appends c as UTF-8: below 0x80 one byte, below 0x800 two, below 0x10000 three, otherwise four,
// with no range check. For c = 0xE9 the two-byte branch gives 0xC0|3 = 0xC3, then 0x80|0x29 =
// 0xA9.
void EncodeUtf8(uint32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One character to Shift-JIS through the C library's converter; false when unmappable.
bool EncodeShiftJis(iconv_t cd, uint32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
        return true;
    }
    // An encoder that failed to open turns every non-ASCII character into a miss, so the caller
    // writes the default character instead.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char in[4];
    std::memcpy(in, &c, 4);
    char buf[8];
    char* inp = in;
    size_t inLeft = 4;
    char* outp = buf;
    size_t outLeft = sizeof buf;
    // Resets the converter's shift state, so nothing left over from an earlier character affects
    // this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
        return false;
    out.append(buf, outp - buf);
    return true;
}

} // namespace

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWSTR wide, int wideCount, LPSTR out, int outSize,
                        LPCSTR defaultChar, LPBOOL usedDefault)
{
    // Null input, a negative output size, a zero count or a count below -1 all give 0.
    if (!wide || outSize < 0 || wideCount == 0 || wideCount < -1)
        return 0;
    if (usedDefault)
        *usedDefault = FALSE;
    // A count of -1 means a terminated string, and the terminator is converted too: L"A" gives 2
    // units and the bytes 'A' and 0.
    size_t count = wideCount == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideCount);

    const bool utf8 = codePage == CP_UTF8;
    // CP_ACP is treated as Shift-JIS; any other code page fails.
    if (!utf8 && codePage != CP_ACP && codePage != CP_SHIFT_JIS)
        return 0;
    iconv_t cd = utf8 ? reinterpret_cast<iconv_t>(-1) : iconv_open("CP932", "UTF-32LE");

    std::string result;
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = static_cast<uint32_t>(wide[i]);
        if (utf8) {
            EncodeUtf8(c, result);
        } else if (!EncodeShiftJis(cd, c, result)) {
            result += defaultChar ? *defaultChar : '?';
            if (usedDefault)
                *usedDefault = TRUE;
        }
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);

    // Size 0 is a query: the number of bytes needed is returned and nothing is written. A null or
    // too small buffer gets nothing and 0.
    if (outSize == 0)
        return static_cast<int>(result.size());
    if (!out || result.size() > static_cast<size_t>(outSize))
        return 0;
    std::memcpy(out, result.data(), result.size());
    return static_cast<int>(result.size());
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b)
{
    if (codePage != CP_ACP && codePage != CP_SHIFT_JIS)
        return FALSE;
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

BOOL IsDBCSLeadByte(BYTE b) { return IsDBCSLeadByteEx(CP_ACP, b); }

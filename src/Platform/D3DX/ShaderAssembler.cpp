// Assembly text of vs_2_0 and ps_2_0 shaders to the Direct3D 9 shader token stream.
#include "Platform/D3DX/ShaderAssembler.h"

#include "Platform/D3D9/D3D9Types.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Chosen by the version line in ParseVersion and read by nearly every later check: it decides
// which registers, register counts, instructions and modifiers a statement may use.
enum ShaderKind { eKind_Vertex, eKind_Pixel };

// One row per mnemonic. The operand count ParseStatement expects is one for the destination when
// hasDst is set, plus srcCount: mad takes 1 + 3 = 4 operands. The vs and ps flags mark which
// shader kinds accept the mnemonic.
struct OpcodeInfo {
    const char* name;
    uint32_t opcode;
    bool hasDst;
    int srcCount;
    bool vs;
    bool ps;
};

// The arithmetic and texture instructions of vs_2_0 and ps_2_0 (flow control is not taken).
const OpcodeInfo kOpcodes[] = {
    {"nop", D3DSIO_NOP, false, 0, true, true},         {"mov", D3DSIO_MOV, true, 1, true, true},
    {"add", D3DSIO_ADD, true, 2, true, true},          {"sub", D3DSIO_SUB, true, 2, true, true},
    {"mad", D3DSIO_MAD, true, 3, true, true},          {"mul", D3DSIO_MUL, true, 2, true, true},
    {"rcp", D3DSIO_RCP, true, 1, true, true},          {"rsq", D3DSIO_RSQ, true, 1, true, true},
    {"dp3", D3DSIO_DP3, true, 2, true, true},          {"dp4", D3DSIO_DP4, true, 2, true, true},
    {"min", D3DSIO_MIN, true, 2, true, true},          {"max", D3DSIO_MAX, true, 2, true, true},
    {"slt", D3DSIO_SLT, true, 2, true, false},         {"sge", D3DSIO_SGE, true, 2, true, false},
    {"exp", D3DSIO_EXP, true, 1, true, true},          {"log", D3DSIO_LOG, true, 1, true, true},
    {"lit", D3DSIO_LIT, true, 1, true, false},         {"dst", D3DSIO_DST, true, 2, true, false},
    {"lrp", D3DSIO_LRP, true, 3, true, true},          {"frc", D3DSIO_FRC, true, 1, true, true},
    {"m4x4", D3DSIO_M4x4, true, 2, true, true},        {"m4x3", D3DSIO_M4x3, true, 2, true, true},
    {"m3x4", D3DSIO_M3x4, true, 2, true, true},        {"m3x3", D3DSIO_M3x3, true, 2, true, true},
    {"m3x2", D3DSIO_M3x2, true, 2, true, true},        {"pow", D3DSIO_POW, true, 2, true, true},
    {"crs", D3DSIO_CRS, true, 2, true, true},          {"sgn", D3DSIO_SGN, true, 3, true, false},
    {"abs", D3DSIO_ABS, true, 1, true, true},          {"nrm", D3DSIO_NRM, true, 1, true, true},
    {"sincos", D3DSIO_SINCOS, true, 3, true, true},    {"mova", D3DSIO_MOVA, true, 1, true, false},
    {"expp", D3DSIO_EXPP, true, 1, true, false},       {"logp", D3DSIO_LOGP, true, 1, true, false},
    {"cmp", D3DSIO_CMP, true, 3, false, true},         {"dp2add", D3DSIO_DP2ADD, true, 3, false, true},
    {"texkill", D3DSIO_TEXKILL, true, 0, false, true}, {"texld", D3DSIO_TEX, true, 2, false, true},
    {"texldp", D3DSIO_TEX, true, 2, false, true},      {"texldb", D3DSIO_TEX, true, 2, false, true},
};

struct UsageName {
    const char* name;
    uint32_t usage;
};
// Usage names in lower case, matched against the dcl suffix once its trailing digits are removed:
// dcl_texcoord1 looks up "texcoord" and takes 1 as the usage index.
const UsageName kUsages[] = {
    {"position", D3DDECLUSAGE_POSITION},
    {"blendweight", D3DDECLUSAGE_BLENDWEIGHT},
    {"blendindices", D3DDECLUSAGE_BLENDINDICES},
    {"normal", D3DDECLUSAGE_NORMAL},
    {"psize", D3DDECLUSAGE_PSIZE},
    {"texcoord", D3DDECLUSAGE_TEXCOORD},
    {"tangent", D3DDECLUSAGE_TANGENT},
    {"binormal", D3DDECLUSAGE_BINORMAL},
    {"tessfactor", D3DDECLUSAGE_TESSFACTOR},
    {"positiont", D3DDECLUSAGE_POSITIONT},
    {"color", D3DDECLUSAGE_COLOR},
    {"fog", D3DDECLUSAGE_FOG},
    {"depth", D3DDECLUSAGE_DEPTH},
    {"sample", D3DDECLUSAGE_SAMPLE},
};

// For the relative form c[a0.x + n], number holds the offset n and relativeComponent holds the
// component of a0 used as the index, 0 for x through 3 for w.
struct RegisterRef {
    uint32_t type = 0;
    uint32_t number = 0;
    bool relative = false;
    uint32_t relativeComponent = 0; // a0 component used as the index
};

// Each char goes through unsigned char before tolower, because a byte above 127 passed as a
// negative value is undefined behaviour for the <cctype> functions.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// For an all-whitespace or empty view, b reaches e and the result is an empty string.
std::string Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

// Only lower-case letters match, so callers lower-case masks, swizzles and register names before
// calling. -1 marks any other character.
int ComponentIndex(char c)
{
    switch (c) {
    case 'x':
    case 'r': return 0;
    case 'y':
    case 'g': return 1;
    case 'z':
    case 'b': return 2;
    case 'w':
    case 'a': return 3;
    default: return -1;
    }
}

// Parses decimal digits; false when there are none, when anything follows, or on overflow.
bool ParseIndex(std::string_view s, uint32_t& out)
{
    // Six digits at most keeps v * 10 + digit well inside uint32_t (999999 is the largest). So
    // "overflow" here means more than six digits, and a seven-digit value with leading zeros such
    // as "0000001" is rejected too.
    if (s.empty() || s.size() > 6)
        return false;
    uint32_t v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    out = v;
    return true;
}

// Carries state from line to line during a single Run: the shader kind, the current line, the
// error count and text, and the token stream built so far. AssembleShaderText makes a new one for
// each call, because Run moves m_Tokens out and never resets the error count.
class Assembler {
public:
    bool Run(std::string_view text, std::vector<uint32_t>& tokens, std::string& errors);

private:
    // Every failed parse reports here and then returns. The count alone decides whether Run
    // succeeds, and m_nLine must already hold the current line for the prefix to be right.
    void Error(const std::string& message)
    {
        m_Errors << "line " << m_nLine << ": " << message << "\n";
        ++m_nErrorCount;
    }
    bool ParseVersion(const std::string& line);
    void ParseStatement(const std::string& line);
    void ParseDcl(const std::string& opcodeWord, const std::vector<std::string>& operands);
    void ParseDef(const std::vector<std::string>& operands);
    bool ParseRegister(std::string_view text, RegisterRef& reg);
    bool RegisterLimit(uint32_t type, uint32_t number, bool asDestination, bool& isTextureReg);
    bool ParseDestination(const std::string& text, uint32_t modifiers, std::vector<uint32_t>& out, bool dclForm);
    bool ParseSource(const std::string& text, std::vector<uint32_t>& out, bool samplerOperand);

    // Defaults to vertex until ParseVersion sets it; no statement is parsed before that.
    ShaderKind m_eKind = eKind_Vertex;
    // Counts from 1 for the first line of text. Run recounts it after comment stripping, which
    // keeps every line break.
    int m_nLine = 0;
    // Run stops reading lines once this reaches 50.
    int m_nErrorCount = 0;
    std::ostringstream m_Errors;
    // The version token comes first, then each statement's tokens in order. D3DSIO_END is appended
    // only when Run succeeds.
    std::vector<uint32_t> m_Tokens;
};

// Compares case-insensitively, so "VS_2_0" and "ps.2.0" are accepted. On success it pushes the
// version token as the stream's first token. False makes Run stop at once.
bool Assembler::ParseVersion(const std::string& line)
{
    std::string v = Lower(line);
    if (v == "vs_2_0" || v == "vs.2.0") {
        m_eKind = eKind_Vertex;
        m_Tokens.push_back(D3DVS_VERSION(2, 0));
        return true;
    }
    if (v == "ps_2_0" || v == "ps.2.0") {
        m_eKind = eKind_Pixel;
        m_Tokens.push_back(D3DPS_VERSION(2, 0));
        return true;
    }
    // rfind(prefix, 0) == 0 is a starts-with test. It gives other vs or ps versions a clearer
    // message than arbitrary text gets.
    if (v.rfind("vs", 0) == 0 || v.rfind("ps", 0) == 0)
        Error("unsupported shader version '" + line + "' (vs_2_0 and ps_2_0 are supported)");
    else
        Error("shader version expected (vs_2_0 or ps_2_0), found '" + line + "'");
    return false;
}

// Register names: r# v# c# a0 t# s# oPos oFog oPts oD# oT# oC# oDepth, and c[a0.x + n].
bool Assembler::ParseRegister(std::string_view textIn, RegisterRef& reg)
{
    // Lower-casing here lets "oPos", "C5" and "oD0" match the lower-case tables below.
    std::string text = Lower(Trim(textIn));
    const bool vs = m_eKind == eKind_Vertex;
    size_t bracket = text.find('[');
    if (bracket != std::string::npos) {
        // Only the constant file can be indexed, and the bracket must close the text: "c[a0.x]"
        // passes, "r[a0.x]" and "c[a0.x]x" fail.
        if (text.substr(0, bracket) != "c" || text.back() != ']') {
            Error("bad relative address '" + std::string(textIn) + "'");
            return false;
        }
        if (!vs) {
            Error("relative addressing is not available in ps_2_0");
            return false;
        }
        // Spaces are removed first, so "c[ a0.x + 4 ]" is parsed as "a0.x+4".
        std::string inner;
        for (char c : text.substr(bracket + 1, text.size() - bracket - 2))
            if (!std::isspace(static_cast<unsigned char>(c)))
                inner += c;
        // a0.<c> [ (+|-) n ]  or  n + a0.<c>
        long offset = 0;
        std::string addr;
        // The search starts at the second character, so a sign in the first position is never
        // taken as the separator. In "4+a0.y" it finds the '+' at index 1.
        size_t plus = inner.find_first_of("+-", 1);
        // With a0 first, the offset may follow with either sign. "a0.x-3" gives offset -3, which
        // the range check below then rejects.
        if (inner.rfind("a0", 0) == 0) {
            addr = inner.substr(0, plus);
            if (plus != std::string::npos) {
                uint32_t n;
                if (!ParseIndex(inner.substr(plus + 1), n)) {
                    Error("bad constant offset in '" + std::string(textIn) + "'");
                    return false;
                }
                offset = inner[plus] == '-' ? -static_cast<long>(n) : static_cast<long>(n);
            }
        } else {
            uint32_t n;
            // With the number first, only '+' is allowed: "4+a0.y" gives offset 4 and addr "a0.y",
            // while "4-a0.y" is an error.
            if (plus == std::string::npos || inner[plus] != '+' || !ParseIndex(inner.substr(0, plus), n)) {
                Error("bad relative address '" + std::string(textIn) + "'");
                return false;
            }
            offset = n;
            addr = inner.substr(plus + 1);
        }
        // Exactly "a0." followed by one component, so "a0.xy", "a1.x" and a bare "a0" all fail.
        if (addr.size() != 4 || addr.compare(0, 3, "a0.") != 0 || ComponentIndex(addr[3]) < 0) {
            Error("relative address needs one component of a0, found '" + addr + "'");
            return false;
        }
        // 0..255 matches the 256 vs constants RegisterLimit allows. Since relative addressing is
        // vs only, this covers every case that reaches here.
        if (offset < 0 || offset > 255) {
            Error(std::string("constant offset ") + std::to_string(offset) + " out of range 0..255");
            return false;
        }
        reg.type = D3DSPR_CONST;
        reg.number = static_cast<uint32_t>(offset);
        reg.relative = true;
        // The index is safe to cast: the addr check above has already rejected a component that
        // ComponentIndex maps to -1.
        reg.relativeComponent = static_cast<uint32_t>(ComponentIndex(addr[3]));
        return true;
    }

    struct Named {
        const char* name;
        uint32_t type;
        uint32_t number;
        bool vs;
    };
    // Whole-name registers are checked before the prefixes because "odepth" begins with the "od"
    // prefix and would otherwise fail as an oD register with the number "epth". The position, fog
    // and point-size outputs are vs only; depth is ps only.
    static const Named kNamed[] = {
        {"opos", D3DSPR_RASTOUT, D3DSRO_POSITION, true},
        {"ofog", D3DSPR_RASTOUT, D3DSRO_FOG, true},
        {"opts", D3DSPR_RASTOUT, D3DSRO_POINT_SIZE, true},
        {"odepth", D3DSPR_DEPTHOUT, 0, false},
    };
    for (const Named& n : kNamed) {
        if (text == n.name) {
            if (n.vs != vs) {
                Error("register '" + std::string(textIn) + "' is not available in this shader version");
                return false;
            }
            reg.type = n.type;
            reg.number = n.number;
            return true;
        }
    }
    struct Prefix {
        const char* prefix;
        uint32_t type;
        bool vs;
        bool ps;
    };
    // Each prefix is matched at the start of the text, and the digits after it must form the
    // number, as in "t3" → texture 3 or "oc1" → colour output 1. The flags say which shader kinds
    // have the register file.
    static const Prefix kPrefixes[] = {
        {"od", D3DSPR_ATTROUT, true, false},  {"ot", D3DSPR_TEXCRDOUT, true, false},
        {"oc", D3DSPR_COLOROUT, false, true}, {"r", D3DSPR_TEMP, true, true},
        {"v", D3DSPR_INPUT, true, true},      {"c", D3DSPR_CONST, true, true},
        {"a", D3DSPR_ADDR, true, false},      {"t", D3DSPR_TEXTURE, false, true},
        {"s", D3DSPR_SAMPLER, false, true},
    };
    for (const Prefix& p : kPrefixes) {
        size_t len = std::strlen(p.prefix);
        if (text.compare(0, len, p.prefix) != 0)
            continue;
        uint32_t number;
        // The first prefix that matches ends the search even when its number is bad, so "ra" or
        // "r1x" falls through to "unknown register".
        if (!ParseIndex(std::string_view(text).substr(len), number))
            break;
        // A known register from the other shader kind, such as t0 in a vs or a0 in a ps, gets this
        // error rather than "unknown register".
        if (!(vs ? p.vs : p.ps)) {
            Error("register '" + std::string(textIn) + "' is not available in this shader version");
            return false;
        }
        reg.type = p.type;
        reg.number = number;
        return true;
    }
    Error("unknown register '" + std::string(textIn) + "'");
    return false;
}

// Checks the register number against the version's register file; `isTextureReg` is set
// for the ps t# registers, which share their type code with the vs address register.
bool Assembler::RegisterLimit(uint32_t type, uint32_t number, bool asDestination, bool& isTextureReg)
{
    // Each case sets how many registers the file has and whether the register may be read as a
    // source or written as a destination. Temps are both; inputs and constants are read-only;
    // outputs are write-only.
    const bool vs = m_eKind == eKind_Vertex;
    uint32_t limit = 0;
    bool readable = true, writable = false;
    isTextureReg = false;
    switch (type) {
    case D3DSPR_TEMP:
        limit = 12;
        writable = true;
        break;
    // v# has 16 registers in a vs and 2 in a ps.
    case D3DSPR_INPUT: limit = vs ? 16 : 2; break;
    case D3DSPR_CONST: limit = vs ? 256 : 32; break;
    // In a vs this is a0, one register, write-only here: it is read only through relative constant
    // addressing, which ParseRegister records as a constant. In a ps the same code is t0..t7,
    // which can be read.
    case D3DSPR_ADDR: // also D3DSPR_TEXTURE
        if (vs) {
            limit = 1;
            readable = false;
            writable = true;
        } else {
            limit = 8;
            isTextureReg = true;
        }
        break;
    case D3DSPR_RASTOUT:
        limit = 3;
        readable = false;
        writable = true;
        break;
    case D3DSPR_ATTROUT:
        limit = 2;
        readable = false;
        writable = true;
        break;
    case D3DSPR_TEXCRDOUT:
        limit = 8;
        readable = false;
        writable = true;
        break;
    case D3DSPR_COLOROUT:
        limit = 4;
        readable = false;
        writable = true;
        break;
    case D3DSPR_DEPTHOUT:
        limit = 1;
        readable = false;
        writable = true;
        break;
    // Samplers are neither readable nor writable here. ParseSource and ParseDestination check the
    // sampler number (below 16) themselves and never pass a sampler to this function.
    case D3DSPR_SAMPLER:
        limit = 16;
        readable = false;
        break;
    // Any other type keeps limit 0, so every register number is reported out of range.
    default: break;
    }
    // For example, ps r12 fails because temps run r0..r11, and ps c32 fails because a ps has
    // c0..c31.
    if (number >= limit) {
        Error(std::string("register number ") + std::to_string(number) + " out of range");
        return false;
    }
    if (asDestination && !writable) {
        Error("register cannot be written");
        return false;
    }
    if (!asDestination && !readable) {
        Error("register cannot be read");
        return false;
    }
    return true;
}

// Emits one destination parameter token: bit 31 set, the register bits, the write mask in bits
// 16..19 and any instruction modifiers such as saturate. With dclForm the register is checked as a
// declared input rather than as a writable register.
bool Assembler::ParseDestination(const std::string& textIn, uint32_t modifiers, std::vector<uint32_t>& out,
                                 bool dclForm)
{
    std::string text = Trim(textIn);
    // 0xF writes all four components when no mask is given.
    uint32_t mask = 0xF;
    // The mask dot is looked for after any ']', so a dot inside c[a0.x] is not taken as the start
    // of a mask.
    size_t dot = text.find('.', text.find(']') == std::string::npos ? 0 : text.find(']'));
    std::string regText = text.substr(0, dot);
    if (dot != std::string::npos) {
        std::string m = Lower(text.substr(dot + 1));
        mask = 0;
        int last = -1;
        if (m.empty() || m.size() > 4) {
            Error("bad write mask '." + m + "'");
            return false;
        }
        // Components must appear in strictly increasing order. ".xz" gives mask 0b0101 = 5, while
        // ".zx" and ".xx" are rejected.
        for (char c : m) {
            int i = ComponentIndex(c);
            if (i < 0 || i <= last) {
                Error("bad write mask '." + m + "' (components must be x, y, z, w in order)");
                return false;
            }
            last = i;
            mask |= 1u << i;
        }
    }
    RegisterRef reg;
    if (!ParseRegister(regText, reg))
        return false;
    if (reg.relative) {
        Error("a destination cannot be addressed relatively");
        return false;
    }
    bool isTexture;
    // Declared registers are inputs such as v# and t#, so they are checked as readable rather than
    // writable. Samplers only get their number checked, because RegisterLimit treats them as
    // neither readable nor writable.
    if (dclForm) {
        if (reg.type == D3DSPR_SAMPLER) {
            if (reg.number >= 16) {
                Error(std::string("register number ") + std::to_string(reg.number) + " out of range");
                return false;
            }
        } else if (!RegisterLimit(reg.type, reg.number, false, isTexture)) {
            return false;
        }
    } else if (!RegisterLimit(reg.type, reg.number, true, isTexture)) {
        return false;
    }
    // For example, a ".xy" mask puts 0x3 << 16 into the token.
    out.push_back(0x80000000u | D3DShaderRegisterBits(reg.type, reg.number) | (mask << 16) | modifiers);
    return true;
}

// Emits a source parameter token, with a second token when the register is relatively addressed. A
// leading '-' becomes the negate modifier; other source modifiers, written with '_', are rejected.
bool Assembler::ParseSource(const std::string& textIn, std::vector<uint32_t>& out, bool samplerOperand)
{
    std::string text = Trim(textIn);
    uint32_t modifier = D3DSPSM_NONE;
    if (!text.empty() && text[0] == '-') {
        modifier = D3DSPSM_NEG;
        text = Trim(text.substr(1));
    }
    size_t close = text.find(']');
    size_t dot = text.find('.', close == std::string::npos ? 0 : close);
    std::string regText = text.substr(0, dot);
    // "r0_bias" reports "_bias" as unavailable. This check runs before the register is parsed.
    if (regText.find('_') != std::string::npos) {
        Error("source modifier '" + regText.substr(regText.find('_')) + "' is not available in this shader version");
        return false;
    }
    // 0xE4 is the identity swizzle xyzw: 0 | 1<<2 | 2<<4 | 3<<6 = 228.
    uint32_t swizzle = 0xE4;
    if (dot != std::string::npos) {
        std::string s = Lower(text.substr(dot + 1));
        if (s.empty() || s.size() > 4) {
            Error("bad swizzle '." + s + "'");
            return false;
        }
        int comps[4];
        for (size_t i = 0; i < 4; ++i) {
            // A short swizzle repeats its last component. ".x" becomes xxxx (0x00), and ".xy"
            // becomes xyyy = 0 | 1<<2 | 1<<4 | 1<<6 = 0x54.
            int c = ComponentIndex(s[i < s.size() ? i : s.size() - 1]);
            if (c < 0) {
                Error("bad swizzle '." + s + "'");
                return false;
            }
            comps[i] = c;
        }
        swizzle = static_cast<uint32_t>(comps[0] | (comps[1] << 2) | (comps[2] << 4) | (comps[3] << 6));
    }
    RegisterRef reg;
    if (!ParseRegister(regText, reg))
        return false;
    // A sampler must appear exactly where a sampler operand is expected, the second source of
    // texld, and nowhere else. In a vs, s# has already been rejected by ParseRegister.
    if (samplerOperand != (reg.type == D3DSPR_SAMPLER && m_eKind == eKind_Pixel)) {
        Error(samplerOperand ? "sampler register expected, found '" + regText + "'"
                             : "a sampler register is only read by texld");
        return false;
    }
    bool isTexture;
    if (reg.type == D3DSPR_SAMPLER) {
        if (reg.number >= 16) {
            Error(std::string("register number ") + std::to_string(reg.number) + " out of range");
            return false;
        }
    } else if (!RegisterLimit(reg.type, reg.number, false, isTexture)) {
        return false;
    }
    // This runs after the register is parsed, so a bad sampler name is reported before any
    // complaint about its modifier.
    if (samplerOperand && (modifier != D3DSPSM_NONE || swizzle != 0xE4)) {
        Error("a sampler takes no modifier or swizzle");
        return false;
    }
    out.push_back(0x80000000u | D3DShaderRegisterBits(reg.type, reg.number) | (swizzle << D3DSP_SWIZZLE_SHIFT) |
                  modifier | (reg.relative ? D3DSHADER_ADDRMODE_RELATIVE : 0));
    // The extra token names a0 with its chosen component repeated in all four swizzle slots: a0.y
    // gives 1 | 1<<2 | 1<<4 | 1<<6 = 0x55. ParseStatement counts this token in the instruction
    // length.
    if (reg.relative) {
        uint32_t c = reg.relativeComponent;
        out.push_back(0x80000000u | D3DShaderRegisterBits(D3DSPR_ADDR, 0) |
                      ((c | (c << 2) | (c << 4) | (c << 6)) << D3DSP_SWIZZLE_SHIFT));
    }
    return true;
}

// opcodeWord arrives lower-cased, for example "dcl_texcoord1" or "dcl_2d". A bare "dcl" has an
// empty suffix.
void Assembler::ParseDcl(const std::string& opcodeWord, const std::vector<std::string>& operands)
{
    if (operands.size() != 1) {
        Error("dcl takes one register");
        return;
    }
    // substr(4) skips "dcl_". The suffix is computed before the '_' test below but is used only
    // after it passes, so "dclx" is rejected first.
    std::string suffix = opcodeWord.size() > 3 ? opcodeWord.substr(4) : std::string();
    if (opcodeWord.size() > 3 && opcodeWord[3] != '_') {
        Error("unknown instruction '" + opcodeWord + "'");
        return;
    }
    uint32_t dclToken = 0x80000000u;
    std::vector<uint32_t> dst;
    RegisterRef reg;
    std::string regText = Trim(operands[0]);
    // The write mask is cut off for this lookup. The full text, mask included, goes to
    // ParseDestination at the end.
    if (!ParseRegister(regText.substr(0, regText.find('.')), reg))
        return;
    if (m_eKind == eKind_Vertex) {
        if (reg.type != D3DSPR_INPUT) {
            Error("vs_2_0 declares input registers only");
            return;
        }
        // Trailing digits form the usage index. "texcoord1" gives usage "texcoord" with index 1;
        // "position" gives index 0; "color16" fails the index limit of 15.
        size_t digits = suffix.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(suffix[digits - 1])))
            --digits;
        std::string usageName = suffix.substr(0, digits);
        uint32_t index = 0;
        if (digits < suffix.size() && (!ParseIndex(suffix.substr(digits), index) || index > 15)) {
            Error("bad usage index in '" + opcodeWord + "'");
            return;
        }
        const UsageName* found = nullptr;
        for (const UsageName& u : kUsages)
            if (usageName == u.name)
                found = &u;
        if (!found) {
            Error("unknown declaration usage '" + opcodeWord + "'");
            return;
        }
        dclToken |= found->usage | (index << D3DSP_DCL_USAGEINDEX_SHIFT);
    } else {
        // In a ps, a sampler's suffix picks the texture type, while v# and t# must be declared
        // with no suffix at all.
        if (reg.type == D3DSPR_SAMPLER) {
            if (suffix == "2d")
                dclToken |= D3DSTT_2D;
            else if (suffix == "cube")
                dclToken |= D3DSTT_CUBE;
            else if (suffix == "volume")
                dclToken |= D3DSTT_VOLUME;
            else {
                Error("a sampler needs a texture type (dcl_2d, dcl_cube or dcl_volume)");
                return;
            }
        } else if (reg.type == D3DSPR_INPUT || reg.type == D3DSPR_TEXTURE) {
            if (!suffix.empty()) {
                Error("ps_2_0 declares v# and t# registers without a usage");
                return;
            }
        } else {
            Error("ps_2_0 declares v#, t# and s# registers only");
            return;
        }
    }
    if (!ParseDestination(regText, 0, dst, true))
        return;
    // The length 2 counts the declaration token and the one destination token that follow.
    m_Tokens.push_back(D3DSIO_DCL | (2u << D3DSI_INSTLENGTH_SHIFT));
    m_Tokens.push_back(dclToken);
    m_Tokens.insert(m_Tokens.end(), dst.begin(), dst.end());
}

// Emits def with length 5: the destination token for c#, followed by the four values as raw float
// bits.
void Assembler::ParseDef(const std::vector<std::string>& operands)
{
    if (operands.size() != 5) {
        Error("def takes a constant register and four values");
        return;
    }
    RegisterRef reg;
    if (!ParseRegister(operands[0], reg))
        return;
    if (reg.type != D3DSPR_CONST || reg.relative) {
        Error("def defines a float constant register c#");
        return;
    }
    bool isTexture;
    if (!RegisterLimit(reg.type, reg.number, false, isTexture))
        return;
    uint32_t values[4];
    for (int i = 0; i < 4; ++i) {
        std::string v = Trim(operands[i + 1]);
        char* end = nullptr;
        errno = 0;
        float f = std::strtof(v.c_str(), &end);
        // Every character must be consumed and the value must fit a float: "1.5f" and "" fail, and
        // so does "1e40" through ERANGE.
        if (v.empty() || end != v.c_str() + v.size() || errno == ERANGE) {
            Error("bad number '" + v + "'");
            return;
        }
        // memcpy stores the float's bit pattern in the token without breaking the aliasing rules.
        std::memcpy(&values[i], &f, 4);
    }
    m_Tokens.push_back(D3DSIO_DEF | (5u << D3DSI_INSTLENGTH_SHIFT));
    m_Tokens.push_back(0x80000000u | D3DShaderRegisterBits(D3DSPR_CONST, reg.number) | D3DSP_WRITEMASK_ALL);
    m_Tokens.insert(m_Tokens.end(), values, values + 4);
}

// The mnemonic ends at the first space or tab, and the operands are separated by commas. "mov r0,,
// r1" reports an empty operand, and "nop" with nothing after it has no operands.
void Assembler::ParseStatement(const std::string& line)
{
    size_t space = line.find_first_of(" \t");
    std::string word = Lower(line.substr(0, space));
    std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    std::vector<std::string> operands;
    if (!Trim(rest).empty()) {
        size_t start = 0;
        while (true) {
            size_t comma = rest.find(',', start);
            std::string op = Trim(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (op.empty()) {
                Error("empty operand");
                return;
            }
            operands.push_back(op);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }

    // Any word beginning with "dcl" goes to ParseDcl, which rejects forms such as "dclx" itself.
    if (word.rfind("dcl", 0) == 0) {
        ParseDcl(word, operands);
        return;
    }
    if (word == "def") {
        ParseDef(operands);
        return;
    }

    // Instruction modifiers: _sat and _pp.
    uint32_t dstModifiers = 0;
    std::string name = word;
    // Modifiers are peeled off from the right: "mul_sat_pp" removes "_pp", then "_sat", leaving
    // "mul". A repeated modifier just sets the same bit again.
    while (true) {
        size_t u = name.rfind('_');
        if (u == std::string::npos)
            break;
        std::string mod = name.substr(u);
        if (mod == "_sat")
            dstModifiers |= D3DSPDM_SATURATE;
        else if (mod == "_pp")
            dstModifiers |= D3DSPDM_PARTIALPRECISION;
        else {
            Error("unknown instruction modifier '" + mod + "' in '" + word + "'");
            return;
        }
        name = name.substr(0, u);
    }
    const OpcodeInfo* info = nullptr;
    for (const OpcodeInfo& o : kOpcodes)
        if (name == o.name)
            info = &o;
    if (!info) {
        Error("unknown instruction '" + word + "'");
        return;
    }
    // An instruction from the other shader kind, such as cmp in a vs or mova in a ps, fails here
    // before its operands are parsed.
    if (!(m_eKind == eKind_Vertex ? info->vs : info->ps)) {
        Error("instruction '" + name + "' is not available in this shader version");
        return;
    }
    if (m_eKind == eKind_Vertex && (dstModifiers & D3DSPDM_PARTIALPRECISION)) {
        Error("_pp is a pixel shader modifier");
        return;
    }
    // For example, "texld r0, t0, s0" needs 1 + 2 = 3 operands.
    size_t expected = (info->hasDst ? 1u : 0u) + static_cast<size_t>(info->srcCount);
    if (operands.size() != expected) {
        Error("'" + name + std::string("' takes ") + std::to_string(expected) + " operand" +
              (expected == 1 ? "" : "s") + std::string(", found ") + std::to_string(operands.size()));
        return;
    }
    // texldp and texldb share D3DSIO_TEX and differ only in these control bits.
    uint32_t instruction = info->opcode;
    if (name == "texldp")
        instruction |= D3DSI_TEXLD_PROJECT;
    else if (name == "texldb")
        instruction |= D3DSI_TEXLD_BIAS;
    std::vector<uint32_t> params;
    if (info->hasDst) {
        // texkill has hasDst set but takes no sources. Its one operand, the r# or t# register it
        // tests, is written as a destination token with a full mask, and any written mask is
        // dropped.
        if (info->opcode == D3DSIO_TEXKILL) {
            // texkill names the register it tests in the destination slot.
            RegisterRef reg;
            if (!ParseRegister(operands[0].substr(0, operands[0].find('.')), reg))
                return;
            bool isTexture;
            if ((reg.type != D3DSPR_TEMP && reg.type != D3DSPR_TEXTURE) ||
                !RegisterLimit(reg.type, reg.number, false, isTexture)) {
                Error("texkill tests an r# or t# register");
                return;
            }
            params.push_back(0x80000000u | D3DShaderRegisterBits(reg.type, reg.number) | D3DSP_WRITEMASK_ALL);
        } else if (!ParseDestination(operands[0], dstModifiers, params, false)) {
            return;
        }
        // In a vs, a0 may be written by mova only, and mova must write a0. In a ps the same type
        // code is t#, so addressDst stays false there.
        uint32_t dstType = D3DShaderRegisterType(params[0]);
        bool addressDst = m_eKind == eKind_Vertex && dstType == D3DSPR_ADDR;
        if (addressDst != (info->opcode == D3DSIO_MOVA)) {
            Error(addressDst ? "the address register is written by mova only" : "mova writes the address register a0");
            return;
        }
    }
    for (int i = 0; i < info->srcCount; ++i) {
        // Only the second source of a texld form is the sampler operand.
        bool sampler = info->opcode == D3DSIO_TEX && i == 1;
        if (!ParseSource(operands[(info->hasDst ? 1 : 0) + i], params, sampler))
            return;
    }
    // The length counts every parameter token, including the extra token for relative addressing:
    // "add r0, c[a0.x+1], r1" has length 1 + 2 + 1 = 4.
    m_Tokens.push_back(instruction | (static_cast<uint32_t>(params.size()) << D3DSI_INSTLENGTH_SHIFT));
    m_Tokens.insert(m_Tokens.end(), params.begin(), params.end());
}

// Works in two passes: first it strips block comments into `source`, then it parses that text line
// by line. The first non-empty line must be the version, and every later line is one statement.
bool Assembler::Run(std::string_view text, std::vector<uint32_t>& tokens, std::string& errors)
{
    // Strip /* */ comments first, keeping the line breaks so line numbers stay right.
    std::string source;
    source.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            std::string_view inner =
                text.substr(i, end == std::string_view::npos ? std::string_view::npos : end + 2 - i);
            for (char c : inner)
                if (c == '\n')
                    source += '\n';
            if (end == std::string_view::npos) {
                // An unterminated comment is reported at the last line of the text. The lines
                // before the comment are still parsed and may add errors, but Run returns false.
                m_nLine = 1 + static_cast<int>(std::count(source.begin(), source.end(), '\n'));
                Error("unterminated comment");
                break;
            }
            i = end + 1;
            continue;
        }
        // NUL bytes become spaces, so a statement cannot hold one.
        source += text[i] == '\0' ? ' ' : text[i];
    }

    bool haveVersion = false;
    size_t pos = 0;
    m_nLine = 0;
    // pos <= size lets a last line with no line break be read. Setting pos to size + 1 then ends
    // the loop.
    while (pos <= source.size() && m_nErrorCount < 50) {
        size_t eol = source.find('\n', pos);
        std::string line = source.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        pos = eol == std::string::npos ? source.size() + 1 : eol + 1;
        ++m_nLine;
        // Whichever of "//" and ';' comes first starts the comment. When neither is present, min
        // gives npos and the line is kept whole.
        size_t comment = std::min(line.find("//"), line.find(';'));
        if (comment != std::string::npos)
            line = line.substr(0, comment);
        line = Trim(line);
        if (line.empty())
            continue;
        if (!haveVersion) {
            if (!ParseVersion(line))
                break;
            haveVersion = true;
            continue;
        }
        ParseStatement(line);
    }
    if (!haveVersion && m_nErrorCount == 0) {
        m_nLine = std::max(m_nLine, 1);
        Error("shader version expected (vs_2_0 or ps_2_0)");
    }
    if (m_nErrorCount > 0) {
        errors = m_Errors.str();
        return false;
    }
    // D3DSIO_END closes the stream only on success. On failure, `tokens` is left as the caller
    // passed it.
    m_Tokens.push_back(D3DSIO_END);
    tokens = std::move(m_Tokens);
    errors.clear();
    return true;
}

} // namespace

// Each call uses a new Assembler. On failure, `errors` holds one "line N: message" line for each
// error found.
bool AssembleShaderText(std::string_view text, std::vector<uint32_t>& tokens, std::string& errors)
{
    Assembler assembler;
    return assembler.Run(text, tokens, errors);
}

// Shaders assembled from text, translated by the device and drawn: instruction results read
// back as pixels, and the sprite batch's instancing scheme (relative constant addressing).
#include "Platform/D3DX/D3DX9.h"
#include "Platform/Win32/Windows.h"
#include "Support/GraphicsFixture.h"
#include "Support/InstancingShaders.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

// Checks what the device computes for shader code by assembling text with D3DX, creating shaders
// from the token vectors and reading pixels back. AssembleText and DrawQuad form the shared path:
// the table tests build a shader from a constant bank plus one instruction body, draw a
// full-viewport quad and compare the RGB at one pixel against the table entry. The sprite test
// sets up its own two-stream layout, projection and blending for a single draw and samples several
// pixels. The two-device test swaps m_pDevice so DrawQuad targets a second device, and the last
// test feeds invalid token streams to shader creation.
class ShaderDrawTest : public DeviceTest {
protected:
    // Assembles shader text with D3DX and copies the bytecode out as DWORD tokens; a failed
    // assembly is recorded as a test failure carrying the assembler's message and yields an empty
    // vector.
    std::vector<DWORD> AssembleText(const std::string& text)
    {
        LPD3DXBUFFER code = nullptr, errors = nullptr;
        HRESULT hr =
            D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code, &errors);
        EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        std::vector<DWORD> tokens;
        if (code) {
            // Bytecode is a whole number of 32-bit tokens, so the byte size divided by 4 sizes the
            // vector and the memcpy fills it exactly.
            tokens.resize(code->GetBufferSize() / 4);
            std::memcpy(tokens.data(), code->GetBufferPointer(), code->GetBufferSize());
            // The copy lets the D3DX buffer be released here, so callers own only the vector.
            code->Release();
        }
        SafeRelease(errors);
        return tokens;
    }

    // Fills the viewport with one quad drawn by the two shaders and returns the pixel at (8, 8).
    uint32_t DrawQuad(const std::string& vs, const std::string& ps)
    {
        // Each call builds and releases its own shaders, buffer and declaration, so table cases
        // cannot leak objects into one another; device state set outside the call, such as shader
        // constants, still carries over.
        std::vector<DWORD> vsCode = AssembleText(vs), psCode = AssembleText(ps);
        IDirect3DVertexShader9* vertexShader = nullptr;
        IDirect3DPixelShader9* pixelShader = nullptr;
        EXPECT_EQ(m_pDevice->CreateVertexShader(vsCode.data(), &vertexShader), D3D_OK);
        EXPECT_EQ(m_pDevice->CreatePixelShader(psCode.data(), &pixelShader), D3D_OK);
        // Two triangles cover clip space from -1 to 1 at depth 0.5, so the sampled pixel (8, 8)
        // lies inside the quad; the FLOAT3 position gets w = 1 from the declaration, giving the
        // pass-through shader a valid oPos.
        const float quad[6][3] = {{-1, 1, 0.5f},  {1, 1, 0.5f}, {-1, -1, 0.5f},
                                  {-1, -1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}};
        IDirect3DVertexBuffer9* vb = MakeBuffer(quad, sizeof quad);
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
        IDirect3DVertexDeclaration9* decl = nullptr;
        EXPECT_EQ(m_pDevice->CreateVertexDeclaration(elements, &decl), D3D_OK);
        // Clearing to opaque black gives the expected black in cases where the pixel is discarded,
        // such as texkill on a negative component.
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        m_pDevice->SetVertexDeclaration(decl);
        // Stride 12 is the three floats of each quad vertex.
        m_pDevice->SetStreamSource(0, vb, 0, 12);
        m_pDevice->SetVertexShader(vertexShader);
        m_pDevice->SetPixelShader(pixelShader);
        EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        // Unbinding before release leaves the device holding no shader once this returns, which
        // the two-device test relies on when it expects its final Release to return 0.
        m_pDevice->SetVertexShader(nullptr);
        m_pDevice->SetPixelShader(nullptr);
        SafeRelease(decl);
        SafeRelease(vb);
        SafeRelease(vertexShader);
        SafeRelease(pixelShader);
        return Pixel(8, 8);
    }
};

// Copies the position straight to oPos, so the pixel shader alone decides the colour.
const char* const kPassVS = "vs_2_0\ndcl_position v0\nmov oPos, v0\n";
// Every pixel case is appended to this bank; c4 is all zero, c5 and c6 are the constant pair
// sincos takes, and c2 has negative x and w for texkill.
const char* const kPixelDefs = "ps_2_0\n"
                               "def c0, 0.25, 0.5, 0.75, 1.0\n"
                               "def c1, 1.0, 0.0, 0.5, 0.25\n"
                               "def c2, -1.0, 0.0, 1.0, -1.0\n"
                               "def c3, 4.0, 0.25, 2.0, 16.0\n"
                               "def c4, 0.0, 0.0, 0.0, 0.0\n"
                               "def c5, -1.5500992e-006, -2.1701389e-005, 0.0026041667, 0.00026041668\n"
                               "def c6, -0.020833334, -0.12500000, 1.0, 0.50000000\n"
                               "def c7, 3.0, 4.0, 0.0, 0.0\n";

TEST_F(ShaderDrawTest, PixelShaderInstructionsGiveTheirResults)
{
    struct Case {
        const char* body;
        uint32_t rgb;
    };
    // Expected values are 8-bit channels of results clamped to 0..1: mad gives 0.25*1+0.25 = 0.5
    // (0x80), 0.5*0+0.25 = 0.25 (0x40), 0.75*0.5+0.25 = 0.625 (0x9F); sub gives 0.75, -0.5, -0.25,
    // so negatives read 0 and the pixel is 0xBF0000; nrm of (3, 4, 0) is (0.6, 0.8, 0), i.e.
    // 0x99CC00.
    const Case cases[] = {
        {"mov oC0, c0", 0x4080BF},
        {"add r0, c0, c1\nmov oC0, r0", 0xFF80FF},
        {"sub r0, c1, c0\nmov oC0, r0", 0xBF0000},
        {"mul r0, c0, c1\nmov oC0, r0", 0x400060},
        {"mad r0, c0, c1, c0.x\nmov oC0, r0", 0x80409F},
        {"max r0, -c0, c1\nmov oC0, r0", 0xFF0080},
        {"min r0, c0, c1.y\nmov oC0, r0", 0x000000},
        {"mov r0, c0.wzyx\nmov oC0, r0", 0xFFBF80},
        {"mov r0.xz, c1\nmov oC0, r0", 0xFF0080},
        {"dp3 r0, c0, c1\nmov oC0, r0", 0x9F9F9F},
        {"dp4 r0, c1, c1.w\nmov oC0, r0", 0x707070},
        {"cmp r0, c2, c0, c1\nmov oC0, r0", 0xFF80BF},
        {"lrp r0, c0.x, c1, c0\nmov oC0, r0", 0x7060AF},
        {"rcp r0, c3.x\nmov oC0, r0", 0x404040},
        {"rsq r0, c3.w\nmov oC0, r0", 0x404040},
        {"frc r0, c3.yzwx\nmov oC0, r0", 0x400000},
        {"pow r0, c0.y, c3.z\nmov oC0, r0", 0x404040},
        {"dp2add r0, c0, c1, c0.x\nmov oC0, r0", 0x808080},
        {"sincos r0.xy, c4.x, c5, c6\nmov oC0, r0", 0xFF0000},
        {"abs r0, -c0\nmov oC0, r0", 0x4080BF},
        {"nrm r0, c7\nmov oC0, r0", 0x99CC00},
        {"exp r0, c1.x\nmul r0, r0, c0.x\nmov oC0, r0", 0x808080},
        {"log r0, c3.z\nmov oC0, r0", 0xFFFFFF},
        {"mov_sat r0, c3\nmov oC0, r0", 0xFF40FF},
        {"mov r1, c2\ntexkill r1\nmov oC0, c0", 0x000000},
        {"mov r1, c1\ntexkill r1\nmov oC0, c0", 0x4080BF},
        {"mov oC0, c8\ndef c8, 0.0, 1.0, 0.5, 1.0", 0x00FF80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The body follows the defs, so the c8 case checks that a def placed after its use still
        // takes effect.
        uint32_t pixel = DrawQuad(kPassVS, std::string(kPixelDefs) + c.body + "\n");
        // Both sides have alpha forced to 0xFF so only RGB is compared, and tolerance 1 absorbs
        // rounding such as 0.75 * 255 = 191.25 becoming 0xBF.
        EXPECT_TRUE(NearColor(pixel | 0xFF000000, c.rgb | 0xFF000000, 1)) << HexColor(pixel);
    }
}

TEST_F(ShaderDrawTest, VertexShaderInstructionsGiveTheirResults)
{
    struct Case {
        const char* body;
        uint32_t rgb;
    };
    // Defined inside the vertex shader; c12, c13 and c14 are unit rows, so matrix instructions
    // pick single components of c10.
    const char* const defs = "def c10, 0.25, 0.5, 0.75, 1.0\n"
                             "def c11, 1.0, 0.0, 0.5, 0.25\n"
                             "def c12, 0.0, 1.0, 0.0, 0.0\n"
                             "def c13, 1.0, 0.0, 0.0, 0.0\n"
                             "def c14, 0.0, 0.0, 1.0, 0.0\n";
    // Worked cases: slt tests 0.25<1, 0.5<0, 0.75<0.5 for 0xFF0000; dst yields (1, 0.5*0, 0.75,
    // 0.25), swizzled yzww to 0x00BF40; m3x3 dots c10 with c12, c13, c14 for 0.5, 0.25, 0.75; mova
    // rounds 0.25 to 0 (c10) and 1.0 to 1 (c11), while 1 + 255 reads c256 and the case expects
    // black.
    const Case cases[] = {
        {"slt oD0, c10, c11", 0xFF0000},
        {"sge oD0, c10, c11", 0x00FFFF},
        {"m3x3 r0.xyz, c10, c12\nmov oD0, r0", 0x8040BF},
        {"m4x4 oD0, c10, c12", 0x8040BF},
        {"lit r0, c11\nmov oD0, r0.yzxw", 0xFF00FF},
        {"dst r0, c10, c11\nmov oD0, r0.yzww", 0x00BF40},
        {"expp r0, -c11.x\nmov oD0, r0", 0x808080},
        {"crs r0.xyz, c13, c12\nmov oD0, r0", 0x0000FF},
        {"sgn r0, -c10, r1, r2\nmax oD0, r0, c10.x", 0x404040},
        {"mova a0.x, c11.w\nmov oD0, c[a0.x + 10]", 0x4080BF},
        {"mova a0.y, c11.x\nmov oD0, c[a0.y + 10]", 0xFF0080},
        {"mova a0.x, c11.x\nmov oD0, c[a0.x + 255]", 0x000000},
    };
    // Passes the interpolated diffuse colour written to oD0 through unchanged.
    const char* const ps = "ps_2_0\ndcl v0\nmov oC0, v0\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // oPos is written before the body, so every case covers the full quad whatever the body
        // does.
        std::string vs = std::string("vs_2_0\ndcl_position v0\n") + defs + "mov oPos, v0\n" + c.body + "\n";
        uint32_t pixel = DrawQuad(vs, ps);
        EXPECT_TRUE(NearColor(pixel | 0xFF000000, c.rgb | 0xFF000000, 1)) << HexColor(pixel);
    }
}

// Constants set between draws reach the next draw, whether all of them changed or a few, and
// those not set again keep their values.
TEST_F(ShaderDrawTest, ConstantsSetBetweenDrawsReachTheNextDraw)
{
    struct Step {
        UINT start;
        std::vector<float> values;
        uint32_t rgb; // oD0 = c20 + c21
    };
    // Step 2 rewrites only c21 while c20 keeps its 0.25 red; step 3 repeats the same upload; step
    // 5 starts at c19, so its nines land in a register the shader never reads while c20 becomes
    // red and c21 zero.
    const Step steps[] = {
        {20, {0.25f, 0, 0, 1, 0, 0.5f, 0, 0}, 0x408000},
        {21, {0, 0, 1, 0}, 0x4000FF},
        {21, {0, 0, 1, 0}, 0x4000FF},
        {20, {0, 1, 0, 1}, 0x00FFFF},
        {19, {9, 9, 9, 9, 1, 0, 0, 1, 0, 0, 0, 0}, 0xFF0000},
    };
    const std::string vs = "vs_2_0\ndcl_position v0\nmov oPos, v0\nadd oD0, c20, c21\n";
    const char* const ps = "ps_2_0\ndcl v0\nmov oC0, v0\n";
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "from c" << step.start);
        // The count is in four-float registers, so each values list holds a multiple of four
        // floats.
        ASSERT_EQ(m_pDevice->SetVertexShaderConstantF(step.start, step.values.data(),
                                                      static_cast<UINT>(step.values.size() / 4)),
                  D3D_OK);
        // DrawQuad assembles fresh shaders each step, so only the constants carry over from
        // earlier steps.
        uint32_t pixel = DrawQuad(vs, ps);
        EXPECT_TRUE(NearColor(pixel | 0xFF000000, step.rgb | 0xFF000000, 1)) << HexColor(pixel);
    }
}

// Stream 0 layout: position at byte 0, colour at 12, texture coordinate at 16, matching the
// declaration offsets below.
struct QuadVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

TEST_F(ShaderDrawTest, InstancedSpritesReadTheirOwnConstants)
{
    const QuadVertex tmpl[6] = {{-0.5f, -0.5f, 0, 0xFFFFFFFF, 0, 0}, {0.5f, -0.5f, 0, 0xFFFFFFFF, 1, 0},
                                {-0.5f, 0.5f, 0, 0xFFFFFFFF, 0, 1},  {-0.5f, 0.5f, 0, 0xFFFFFFFF, 0, 1},
                                {0.5f, -0.5f, 0, 0xFFFFFFFF, 1, 0},  {0.5f, 0.5f, 0, 0xFFFFFFFF, 1, 1}};
    // Two copies of the unit quad, 12 vertices, drawn as 4 triangles in one call.
    QuadVertex quads[12];
    float bases[12];
    for (int n = 0; n < 2; ++n)
        for (int i = 0; i < 6; ++i) {
            quads[n * 6 + i] = tmpl[i];
            // Every vertex of sprite n carries 4 + 6n, which is where its six record rows land
            // once uploaded from c4: sprite 0 at c4..c9, sprite 1 at c10..c15.
            bases[n * 6 + i] = static_cast<float>(4 + 6 * n);
        }
    IDirect3DVertexBuffer9* stream0 = MakeBuffer(quads, sizeof quads);
    IDirect3DVertexBuffer9* stream1 = MakeBuffer(bases, sizeof bases);
    // Stream 1's single float arrives as BLENDWEIGHT, stepped per vertex like stream 0 with stride
    // 4.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          {1, 0, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexDeclaration(elements, &decl), D3D_OK);
    std::vector<DWORD> vsCode = AssembleText(kInstancingVS), psCode = AssembleText(kInstancingPS);
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexShader(vsCode.data(), &vs), D3D_OK);
    ASSERT_EQ(m_pDevice->CreatePixelShader(psCode.data(), &ps), D3D_OK);
    // 2 x 2 texture: red, green / blue, white.
    IDirect3DTexture9* texture = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});

    // Projection of a 64 x 32 screen, y down, z 0.1..100.
    const float projection[16] = {2.0f / kWidth, 0, 0, -1, 0, -2.0f / kHeight, 0, 1, 0, 0, 0.01001f,
                                  -0.001001f,    0, 0, 0,  1};
    // Sprite 0: 4 x 4 centred on (6, 6), the whole texture; sprite 1: 2 x 2 centred on
    // (21, 11), green texel only, half-transparent colour.
    const float records[12][4] = {
        {4, 0, 0, 6},  {0, 4, 0, 6},  {0, 0, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1},    {0.125f, 0.125f, 1, 1},
        {2, 0, 0, 21}, {0, 2, 0, 11}, {0, 0, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 0.5f}, {0.75f, 0.25f, 0, 0},
    };
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_pDevice->BeginScene();
    // The projection fills c0..c3, and the records begin right after it at c4.
    m_pDevice->SetVertexShaderConstantF(0, projection, 4);
    m_pDevice->SetVertexShaderConstantF(4, &records[0][0], 12);
    m_pDevice->SetVertexDeclaration(decl);
    m_pDevice->SetVertexShader(vs);
    m_pDevice->SetPixelShader(ps);
    m_pDevice->SetStreamSource(0, stream0, 0, sizeof(QuadVertex));
    m_pDevice->SetStreamSource(1, stream1, 0, 4);
    m_pDevice->SetTexture(0, texture);
    m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    // Source-alpha blending mixes sprite 1's 0.5 alpha with the black clear, giving green near
    // 0x80.
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 4), D3D_OK);
    m_pDevice->EndScene();

    std::vector<uint32_t> px = ReadBackBuffer();
    // Row-major index into the read-back, kWidth pixels per row.
    auto at = [&](int x, int y) { return px[y * kWidth + x]; };
    // Sprite 0 spans x 4..8, y 4..8: each texel covers 2 x 2 pixels (the texture rectangle
    // starts half a pixel in, as drawn two pixels per texel).
    EXPECT_EQ(HexColor(at(4, 4)), HexColor(0xFFFF0000));
    EXPECT_EQ(HexColor(at(7, 5)), HexColor(0xFF00FF00));
    EXPECT_EQ(HexColor(at(5, 7)), HexColor(0xFF0000FF));
    EXPECT_EQ(HexColor(at(7, 7)), HexColor(0xFFFFFFFF));
    // (8, 4) and (3, 4) sit just right and left of the 4..8 span, checking the quad does not
    // spill.
    EXPECT_EQ(HexColor(at(8, 4)), HexColor(0xFF000000));
    EXPECT_EQ(HexColor(at(3, 4)), HexColor(0xFF000000));
    // Sprite 1 spans x 20..22, y 10..12, green at half alpha over black.
    EXPECT_TRUE(NearColor(at(20, 10), 0xFF008000, 1)) << HexColor(at(20, 10));
    EXPECT_TRUE(NearColor(at(21, 11), 0xFF008000, 1)) << HexColor(at(21, 11));
    // (22, 11) is the first column past sprite 1's right edge.
    EXPECT_EQ(HexColor(at(22, 11)), HexColor(0xFF000000));

    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetPixelShader(nullptr);
    m_pDevice->SetTexture(0, nullptr);
    texture->Release();
    vs->Release();
    ps->Release();
    decl->Release();
    stream0->Release();
    stream1->Release();
}

TEST_F(ShaderDrawTest, ConstantsStayWithTheirDeviceWhenTwoExist)
{
    // A second device on a second window shares the process's OpenGL context.
    HWND window = CreateHiddenTestWindow(kWidth, kHeight);
    ASSERT_NE(window, nullptr);
    // Copies the fixture's present parameters and retargets only the window, so both devices share
    // format and size.
    D3DPRESENT_PARAMETERS pp = m_Params;
    pp.hDeviceWindow = window;
    IDirect3DDevice9* other = nullptr;
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &other),
              D3D_OK);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    const char* const ps = "ps_2_0\nmov oC0, c0\n";
    // Each device gets a different c0 before either draws, so a shared constant store would show
    // the last value, green, on both.
    m_pDevice->SetPixelShaderConstantF(0, red, 1);
    other->SetPixelShaderConstantF(0, green, 1);
    // Swapping m_pDevice points DrawQuad at the second device; the second swap restores it so the
    // fixture's own device is drawn next and torn down later.
    std::swap(m_pDevice, other);
    const uint32_t onOther = DrawQuad(kPassVS, ps);
    std::swap(m_pDevice, other);
    const uint32_t onFirst = DrawQuad(kPassVS, ps);
    EXPECT_EQ(HexColor(onOther), HexColor(0xFF00FF00));
    EXPECT_EQ(HexColor(onFirst), HexColor(0xFFFF0000));
    // A count of 0 shows DrawQuad left no references on the second device.
    EXPECT_EQ(other->Release(), 0u);
    DestroyWindow(window);
}

TEST_F(ShaderDrawTest, MalformedTokenStreamsAreRefused)
{
    // Valid bytecode of the wrong shader kind supplies the first two cases.
    std::vector<DWORD> ps = AssembleText("ps_2_0\nmov oC0, c0\n");
    std::vector<DWORD> vs = AssembleText(kPassVS);
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    struct Case {
        const char* name;
        std::vector<DWORD> tokens;
        bool pixel;
    };
    // The other four are raw token arrays named after the rule each breaks; the flag picks the one
    // Create call each goes to.
    const Case cases[] = {
        {"pixel code as vertex shader", ps, false},
        {"vertex code as pixel shader", vs, true},
        {"unknown version", {0xFFFE0300, 0x0000FFFF}, false},
        {"flow control", {0xFFFE0200, 0x0000001C, 0x0000FFFF}, false},
        {"input written", {0xFFFE0200, 0x02000001, 0x900F0000, 0x90E40000, 0x0000FFFF}, false},
        {"undeclared sampler", {0xFFFF0200, 0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800, 0x0000FFFF}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pixel) {
            // A refused creation must leave the output pointer null; the same pointers are reused
            // across cases, which holds only because each is expected to stay null.
            EXPECT_EQ(m_pDevice->CreatePixelShader(c.tokens.data(), &pixelShader), D3DERR_INVALIDCALL);
            EXPECT_EQ(pixelShader, nullptr);
        } else {
            EXPECT_EQ(m_pDevice->CreateVertexShader(c.tokens.data(), &vertexShader), D3DERR_INVALIDCALL);
            EXPECT_EQ(vertexShader, nullptr);
        }
    }
}

} // namespace

// The sprite batch: every 2D quad of a frame (sprites, glyphs, gauges, the fade) is queued here
// during the draw pass and drawn once, late in the tick, by vertex-shader-constant instancing:
// a static vertex buffer holds 42 copies of a unit quad, each vertex knowing the first constant
// register of its copy, and each queued sprite is six constant registers. Batches are keyed by
// depth band, render-state word and texture, and drawn far to near, 42 sprites per draw call.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "System/Common/Color.h"
#include "System/Common/NameHash.h"
#include "System/Graphics/RenderSystem.h"

class ITexture;
class IVertexBuffer;
class IVertexDeclaration;
class IShaderProgram;

// Render-state word: bits 0-2 the blend mode (eBlendMode), 0x10 wrap in U, 0x20 wrap in V (else
// clamp).
constexpr uint32_t kRenderStateBlendMask = 0x7;
constexpr uint32_t kRenderStateWrapU = 0x10;
constexpr uint32_t kRenderStateWrapV = 0x20;

constexpr uint32_t kSpritesPerDraw = 42;
constexpr float kScreenWidth = 960.0f;
constexpr float kScreenHeight = 540.0f;
constexpr float kNearestDepth = 0.1f;
constexpr float kFarthestDepth = 100.0f;

extern const char* const kInstancingVertexShaderName;
extern const char* const kInstancingPixelShaderName;

// Six float4 constants: the transposed world matrix (translation in the fourth components of
// the first three), the colour (r, g, b, a) and the texture rectangle (u0, v0, du, dv).
struct SpriteDrawRecord {
    float matrix[4][4];
    float color[4];
    float uv[4];
};
static_assert(sizeof(SpriteDrawRecord) == 96, "six constant registers");

// Drawing order, ascending: upper half ((0xFFFF - depth band) << 16 | render-state word), lower
// half the texture's material key.
typedef uint64_t SpriteBatchKey;
// The depth band of z: the low 16 bits of (z - 0.1) * 0.01001 * 65535 truncated.
uint32_t SpriteDepthBand(float depth);
SpriteBatchKey MakeSpriteBatchKey(float depth, uint32_t renderState, NameId materialKey);

// out = a x b for row-major 4 x 4 matrices (a point transforms as p x M); out may be a or b.
void MatrixMultiply4x4(const float* a, const float* b, float* out);

struct SpriteBlock {
    uint32_t count = 0;
    std::vector<SpriteDrawRecord> records;
};

struct SpriteBatchEntry {
    uint32_t renderState = 0;
    ITexture* texture = nullptr;     // the texture of the first sprite queued since the last reset
    std::vector<SpriteBlock> blocks; // kept allocated between frames; the first blockCount are in use
    uint32_t blockCount = 0;
};

// A quad for DrawSprite: placed at (x, y) on the screen, turned by angle (radians) and scaled
// about its centre, the centre offset from the quad's middle by (centerX, centerY); the
// texture rectangle normalised; the colour's red, green and blue (each / 255) times the
// brightness, its alpha (/ 255) times the alpha factor. Depth 0 is the batch's default.
// Set what differs from the defaults by name: {.texture = t, .x = 10, .width = 32, ...}.
struct SpriteDrawParams {
    float depth = 0.0f;
    ITexture* texture = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float angle = 0.0f;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float du = 1.0f;
    float dv = 1.0f;
    Color color{}; // braced: designated initializers may leave it out without a warning
    float brightness = 1.0f;
    float alphaFactor = 1.0f;
};

// A quad for DrawRect: as SpriteDrawParams, but the source rectangle in texels and the colour
// without factors.
struct RectDrawParams {
    ITexture* texture = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
    float srcX = 0.0f;
    float srcY = 0.0f;
    float srcWidth = 0.0f;
    float srcHeight = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float angle = 0.0f;
    Color color{}; // braced: designated initializers may leave it out without a warning
    float depth = 0.0f;
};

class SpriteBatch {
public:
    SpriteBatch() = default;
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // Creates the vertex declaration, the two vertex buffers and the two shaders; false (with an
    // ERROR) when the render system or a shader is missing.
    bool Initialize();

    void DrawRect(const RectDrawParams& quad);
    void DrawSprite(const SpriteDrawParams& quad);

    // Draws everything queued, far to near, then empties the batches.
    void Render();
    // Drops the batches that received no sprite since the last reset and empties the others.
    void ResetFrame();
    // Frees every batch and the device objects.
    void Release();
    static void Destroy(SpriteBatch* batch);

    uint32_t GetRenderState() const { return m_nRenderState; }
    void SetRenderState(uint32_t word) { m_nRenderState = word; }
    float GetDefaultDepth() const { return m_fDefaultDepth; }
    void SetDefaultDepth(float depth) { m_fDefaultDepth = depth; }

    size_t GetBatchCount() const { return m_Batches.size(); }
    // The batches in drawing order: what the frame has queued so far.
    const std::map<SpriteBatchKey, SpriteBatchEntry*>& GetBatches() const { return m_Batches; }
    uint32_t GetQueuedSpriteCount() const;
    // Draw calls issued by the last Render.
    uint32_t GetLastDrawCalls() const { return m_nLastDrawCalls; }

private:
    SpriteDrawRecord* Queue(float depth, ITexture*& texture);

    IVertexDeclaration* m_pDeclaration = nullptr;
    IVertexBuffer* m_pQuadStream = nullptr;     // stream 0: 42 copies of the quad template
    IVertexBuffer* m_pRegisterStream = nullptr; // stream 1: each vertex's first constant register
    IShaderProgram* m_pVertexShader = nullptr;
    IShaderProgram* m_pPixelShader = nullptr;
    uint32_t m_nRenderState = eBlendMode_Alpha;
    float m_fDefaultDepth = 1.0f;
    std::map<SpriteBatchKey, SpriteBatchEntry*> m_Batches;
    uint32_t m_nLastDrawCalls = 0;
    bool m_bReady = false; // the device objects and both shaders exist
};

extern SpriteBatch* g_pSpriteBatch;

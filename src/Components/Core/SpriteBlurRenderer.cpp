// An after-image trail of the parent object's sprite (SpriteBlurRenderer).
#include "Components/Core/SpriteBlurRenderer.h"

#include "Components/Core/Camera2D.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Core/StageGenerator.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/MathUtil.h"
#include "System/Graphics/SpriteBatch.h"
#include "System/Graphics/TextureTable.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

const ClassKey SpriteBlurRenderer::s_Class("SpriteBlurRenderer");

SpriteBlurRenderer::SpriteBlurRenderer(GameObj* owner) : Renderer(owner, s_Class) {}

// The snapshots are held through raw pointers, so they are deleted here as well as on Detach.
SpriteBlurRenderer::~SpriteBlurRenderer() { DeleteSnapshots(); }

const LuaKeys SpriteBlurRenderer::s_Keys{
    "SpriteBlurRenderer",
    {
        // The trail's length in snapshots: its lifetime is maxBlurs intervals.
        LuaKey::Integer<&SpriteBlurRenderer::m_nMaxBlurs>("maxBlurs"),
        LuaKey::Byte<&SpriteBlurRenderer::m_nBaseAlpha>("baseAlpha"),
        // The time between snapshots: at 0 or below the trail takes none.
        LuaKey::Number<&SpriteBlurRenderer::m_fIntervalTime>("intervalTime").Required(),
        LuaKey::Integer<&SpriteBlurRenderer::m_nBlendMode>("blendMode"),
        LuaKey::Boolean<&SpriteBlurRenderer::m_bUseStageColor>("useStageColor"),
    },
    &Renderer::s_ColourKeys,
};

bool SpriteBlurRenderer::Load(lua_State* L)
{
    // ReadKeys reads the class keys, and the reader it returns then feeds the colour keys.
    LoadColor(ReadKeys(L, s_Keys));
    m_fInterval = m_fIntervalTime;
    // Interval and lifetime are fixed here: maxBlurs 5 and intervalTime 0.05 make every snapshot
    // live 0.25 seconds, and an intervalTime of 0 gives a lifetime of 0.
    m_fLifetime = float(m_nMaxBlurs) * m_fIntervalTime;
    m_fTimer = 0.0f;
    return true;
}

void SpriteBlurRenderer::Detach()
{
    DeleteSnapshots();
    Renderer::Detach();
}

void SpriteBlurRenderer::DeleteSnapshots()
{
    for (BlurSnapshot* snapshot : m_Snapshots)
        delete snapshot;
    m_Snapshots.clear();
}

bool SpriteBlurRenderer::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == Renderer::s_Class.Key; }

void SpriteBlurRenderer::Start()
{
    // Both are read once: without a parent the sprite stays null and the depth stays 0, so no
    // snapshot is taken and the trail stays culled.
    if (GameObj* parent = GetOwner()->GetParent()) {
        m_pSprite = parent->GetComponent<SpriteRenderer>();
        if (const Transform* t = parent->GetTransform())
            m_fDepth = t->WorldPosition().z + 0.009999999776482582f;
    }
    if (!m_bUseStageColor || !g_pSceneManager)
        return;
    const GameObj* root = g_pSceneManager->GetRoot();
    const Component* c = root ? root->GetComponent(StageGenerator::s_Class.Key) : nullptr;
    if (!c)
        return;
    // The cast rests on the component having been found by the stage generator's class key.
    SetColor(static_cast<const StageGenerator*>(c)->m_blurColor);
}

void SpriteBlurRenderer::LateUpdate()
{
    const float dt = GetAppDeltaTime();
    // The timer runs only while spawning, so switching spawning off keeps the partial interval.
    if (m_bSpawning) {
        m_fTimer += dt;
        if (m_fInterval <= 0.0f) {
            // Subtracting nothing would never bring the timer below the interval.
            m_fTimer = 0.0f;
        } else if (m_fTimer >= m_fInterval) {
            m_fTimer = FloatMod(m_fTimer, m_fInterval); // a loop would never end on a tiny interval
            BlurSnapshot snapshot;
            // A failed snapshot still uses up the interval, since the timer was already reduced;
            // at most one is taken per frame, however far the timer overshot.
            if (TakeSnapshot(snapshot))
                m_Snapshots.push_back(new BlurSnapshot(snapshot));
        }
    }
    // Compacts in place, keeping oldest-first order. The age check comes before aging, so with
    // lifetime 0.25 and frames of 0.1 a snapshot ages 0.1, 0.2, 0.25 and is deleted the frame
    // after; a lifetime of 0 deletes it in the frame it was taken.
    size_t kept = 0;
    for (BlurSnapshot* snapshot : m_Snapshots) {
        if (snapshot->age >= snapshot->lifetime) {
            delete snapshot;
            continue;
        }
        snapshot->age = std::min(snapshot->age + dt, snapshot->lifetime);
        m_Snapshots[kept++] = snapshot;
    }
    m_Snapshots.resize(kept);
}

bool SpriteBlurRenderer::TakeSnapshot(BlurSnapshot& snapshot) const
{
    // Actors find the trail anywhere below them, so it may sit where no sprite is above it.
    if (!m_pSprite || !g_pTextureTable)
        return false;
    const TextureEntry* entry = g_pTextureTable->Find(m_pSprite->GetTextureId());
    if (!entry || !entry->texture)
        return false;
    BlurSnapshot s;
    // Without a transform the snapshot keeps position 0,0, scale 1 and angle 0.
    if (const Transform* t = GetOwner()->GetTransform()) {
        const Vec3 at = t->WorldPosition();
        s.x = at.x;
        s.y = at.y;
        s.scaleX = t->WorldScale().x;
        s.scaleY = t->WorldScale().y;
        s.angle = -t->WorldAngle();
    }
    s.width = m_pSprite->GetWidth();
    s.height = m_pSprite->GetHeight();
    s.offsetX = m_pSprite->GetOffsetX();
    s.offsetY = m_pSprite->GetOffsetY();
    float uv[4];
    m_pSprite->GetUVRect(uv);
    s.u0 = uv[0], s.v0 = uv[1], s.du = uv[2], s.dv = uv[3];
    // A flip starts the UV rectangle at its far edge with a negative extent and mirrors the pivot:
    // u0 0.25 and du 0.125 become u0 0.375 and du -0.125.
    if (m_pSprite->GetFlipH()) {
        s.offsetX = -s.offsetX;
        s.u0 += s.du;
        s.du = -s.du;
    }
    if (m_pSprite->GetFlipV()) {
        s.offsetY = -s.offsetY;
        s.v0 += s.dv;
        s.dv = -s.dv;
    }
    s.textureId = m_pSprite->GetTextureId();
    s.age = 0.0f;
    s.lifetime = m_fLifetime;
    snapshot = s;
    return true;
}

bool SpriteBlurRenderer::IsCulled()
{
    // An empty trail is culled, so Draw runs only when there is at least one snapshot.
    if (!m_pSprite || !m_pSprite->GetCamera() || m_Snapshots.empty())
        return true;
    const Camera2D& camera = *m_pSprite->GetCamera();
    // One snapshot in view is enough to keep the whole trail.
    for (const BlurSnapshot* s : m_Snapshots)
        if (!IsOutOfView(camera, s->x, s->y, s->width, s->height))
            return false;
    return true;
}

void SpriteBlurRenderer::Draw()
{
    if (!g_pSpriteBatch || !m_pSprite || !m_pSprite->GetCamera() || GetColor().a == 0)
        return;
    const Camera2D& camera = *m_pSprite->GetCamera();
    const uint32_t saved = g_pSpriteBatch->GetRenderState();
    // Only the blend bits are replaced; the rest of the batch state is kept.
    g_pSpriteBatch->SetRenderState((saved & ~kRenderStateBlendMask) | (m_nBlendMode & kRenderStateBlendMask));
    // The snapshots fade by their age from the base alpha; the colour's own alpha only says
    // whether the blur is drawn at all.
    Color color = GetColor();
    color.a = 255;
    int k = 0;
    // Reverse order draws the newest first, at m_fDepth; with three snapshots the depths are
    // m_fDepth, +0.001 and +0.002.
    for (auto it = m_Snapshots.rbegin(); it != m_Snapshots.rend(); ++it, ++k) {
        const BlurSnapshot& s = **it;
        // Example: age 0.1 of a 0.25 lifetime with baseAlpha 200 gives (1 - 0.4) * 200 / 255,
        // about 0.47.
        const float alpha = (1.0f - s.age / s.lifetime) * float(m_nBaseAlpha) / 255.0f;
        // The negated comparison also skips a NaN alpha, such as 0/0 from a zero lifetime would
        // give.
        if (!(alpha > 0.0f))
            continue;
        const TextureEntry* entry = g_pTextureTable ? g_pTextureTable->Find(s.textureId) : nullptr;
        if (!entry || !entry->texture)
            continue;
        float sx, sy;
        MapToScreen(camera, s.x, s.y, sx, sy);
        g_pSpriteBatch->DrawSprite({.depth = m_fDepth + 0.0010000000474974513f * float(k),
                                    .texture = entry->texture,
                                    .x = sx,
                                    .y = sy,
                                    .width = s.width,
                                    .height = s.height,
                                    .centerX = s.offsetX,
                                    .centerY = s.offsetY,
                                    .scaleX = s.scaleX,
                                    .scaleY = s.scaleY,
                                    .angle = s.angle,
                                    .u0 = s.u0,
                                    .v0 = s.v0,
                                    .du = s.du,
                                    .dv = s.dv,
                                    .color = color,
                                    .alphaFactor = alpha});
    }
    // The state is read again so bits other than the blend ones keep their present value; only the
    // blend bits go back to the saved ones.
    const uint32_t word = g_pSpriteBatch->GetRenderState();
    g_pSpriteBatch->SetRenderState((word & ~kRenderStateBlendMask) | (saved & kRenderStateBlendMask));
}

// Visual effects (EffectController, EffectEmitter, EffectPointIcon).
#include "Components/Game/EffectController.h"

#include <cmath>

#include <lua.hpp>

#include "Components/Core/Animation.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Game/ActorController.h"
#include "Components/Game/StageViews.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Common/Random.h"
#include "System/Lua/LuaTableReader.h"
#include "System/Sound/SoundManager.h"
#include "World/DataTableLoader.h"
#include "World/GameObj.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

const ClassKey EffectController::s_Class("EffectController");
const ClassKey EffectEmitter::s_Class("EffectEmitter");
const ClassKey EffectPointIcon::s_Class("EffectPointIcon");

namespace {

// A number, or a value drawn from the shared pool now between the two of a {a, b} range.
float DrawNumberOrRange(const LuaKeyReader& in, const char* key)
{
    // Both stay 0 unless the reader fills them; a count of 2 means the key held an {a, b} range,
    // and any other count takes a alone.
    double a = 0.0;
    double b = 0.0;
    if (in.NumberOrRange(key, a, b) == 2)
        return RandomFloat(LuaRoundToFloat(a), LuaRoundToFloat(b));
    return LuaRoundToFloat(a);
}

// Visits every descendant of the object (not the object) in pre-order.
template <class Visit>
void ForEachDescendant(GameObj* object, Visit visit)
{
    // The walk relies on the object list being in pre-order, so that a subtree is one unbroken run
    // from the object's next node up to its last descendant; a last descendant equal to the object
    // means it has no children.
    GameObj* last = object->GetLastDescendant();
    if (last == object)
        return;
    for (GameObj* node = object->GetNext(); node; node = node->GetNext()) {
        visit(node);
        if (node == last)
            break;
    }
}

} // namespace

EffectController::EffectController(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys EffectController::s_Keys{
    "EffectController",
    {
        LuaKey::Boolean<&EffectController::m_bFollowOwner>("followOwner"),
        LuaKey::Boolean<&EffectController::m_bStopSeWhenEffectFinished>("stopSeWhenEffectFinished"),
        LuaKey::Boolean<&EffectController::m_bRestartSe>("restartSe"),
        LuaKey::Boolean<&EffectController::m_bRemoveOnEnded>("removeOnEnded"),
        LuaKey::Name<&EffectController::m_nSe>("playSe", LuaRef::Sound),
        // 0 or below: no delay.
        LuaKey::Number<&EffectController::m_fDelay>("delay"),
    },
};

bool EffectController::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool EffectController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void EffectController::Start()
{
    // Without a delay the sound starts at once and the children stay as they are. With a delay
    // every direct child is switched off, and Reveal switches them back on once Update has counted
    // the delay down.
    if (m_fDelay <= 0.0f) {
        if (m_nSe && g_pSoundManager)
            g_pSoundManager->PlaySe(m_nSe, m_bRestartSe);
        return;
    }
    for (GameObj* child = GetOwner()->GetFirstChild(); child; child = child->GetNextSibling())
        child->Deactivate();
}

void EffectController::Reveal()
{
    for (GameObj* child = GetOwner()->GetFirstChild(); child; child = child->GetNextSibling())
        child->Activate();
    if (m_nSe && g_pSoundManager)
        g_pSoundManager->PlaySe(m_nSe, m_bRestartSe);
}

void EffectController::Update()
{
    if (m_fDelay <= 0.0f)
        return;
    // Reveal runs once: after the delay passes 0 the check above returns early on every later
    // frame. For example, a delay of 0.5 at 60 frames per second reveals on about the 30th update.
    m_fDelay -= GetAppDeltaTime();
    if (m_fDelay <= 0.0f)
        Reveal();
}

bool EffectController::IsSubtreeRunning() const
{
    // Only descendants are checked, so this effect's own m_bActive never keeps it running; a
    // nested effect that is still active, or any node playing the "stand_loop" clip, does.
    static const NameId kStandLoop = HashName("stand_loop");
    bool running = false;
    ForEachDescendant(GetOwner(), [&](GameObj* node) {
        if (running)
            return;
        if (auto* fx = static_cast<EffectController*>(node->GetComponent(s_Class.Key)); fx && fx->m_bActive)
            running = true;
        else if (SpriteAnimation* anim = node->GetSpriteAnimation();
                 anim && anim->GetCurrent() == kStandLoop && anim->IsPlaying())
            running = true;
    });
    return running;
}

void EffectController::LateUpdate()
{
    if (m_bFollowOwner && m_pFollow) {
        if (Transform* own = GetOwner()->GetTransform()) {
            const Vec3 at = m_pFollow->WorldPosition();
            // Only x and y are taken from the followed object's world position; the owner's own
            // local z is kept, so its draw depth does not change.
            own->SetLocalPosition(at.x, at.y, own->LocalMatrix().m[3][2]);
            own->UpdateWorldMatrices();
        }
    }
    // While a delay is pending the hidden children would count as idle, so the end test waits
    // until the effect has been revealed.
    if (m_fDelay > 0.0f)
        return;
    if (IsSubtreeRunning())
        return;
    // Clearing m_bActive is what lets an enclosing effect's IsSubtreeRunning see this one as
    // finished.
    m_bActive = false;
    if (m_bStopSeWhenEffectFinished && g_pSoundManager)
        g_pSoundManager->StopSeByKey(m_nSe);
    if (m_bRemoveOnEnded && g_pSceneManager)
        g_pSceneManager->DestroyLater(GetOwner(), 0.0f);
}

void EffectController::SetFacing(bool facesRight)
{
    // A sprite is flipped horizontally when the effect faces left, and its vertical flip is kept.
    // Animations are mirrored the same way, and the owner's own renderer is not touched.
    ForEachDescendant(GetOwner(), [&](GameObj* node) {
        if (Renderer* r = node->GetRenderer(); r && r->IsKindOf(SpriteRenderer::s_Class.Key)) {
            auto* sprite = static_cast<SpriteRenderer*>(r);
            sprite->SetFlip(!facesRight, sprite->GetFlipV());
        }
        if (SpriteAnimation* anim = node->GetSpriteAnimation())
            anim->SetMirror(!facesRight);
    });
}

EffectEmitter::EffectEmitter(GameObj* owner) : Component(owner, s_Class) {}

// Above kMaxEmitterCount the count is cut to it (with an error) in Load.
const LuaKeys EffectEmitter::s_Keys{
    "EffectEmitter",
    {
        // 0 or below makes none.
        LuaKey::Integer<&EffectEmitter::m_nCount>("count"),
        LuaKey::String<&EffectEmitter::m_sParticleName>("particle_name").Refers(LuaRef::Prototype),
    },
};

bool EffectEmitter::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    // Every particle is a whole object: a count from data must not exhaust memory.
    if (m_nCount > kMaxEmitterCount) {
        LOG_ERROR << "EffectEmitter of \"" << GetOwner()->GetPrototypeName() << "\": count " << m_nCount << " is above "
                  << kMaxEmitterCount << "; it makes " << kMaxEmitterCount << ".";
        m_nCount = kMaxEmitterCount;
    }
    return true;
}

bool EffectEmitter::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void EffectEmitter::Start()
{
    if (!g_pSceneManager)
        return;
    // Particles are spawned under the scene root at the emitter's world position, so they do not
    // move with the emitter, which is destroyed on its first update.
    const Vec2 at = WorldPosition(GetOwner());
    for (int32_t i = 0; i < m_nCount; ++i)
        g_pSceneManager->Spawn(m_sParticleName, g_pSceneManager->GetRoot(), at.x, at.y);
}

void EffectEmitter::Update()
{
    // The emitter is one-shot: its work is done in Start, and from the first update on it only
    // asks to be destroyed.
    if (g_pSceneManager)
        g_pSceneManager->DestroyLater(GetOwner(), 0.0f);
}

EffectPointIcon::EffectPointIcon(GameObj* owner) : Component(owner, s_Class) {}

static const LuaKeys kPointIconSoundKeys{
    "sound_effect",
    {
        LuaKey::Name<&EffectPointIcon::m_nCatchSe>("catch", LuaRef::Sound),
    },
};
const LuaKeys EffectPointIcon::s_Keys{
    "EffectPointIcon",
    {
        LuaKey::Table("sound_effect", kPointIconSoundKeys),
        // A number, or {a, b} drawn between.
        LuaKey::NumberOrRange("force"),
        LuaKey::NumberOrRange("angle"),
        // Below 0 it speeds the icon up without end.
        LuaKey::Number<&EffectPointIcon::m_fFriction>("friction").AtLeast(0),
        LuaKey::Number<&EffectPointIcon::m_fMagneticForce>("magnetic_force"),
        // Squared by Load, so a length below 0 reads as its size.
        LuaKey::Number<&EffectPointIcon::m_fRemoveLength>("remove_length"),
    },
};

bool EffectPointIcon::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    const float force = DrawNumberOrRange(in, "force");
    const float angle = DrawNumberOrRange(in, "angle");
    // An angle of 0 points along +y, because x takes the sine and y the cosine; force 10 at angle
    // π/2 gives a velocity of about (10, 0).
    m_vVelocity = {std::sin(angle) * force, std::cos(angle) * force};
    // Distances are compared squared, which avoids a square root each frame and makes the sign of
    // remove_length irrelevant.
    m_fRemoveLength2 = m_fRemoveLength * m_fRemoveLength;
    return true;
}

bool EffectPointIcon::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void EffectPointIcon::Start() { m_pTransform = GetOwner()->GetTransform(); }

void EffectPointIcon::Update()
{
    // Without a registered player there is nothing to be pulled to.
    QuestView* quest = FindRootQuestView();
    if (!quest || !quest->m_pPlayerObj || !m_pTransform)
        return;
    const float dt = GetAppDeltaTime();
    const Vec2 player = WorldPosition(quest->m_pPlayerObj);
    const Vec2 self = WorldPosition(GetOwner());
    const Vec2 d = {player.x - self.x, player.y - self.y};
    const float d2 = d.x * d.x + d.y * d.y;
    // Being caught only queues removal and plays the catch sound; the rest of this update still
    // moves the icon.
    if (d2 < m_fRemoveLength2) {
        if (g_pSceneManager)
            g_pSceneManager->DestroyLater(GetOwner(), 0.0f);
        if (m_nCatchSe && g_pSoundManager)
            g_pSoundManager->PlaySe(m_nCatchSe, true);
    }
    Vec2 n = {0.0f, 0.0f};
    // On top of the player the direction is undefined, so the pull is left at zero instead of
    // dividing by a near-zero length.
    if (d2 > 1e-6f) {
        const float len = std::sqrt(d2);
        n = {d.x / len, d.y / len};
    }
    m_vVelocity.x += n.x * m_fMagneticForce * dt;
    m_vVelocity.y += n.y * m_fMagneticForce * dt;
    const Vec2 step = {m_vVelocity.x * dt, m_vVelocity.y * dt};
    Matrix4x4& local = m_pTransform->LocalMatrix();
    m_pTransform->SetLocalPosition(local.m[3][0] + step.x, local.m[3][1] + step.y, local.m[3][2]);
    m_pTransform->UpdateWorldMatrices();
    // Taking step times friction from the velocity scales it by (1 − friction·dt); friction 2 at
    // dt 0.016 removes 3.2% per frame.
    m_vVelocity.x -= step.x * m_fFriction;
    m_vVelocity.y -= step.y * m_fFriction;
}

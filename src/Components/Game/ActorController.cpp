// The common base of every character that fights (ActorController).
#include "Components/Game/ActorController.h"

#include <cmath>

#include <lua.hpp>

#include "Components/Core/Animation.h"
#include "Components/Core/Collider.h"
#include "Components/Core/Kinematics.h"
#include "Components/Core/Renderer.h"
#include "Components/Core/SpriteBlurRenderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/InvincibleController.h"
#include "Components/Game/KnockbackController.h"
#include "Components/Game/PowerController.h"
#include "Components/Game/StageViews.h"
#include "Components/Game/StatusParameter.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "World/GameObj.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

const ClassKey ActorController::s_Class("ActorController");
namespace {

// These two components are looked up by class key and kept only as plain Component pointers.
const ClassKey kInventoryClass("Inventory");
const ClassKey kComboClass("ComboController");

} // namespace

// A null object, or one without a transform, gives the origin. The world z is dropped.
Vec2 WorldPosition(const GameObj* object)
{
    const Transform* t = object ? object->GetTransform() : nullptr;
    if (!t)
        return {0.0f, 0.0f};
    const Vec3 at = t->WorldPosition();
    return {at.x, at.y};
}

// The class key is passed in by each fighter subclass.
ActorController::ActorController(GameObj* owner, const ClassKey& classKey) : Component(owner, classKey) {}

const LuaKeys ActorController::s_Keys{
    "ActorController",
    {
        LuaKey::Integer<&ActorController::m_nKnockbackType>("knockbackType"),
        LuaKey::String<&ActorController::m_strDeadEffect>("deadEffect").Refers(LuaRef::Prototype),
    },
};

bool ActorController::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

// The quest view found here may belong to the previous root stage; Start looks it up again.
bool ActorController::Attach()
{
    GetOwner()->SetActorController(this);
    m_pQuestView = FindRootQuestView();
    return true;
}

// The owner's slot is cleared only while it still points at this controller, so a controller
// registered after this one keeps its entry.
void ActorController::Detach()
{
    if (GetOwner()->GetActorController() == this)
        GetOwner()->SetActorController(nullptr);
}

bool ActorController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void ActorController::Start()
{
    GameObj* owner = GetOwner();
    m_pTransform = owner->GetTransform();
    m_pKinematics = owner->GetKinematics();
    m_pRenderer = owner->GetRenderer();
    m_pCollider = owner->GetCollider();
    m_pSpriteAnimation = owner->GetSpriteAnimation();
    m_pCollisionAnimation = owner->GetComponent<CollisionAnimation>();
    m_pHealth = owner->GetComponent<HealthController>();
    m_pPower = owner->GetComponent<PowerController>();
    m_pInventory = owner->GetComponent(kInventoryClass.Key);
    m_pStatus = owner->GetComponent<StatusParameter>();
    m_pKnockback = owner->GetComponent<KnockbackController>();
    m_pInvincible = owner->GetComponent<InvincibleController>();
    m_pCombo = owner->GetComponent(kComboClass.Key);
    // The trail renderer is searched for among the children as well.
    m_pBlurRenderer = owner->GetComponentInChildren(SpriteBlurRenderer::s_Class.Key);
    // The stage that holds this actor is the root by now.
    m_pQuestView = FindRootQuestView();

    // The accessory receives the loaded knockback type as a float, and the result is truncated
    // back to an integer.
    if (m_pStatus)
        m_nKnockbackType =
            static_cast<int32_t>(m_pStatus->ApplyAbility(eAbility_KnockbackType, static_cast<float>(m_nKnockbackType)));
    else
        LOG_ERROR << "Actor \"" << owner->GetPrototypeName()
                  << "\" has no StatusParameter; it fights with no stats and no accessory.";
    // Without a quest view, the actor never counts as being on the home stage.
    m_bHomeStage = m_pQuestView && m_pQuestView->m_bHome;
}

void ActorController::LateUpdate()
{
    // A negative value means the trail is off or has no time limit, so nothing is counted. For
    // example, 0.25 seconds at 0.1 per frame leaves 0.15, then 0.05, then -0.05, and the trail
    // stops on the third frame.
    if (m_fAfterimageLeft >= 0.0f) {
        m_fAfterimageLeft -= GetAppDeltaTime();
        if (m_fAfterimageLeft <= 0.0f)
            StopAfterimage();
    }
}

bool ActorController::HealthGone() const { return m_pHealth && m_pHealth->m_nHealth <= 0; }

void ActorController::SetFacing(bool facesRight)
{
    m_bFacesRight = facesRight;
    // Only a SpriteRenderer is mirrored, and its vertical flip is left as it was. The collider is
    // mirrored whatever the renderer is.
    if (m_pRenderer && m_pRenderer->IsKindOf(SpriteRenderer::s_Class.Key)) {
        auto* sprite = static_cast<SpriteRenderer*>(m_pRenderer);
        sprite->SetFlip(!facesRight, sprite->GetFlipV());
    }
    if (m_pCollider)
        m_pCollider->SetFlip(!facesRight);
}

void ActorController::OnDamaged(const Vec2& velocity, float spin, int32_t bounces, bool blown)
{
    // Flight happens only with a knockback component and a knockback type of 0. Any other type
    // skips the flight, the clip, the release and the trail stop, but invincibility still begins.
    if (m_pKnockback && m_nKnockbackType == 0) {
        m_pKnockback->Begin(velocity, spin, bounces, blown);
        PlayAnimation(HashName("take_damage"));
        ReleaseObject(m_pHeldObject);
        StopAfterimage();
    }
    if (m_pInvincible)
        m_pInvincible->Begin();
}

void ActorController::OnKnockbackEnd()
{
    // Without a knockback component, neither the end nor "stand_loop" takes place.
    if (!m_pKnockback)
        return;
    m_pKnockback->End();
    PlayAnimation(HashName("stand_loop"));
}

void ActorController::HoldObject(GameObj* object)
{
    // The object held before is released first, which destroys it.
    ReleaseObject(m_pHeldObject);
    m_pHeldObject = object;
}

bool ActorController::ReleaseObject(GameObj* object)
{
    // A null object, or one that is not the held one, is left alone. The held pointer is cleared
    // even when no scene manager is there to destroy the object.
    if (!object || object != m_pHeldObject)
        return false;
    if (g_pSceneManager)
        g_pSceneManager->DestroyLater(object, 0.0f);
    m_pHeldObject = nullptr;
    return true;
}

void ActorController::PlayAnimation(NameId clip)
{
    if (m_pSpriteAnimation)
        m_pSpriteAnimation->Play(clip, true);
    if (m_pCollisionAnimation)
        m_pCollisionAnimation->Play(clip, true);
}

void ActorController::QueueAnimation(NameId clip)
{
    // The clip is queued on both animations, so they stay on the same sequence.
    if (m_pSpriteAnimation)
        m_pSpriteAnimation->Enqueue(clip);
    if (m_pCollisionAnimation)
        m_pCollisionAnimation->Enqueue(clip);
}

bool ActorController::IsAnimationPlaying(NameId clip) const
{
    // Only the sprite animation is checked; the collision animation's clip is not compared.
    return m_pSpriteAnimation && m_pSpriteAnimation->GetCurrent() == clip && m_pSpriteAnimation->IsPlaying();
}

void ActorController::StartAfterimage(float seconds)
{
    if (!m_pBlurRenderer)
        return;
    // A trail switched on starts a fresh interval; switched off, its copies fade out.
    auto* blur = static_cast<SpriteBlurRenderer*>(m_pBlurRenderer);
    // Resetting the spawn timer makes the first copy follow the fresh interval's timing.
    blur->SetSpawning(true);
    blur->SetSpawnTimer(0.0f);
    // Every negative duration becomes -1, which means no limit. A duration of 0 runs the trail
    // until the next LateUpdate, which then stops it.
    m_fAfterimageLeft = seconds >= 0.0f ? seconds : -1.0f;
}

void ActorController::StopAfterimage()
{
    // Setting -1 also stops LateUpdate from counting down.
    m_fAfterimageLeft = -1.0f;
    if (m_pBlurRenderer)
        static_cast<SpriteBlurRenderer*>(m_pBlurRenderer)->SetSpawning(false);
}

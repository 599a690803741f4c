// A swing's hit object (MeleeHitController).
#include "Components/Game/MeleeHitController.h"

#include "Components/Core/Animation.h"
#include "Components/Core/Camera2D.h"
#include "Components/Core/Collider.h"
#include "Components/Game/ActorController.h"
#include "Components/Game/AttemptDamageController.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

const ClassKey MeleeHitController::s_Class("MeleeHitController");

namespace {

// Live means non-null, active and not flagged for removal. BindOwner and Start both use this test,
// so an owner already pending removal is never bound.
bool IsLiveObject(const GameObj* object)
{
    return object && object->IsActive() && !(object->GetFlags() & eGameObjFlag_PendingRemoval);
}

} // namespace

MeleeHitController::MeleeHitController(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys MeleeHitController::s_Keys{
    "MeleeHitController",
    {
        LuaKey::Boolean<&MeleeHitController::m_bFollowPosition>("followPosition"),
        LuaKey::Boolean<&MeleeHitController::m_bFollowDirection>("followDirection"),
        LuaKey::Boolean<&MeleeHitController::m_bIsScreenCenter>("isScreenCenter"),
        LuaKey::Name<&MeleeHitController::m_nSwingSe>("swingSE", LuaRef::Sound),
    },
};

bool MeleeHitController::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool MeleeHitController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

// -1 is the unbound id. Every later access goes through FindOwnerObj with this id, and LateUpdate
// puts it back to -1 once the owner is gone.
void MeleeHitController::BindOwner(GameObj* owner) { m_nOwnerId = IsLiveObject(owner) ? owner->GetId() : -1; }

GameObj* MeleeHitController::FindOwnerObj() const
{
    // The owner is looked up by id on each call instead of being kept as a pointer. Without a
    // message manager the owner counts as gone.
    const MessageManager* messages = GetOwner()->GetMessageManager();
    return messages ? messages->FindLiveObject(m_nOwnerId) : nullptr;
}

ActorController* MeleeHitController::FindOwnerActor() const
{
    GameObj* owner = FindOwnerObj();
    return owner ? owner->GetActorController() : nullptr;
}

void MeleeHitController::CopyOwnerPlacement()
{
    const GameObj* owner = FindOwnerObj();
    const Transform* from = owner ? owner->GetTransform() : nullptr;
    if (!from || !m_pTransform)
        return;
    // The hit object lives under the scene root: the owner's world placement is its local one.
    m_pTransform->LocalMatrix() = from->WorldMatrix();
    // Refreshes the world matrices from the new local matrix, so anything reading the world
    // placement this frame sees the owner's position.
    m_pTransform->UpdateWorldMatrices();
}

void MeleeHitController::ApplyFacing()
{
    const ActorController* actor = FindOwnerActor();
    if (!actor)
        return;
    // The collider is flipped when the actor faces left, so a shape authored facing right is
    // mirrored. The damage controller gets the same facing.
    if (m_pCollider)
        m_pCollider->SetFlip(!actor->m_bFacesRight);
    if (m_pDamage)
        m_pDamage->m_bFacesRight = actor->m_bFacesRight;
}

void MeleeHitController::Start()
{
    GameObj* owner = FindOwnerObj();
    // An owner that is gone by Start leaves the object unbound. The method returns before any
    // component pointer is fetched, so those pointers stay null.
    if (!IsLiveObject(owner)) {
        m_nOwnerId = -1;
        return;
    }
    ActorController* actor = owner->GetActorController();
    // These must be fetched before ApplyFacing and CopyOwnerPlacement, which do nothing while the
    // pointers are null.
    m_pTransform = GetOwner()->GetTransform();
    m_pCollider = GetOwner()->GetCollider();
    m_pCollisionAnimation = GetOwner()->GetComponent<CollisionAnimation>();
    m_pDamage = GetOwner()->GetComponent<AttemptDamageController>();
    ApplyFacing();
    CopyOwnerPlacement();
    if (m_pDamage && actor)
        m_pDamage->SetAttacker(*actor);
    // Screen-centre mode overrides the placement just copied. x and y come from the camera owner's
    // world position, and z keeps the value read from m[3][2] of the local matrix.
    if (m_bIsScreenCenter && m_pTransform)
        if (Camera2D* camera = g_CameraRegistry.Find(GameCameraTag())) {
            const Vec2 at = WorldPosition(camera->GetOwner());
            m_pTransform->SetLocalPosition(at.x, at.y, m_pTransform->LocalMatrix().m[3][2]);
            m_pTransform->UpdateWorldMatrices();
        }
    // The swing sound plays once, at Start. A sound id of 0 plays nothing.
    if (m_nSwingSe && g_pSoundManager)
        g_pSoundManager->PlaySe(m_nSwingSe, false);
}

void MeleeHitController::PhysicsUpdate()
{
    // Without a live owner actor the hit object stops following and stays where it last was.
    if (!FindOwnerActor())
        return;
    // Facing is applied before placement, the same order Start uses.
    if (m_bFollowDirection)
        ApplyFacing();
    if (m_bFollowPosition)
        CopyOwnerPlacement();
}

void MeleeHitController::Update()
{
    static const NameId kDefault = HashName("default");
    // The object stays only while "default" is both the current clip and playing. Any other clip,
    // or a stopped one, ends the swing.
    if (m_pCollisionAnimation) {
        if (m_pCollisionAnimation->GetCurrent() == kDefault && m_pCollisionAnimation->IsPlaying())
            return;
    } else if (!m_bWarnedNoClip) {
        // Nothing to wait for: the swing counts as over.
        m_bWarnedNoClip = true;
        LOG_ERROR << "MeleeHitController of \"" << GetOwner()->GetPrototypeName()
                  << "\" has no CollisionAnimation; the hit object leaves at once.";
    }
    // If the owner's actor holds this object and ReleaseObject returns true, the method returns
    // here. With no actor, a different held object, or a false return, the object is destroyed.
    if (ActorController* actor = FindOwnerActor();
        actor && actor->m_pHeldObject == GetOwner() && actor->ReleaseObject(GetOwner()))
        return;
    // The delay is zero, so no wait is added before destruction.
    if (g_pSceneManager)
        g_pSceneManager->DestroyLater(GetOwner(), 0.0f);
}

// The check applies only while bound (id >= 0). An unbound hit object is left as it is.
void MeleeHitController::LateUpdate()
{
    // An owner on its way out is let go for good, even should its id be reused.
    if (m_nOwnerId >= 0 && !FindOwnerObj())
        m_nOwnerId = -1;
}

// Pickups and drops (Inventory, ItemController).
#include "Components/Game/ItemController.h"

#include <cmath>

#include <lua.hpp>

#include "Components/Core/Collider.h"
#include "Components/Core/CollisionWorld.h"
#include "Components/Core/Kinematics.h"
#include "Components/Core/Renderer.h"
#include "Components/Game/ActorController.h"
#include "Components/Game/AttemptDamageController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/StatusParameter.h"
#include "Components/Game/TalkChannel.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/NameHash.h"
#include "System/Common/Random.h"
#include "System/Sound/SoundManager.h"
#include "World/DataTableLoader.h"
#include "World/GameObj.h"
#include "World/SceneManager.h"

const ClassKey Inventory::s_Class("Inventory");
const ClassKey ItemController::s_Class("ItemController");

int32_t PickWeighted(const std::vector<int32_t>& rates, uint32_t word)
{
    if (rates.empty())
        return -1;
    double total = 0.0;
    for (int32_t rate : rates)
        total += rate;
    // For example, all-zero rates {0, 0} with word 5 pick 5 mod 2 = 1.
    if (total <= 0.0)
        return static_cast<int32_t>(word % rates.size());
    // The word is scaled into [0, total). For example, rates {1, 3} with the word 2147483648 give
    // r = 0.5 × 4 = 2. That falls in [1, 4), so index 1 is picked.
    const double r = static_cast<double>(word) * (1.0 / 4294967296.0) * total;
    double low = 0.0;
    int32_t lastPositive = -1;
    for (size_t i = 0; i < rates.size(); ++i) {
        const double high = low + rates[i];
        if (r >= low && r < high)
            return static_cast<int32_t>(i);
        if (rates[i] > 0)
            lastPositive = static_cast<int32_t>(i);
        low = high;
    }
    // Negative rates can leave r in no range; the last entry that can be drawn takes it.
    return lastPositive;
}

Inventory::Inventory(GameObj* owner) : Component(owner, s_Class) {}

static const LuaKeys kInventoryItemKeys{
    "items",
    {
        LuaKey::String<&Inventory::SetItemName>("name").Refers(LuaRef::Prototype),
        LuaKey::Integer<&Inventory::SetItemRate>("rate"),
    },
};
const LuaKeys Inventory::s_Keys{
    "Inventory",
    {
        LuaKey::ListOf<&Inventory::ReadItem>("items", kInventoryItemKeys),
    },
};

bool Inventory::Load(lua_State* L)
{
    // The list is cleared first, so loading again replaces the items instead of appending to them.
    m_Items.clear();
    ReadKeys(L, s_Keys);
    return true;
}

void Inventory::ReadItem(const LuaKeyReader& item, size_t)
{
    // The entry is added before its keys are read, because SetItemName and SetItemRate write into
    // m_Items.back() and need an entry to exist.
    m_Items.emplace_back();
    item.ReadBound();
}

void Inventory::SetItemName(const std::string& name) { m_Items.back().name = name; }
void Inventory::SetItemRate(int32_t rate) { m_Items.back().rate = rate; }

bool Inventory::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

std::string Inventory::Pick() const
{
    if (m_Items.empty())
        return m_sDefaultName;
    std::vector<int32_t> rates;
    rates.reserve(m_Items.size());
    for (const InventoryItem& item : m_Items)
        rates.push_back(item.rate);
    const int32_t i = PickWeighted(rates, RandomNext());
    // An index of -1 from PickWeighted falls back to the default name.
    return i >= 0 ? m_Items[static_cast<size_t>(i)].name : m_sDefaultName;
}

ItemController::ItemController(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys ItemController::s_Keys{
    "ItemController",
    {
        LuaKey::Integer<&ItemController::m_nEffect>("effect"),
        LuaKey::Integer<&ItemController::m_nHealType>("healType"),
        // Of the regeneration it starts: below 0, without end.
        LuaKey::Number<&ItemController::m_fDuration>("duration"),
        // Of the regeneration: 0 or below, it never ticks.
        LuaKey::Number<&ItemController::m_fInterval>("interval"),
        LuaKey::Number<&ItemController::m_fValue>("value"),
        LuaKey::Integer<&ItemController::m_nLayerMask>("layerMask"),
        LuaKey::String<&ItemController::m_sTakeMessage>("takeMessage"),
        LuaKey::Name<&ItemController::m_nTakeSe>("takeSe", LuaRef::Sound),
    },
};

bool ItemController::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    // The message is hashed once here, so Take passes only the hash.
    m_nTakeMessage = HashName(m_sTakeMessage);
    return true;
}

bool ItemController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void ItemController::Start()
{
    m_pTransform = GetOwner()->GetTransform();
    m_pKinematics = GetOwner()->GetKinematics();
    const Renderer* renderer = GetOwner()->GetRenderer();
    // An item without a renderer, or whose renderer lacks the visible flag, counts as off screen
    // from the start. It leaves after 3 s unless it becomes visible.
    m_bOffscreen = !renderer || !renderer->HasFlags(eComponentFlag_Visible);
}

void ItemController::Update()
{
    if (!m_bOffscreen)
        return;
    // Each visibility change restarts the count.
    m_fOffscreenTime += GetAppDeltaTime();
    if (m_fOffscreenTime >= 3.0f && g_pSceneManager)
        g_pSceneManager->DestroyLater(GetOwner(), 0.0f);
}

void ItemController::OnBecameVisible()
{
    m_bOffscreen = false;
    m_fOffscreenTime = 0.0f;
}

void ItemController::OnBecameInvisible()
{
    m_bOffscreen = true;
    m_fOffscreenTime = 0.0f;
}

void ItemController::OnTerrain(const CollisionInfo& info)
{
    if (!m_pKinematics)
        return;
    const Collider* c = info.other->GetCollider();
    if (!c || c->GetShape() != eColliderShape_Segment)
        return;
    // A segment with no horizontal direction is a wall: the item takes the contact's x velocity
    // and position. Any other segment sets y instead, so the item comes to rest on floors and
    // slopes.
    if (std::fabs(static_cast<const SegmentCollider*>(c)->GetDirectionX()) < 1e-6f) {
        m_pKinematics->m_fVelX = info.vectorX;
        m_pKinematics->m_fPosX = info.pointX;
    } else {
        m_pKinematics->m_fVelY = info.vectorY;
        m_pKinematics->m_fPosY = info.pointY;
    }
}

void ItemController::OnCollisionEnter(const CollisionInfo& info)
{
    // The tag is hashed once, on the first call.
    static const NameId kTerrain = HashName("Terrain");
    if (info.other && info.other->GetTag() == kTerrain)
        OnTerrain(info);
}

// Ground contact is handled again on every frame of contact. An item is taken only on a stay
// contact with an object whose layer shares a bit with the layer mask.
void ItemController::OnCollisionStay(const CollisionInfo& info)
{
    OnCollisionEnter(info);
    if (info.other && (info.other->GetLayer() & m_nLayerMask) != 0)
        Take(info.other);
}

void ItemController::Take(GameObj* taker)
{
    // Once taken the item is on its way out; a second contact in the same frame takes nothing.
    if (m_bTaken)
        return;
    ActorController* actor = taker->GetActorController();
    // Only an actor with a HealthController above 0 health receives the effect. Any other taker on
    // the layer still removes the item, with no sound unless it is an actor.
    HealthController* health = actor ? taker->GetComponent<HealthController>() : nullptr;
    if (health && health->m_nHealth > 0) {
        const StatusParameter* status = taker->GetComponent<StatusParameter>();
        // Ability 9 scales a regeneration's duration and ability 8 scales an instant heal. Without
        // a StatusParameter the value passes unchanged.
        auto ability = [&](int index, float value) { return status ? status->ApplyAbility(index, value) : value; };
        if (m_nEffect != 0) {
            // The interval and value pass as loaded; healType picks whether the value is hit
            // points (0) or a fraction of the maximum (1).
            health->StartRegen(m_nHealType, ability(9, m_fDuration), m_fInterval, m_fValue);
            if (g_nTalkEnableMask & eTalk_TakeMessage)
                TalkByKeyHashAlways(m_nTakeMessage);
        } else {
            // For example, healType 1 with a value of 0.3 and a maximum of 150 gives 45. Rounded
            // to 45, times a recharge of 1.2 gives 54. Without a StatusParameter the recharge is
            // 0, so the heal is 0.
            const float x = m_nHealType != 0 ? m_fValue * static_cast<float>(health->m_nMaxHealth) : m_fValue;
            const float recharge = status ? status->m_fHealthRecharge : 0.0f;
            const float rounded = std::trunc(x + 0.5f);
            const int32_t amount = SaturateToInt32(ability(8, std::trunc(recharge * rounded)));
            const int32_t before = health->m_nHealth;
            // The amount is negated to heal. INT32_MIN, which cannot be negated, becomes INT32_MAX
            // damage. A negative heal hurts with type 1; otherwise type 3 is used, as for
            // regeneration ticks.
            health->ApplyDamage(amount == INT32_MIN ? INT32_MAX : -amount, amount < 0 ? 1 : 3);
            // Half the time the heal line is spoken, using health from before the heal; otherwise
            // the take message is spoken if enabled.
            if (RandomChance(50))
                TalkOnHealItem(before, health->m_nMaxHealth);
            else if (g_nTalkEnableMask & eTalk_TakeMessage)
                TalkByKeyHashAlways(m_nTakeMessage);
        }
    }
    if (actor && m_nTakeSe && g_pSoundManager)
        g_pSoundManager->PlaySe(m_nTakeSe, false);
    // The flag is set after the effect and the sound, just before the item is queued for removal.
    m_bTaken = true;
    if (g_pSceneManager)
        g_pSceneManager->DestroyLater(GetOwner(), 0.0f);
}

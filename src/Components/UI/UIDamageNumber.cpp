// A floating number shown once per hit (UIDamageNumber).
#include "Components/UI/UIDamageNumber.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Components/Core/SpriteNumberRenderer.h"
#include "Components/UI/UIWidget.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/Random.h"
#include "World/GameObj.h"
#include "World/Transform.h"

const ClassKey UIDamageNumber::s_Class("UIDamageNumber");

namespace {

// The number at the key, or a random value of its {min, max} range (a missing end reads 0).
float NumberOrRandom(const LuaKeyReader& in, const char* key)
{
    if (!in.Holds(key, LuaKind::List))
        return in.Number(key);
    std::vector<float> range = in.Numbers(key);
    range.resize(2, 0.0f);
    return RandomFloat(range[0], range[1]);
}

} // namespace

UIDamageNumber::UIDamageNumber(GameObj* owner) : Component(owner, s_Class) {}

// A number, or a {min, max} range drawn from at each load; left out in a given table, 0.
const LuaKeys UIDamageNumber::s_VelocityKeys{
    "velocity",
    {
        LuaKey::Number("x").Or(LuaKind::List).ReadWith(&UIDamageNumber::ReadVelocityX),
        LuaKey::Number("y").Or(LuaKind::List).ReadWith(&UIDamageNumber::ReadVelocityY),
    },
};

// {digit names, padding}: the ten digits 0 to 9; a shorter list leaves digits undrawn, and one
// past ten is read up to ten. Left out, the padding is 0.
const LuaKeys UIDamageNumber::s_DigitKeys{
    "digits",
    {
        LuaKey::List<&UIDamageNumber::m_LoadNames>("names", LuaKind::Name, LuaRef::AtlasEntry)
            .Items(UIDamageNumber::kDigitCount, UIDamageNumber::kDigitCount),
        LuaKey::Integer<&UIDamageNumber::m_nLoadPadding>("padding"),
    },
    LuaTuple{1},
};

// The damage types in their order.
const LuaKeys UIDamageNumber::s_TypeKeys{
    "damage_number",
    {
        LuaKey::Table<&UIDamageNumber::ReadDigits<eDamageType_Enemy>>("enemy_damage", s_DigitKeys),
        LuaKey::Table<&UIDamageNumber::ReadDigits<eDamageType_Player>>("player_damage", s_DigitKeys),
        LuaKey::Table<&UIDamageNumber::ReadDigits<eDamageType_Critical>>("critical", s_DigitKeys),
        LuaKey::Table<&UIDamageNumber::ReadDigits<eDamageType_Healing>>("healing", s_DigitKeys),
    },
};

const LuaKeys UIDamageNumber::s_Keys{
    "UIDamageNumber",
    {
        LuaKey::Number<&UIDamageNumber::m_fGravity>("gravity"),
        LuaKey::Table<&UIDamageNumber::ReadVelocity>("velocity", s_VelocityKeys),
        LuaKey::Table("damage_number", s_TypeKeys),
    },
};

bool UIDamageNumber::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

void UIDamageNumber::ReadVelocity(const LuaKeyReader& velocity)
{
    m_fVelocityX = m_fVelocityY = 0.0f;
    velocity.ReadBound();
}

void UIDamageNumber::ReadVelocityX(const LuaKeyReader& in, const LuaKey& row)
{
    const float x = NumberOrRandom(in, row.name);
    if (UIDamageNumber* target = in.Target<UIDamageNumber>())
        target->m_fVelocityX = x;
}

void UIDamageNumber::ReadVelocityY(const LuaKeyReader& in, const LuaKey& row)
{
    const float y = NumberOrRandom(in, row.name);
    if (UIDamageNumber* target = in.Target<UIDamageNumber>())
        target->m_fVelocityY = y;
}

template <int Type>
void UIDamageNumber::ReadDigits(const LuaKeyReader& digits)
{
    m_LoadNames.clear();
    m_nLoadPadding = 0;
    digits.ReadBound();
    for (size_t j = 0; j < m_LoadNames.size() && j < static_cast<size_t>(kDigitCount); ++j)
        m_aSprites[Type][j] = m_LoadNames[j];
    m_aPadding[Type] = m_nLoadPadding;
}

bool UIDamageNumber::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void UIDamageNumber::FindComponents()
{
    if (m_bFound)
        return;
    m_bFound = true;
    m_pNumber = GetOwner()->GetComponent<SpriteNumberRenderer>();
    m_pTransform = GetOwner()->GetTransform();
    if (m_pTransform)
        m_fDepth = m_pTransform->LocalMatrix().m[3][2];
}

void UIDamageNumber::Start()
{
    FindComponents();
    if (m_pNumber) {
        m_pNumber->SetNumber(m_nValue);
        m_pNumber->SetColor(m_color);
    }
}

void UIDamageNumber::Show(int32_t value, int32_t nDamageType)
{
    // The expression is the assertion's text, as the log shows it: kept as written.
    // clang-format off
    QM_ASSERT(nDamageType >=0 && nDamageType < eDamageType_max);
    // clang-format on
    if (nDamageType < 0 || nDamageType >= eDamageType_max)
        return;
    m_nValue = value;
    m_color = Color{};
    FindComponents();
    if (!m_pNumber)
        return;
    m_pNumber->SetDigitSprites(m_aSprites[nDamageType]);
    m_pNumber->SetPadding(static_cast<float>(m_aPadding[nDamageType]), 0.0f);
    m_pNumber->SetNumber(value);
    m_pNumber->SetColor(Color{});
}

void UIDamageNumber::Update()
{
    FindComponents();
    if (!m_pTransform)
        return;
    const float dt = GetAppDeltaTime();
    m_fVelocityY += m_fGravity * dt;
    Matrix4x4& local = m_pTransform->LocalMatrix();
    m_pTransform->SetLocalPosition(local.m[3][0] + m_fVelocityX * dt, local.m[3][1] + m_fVelocityY * dt, local.m[3][2]);
    m_pTransform->UpdateWorldMatrices();
    m_fDepth += dt;
    m_pTransform->SetLocalPosition(local.m[3][0], local.m[3][1], m_fDepth);
    m_pTransform->UpdateWorldMatrices();
}

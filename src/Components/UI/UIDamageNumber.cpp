// A floating number shown once per hit (UIDamageNumber).
#include "Components/UI/UIDamageNumber.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Components/Core/SpriteNumberRenderer.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/Random.h"
#include "World/GameObj.h"
#include "World/Transform.h"

const ClassKey UIDamageNumber::s_Class("UIDamageNumber");

namespace {

const char* const kTypeKeys[eDamageType_max] = {"enemy_damage", "player_damage", "critical", "healing"};

// A number, or a {min, max} range drawn from at each load.
const LuaKeys kVelocity("velocity", {
                                        LuaKey::Number("x").Or(LuaKind::List),
                                        LuaKey::Number("y").Or(LuaKind::List),
                                    });
// {digit names, padding}: the ten digits 0 to 9; a shorter list leaves digits undrawn, and one
// past ten is read up to ten. Left out, the padding is 0.
const LuaKeys kDigits = LuaKeys::Tuple("digits",
                                       {
                                           LuaKey::List("names", LuaKind::Name, LuaRef::AtlasEntry)
                                               .Items(UIDamageNumber::kDigitCount, UIDamageNumber::kDigitCount),
                                           LuaKey::Integer("padding"),
                                       },
                                       1);
const LuaKeys kDamageTypes("damage_number", {
                                                LuaKey::Table(kTypeKeys[0], kDigits),
                                                LuaKey::Table(kTypeKeys[1], kDigits),
                                                LuaKey::Table(kTypeKeys[2], kDigits),
                                                LuaKey::Table(kTypeKeys[3], kDigits),
                                            });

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

const LuaKeys UIDamageNumber::s_Keys("UIDamageNumber", {
                                                           LuaKey::Number<&UIDamageNumber::m_fGravity>("gravity"),
                                                           LuaKey::Table("velocity", kVelocity),
                                                           LuaKey::Table("damage_number", kDamageTypes),
                                                       });

bool UIDamageNumber::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    in.Table("velocity", [&](const LuaKeyReader& velocity) {
        m_fVelocityX = NumberOrRandom(velocity, "x");
        m_fVelocityY = NumberOrRandom(velocity, "y");
    });
    in.Table("damage_number", [&](const LuaKeyReader& types) {
        for (int type = 0; type < eDamageType_max; ++type)
            types.Table(kTypeKeys[type], [&](const LuaKeyReader& digits) {
                const std::vector<std::string> names = digits.Strings("names");
                for (size_t j = 0; j < names.size(); ++j)
                    m_aSprites[type][j] = HashName(names[j]);
                m_aPadding[type] = digits.Integer("padding");
            });
    });
    return true;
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

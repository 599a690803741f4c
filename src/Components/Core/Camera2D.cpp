// The view of the stage (Camera2D, CameraRegistry).
#include "Components/Core/Camera2D.h"

#include <cmath>

#include "Components/Core/CollisionWorld.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/MathUtil.h"
#include "System/Common/Random.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/Transform.h"

const ClassKey Camera2D::s_Class("Camera2D");

// Cameras are looked up by their owner's tag; BackgroundLayer finds the game camera here.
CameraRegistry g_CameraRegistry;

NameId GameCameraTag()
{
    static const NameId tag = HashName("GameCamera");
    return tag;
}

Camera2D* CameraRegistry::Find(NameId tag) const
{
    auto it = m_Cameras.find(tag);
    return it == m_Cameras.end() ? nullptr : it->second;
}

// Fails on a tag that is already registered, so a second camera with the same tag fails Attach.
bool CameraRegistry::Register(NameId tag, Camera2D* camera) { return m_Cameras.emplace(tag, camera).second; }

// Removes the entry only if it belongs to this camera, so detaching a camera whose registration
// failed leaves the first one in place.
void CameraRegistry::Unregister(NameId tag, const Camera2D* camera)
{
    auto it = m_Cameras.find(tag);
    if (it != m_Cameras.end() && it->second == camera)
        m_Cameras.erase(it);
}

namespace {

// 6 x sqrt(3): scales the wave (2l^2 - 3l + 1) l to peaks of +-1.
constexpr float kShakeWaveScale = 10.392304420471191f;
constexpr float kHalfPi = 1.5707964f;
constexpr double kUnitOfWord = 2.3283064370807974e-10;

// l is the phase within one period. The cubic is zero at l = 0, 0.5 and 1, so it swings one way
// and then the other each period, while the envelope fades it.
float ShakeWave(float elapsed, float period, float amplitude, float envelope)
{
    const float l = FloatMod(elapsed / period, 1.0f);
    return (2.0f * l * l - 3.0f * l + 1.0f) * l * kShakeWaveScale * amplitude * envelope;
}

} // namespace

Camera2D::Camera2D(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys Camera2D::s_Keys{
    "Camera2D",
    {
        LuaKey::Byte<&Camera2D::m_nDepth>("depth"),
        // Left out, the view is 0 by 0: never kept inside the stage, and it
        // culls everything.
        LuaKey::Table("screenSize", s_ScreenKeys).Required(),
        LuaKey::Table<&Camera2D::ReadSpring>("spring", s_SpringKeys),
    },
};

// Sizes read as written: a negative one is its magnitude to the culling test, and the stage
// clamp keeps the centre that far in from the edges.
const LuaKeys Camera2D::s_ScreenKeys{
    "screenSize",
    {
        LuaKey::Number<&Camera2D::m_fScreenWidth>("width"),
        LuaKey::Number<&Camera2D::m_fScreenHeight>("height"),
    },
};

const LuaKeys Camera2D::s_SpringKeys{
    "spring",
    {
        LuaKey::Number<&Camera2D::m_fSpringLength>("length"),
        LuaKey::Number<&Camera2D::m_fSpringConst>("springConst"),
        LuaKey::Number<&Camera2D::m_fDampConst>("dumpConst"),
    },
};

bool Camera2D::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

// A spring table switches the spring on. Without one, LateUpdate snaps the camera straight onto
// its target.
void Camera2D::ReadSpring(const LuaKeyReader& spring)
{
    spring.ReadBound();
    m_bSpring = true;
}

bool Camera2D::Attach() { return g_CameraRegistry.Register(GetOwner()->GetTag(), this); }

void Camera2D::Detach() { g_CameraRegistry.Unregister(GetOwner()->GetTag(), this); }

bool Camera2D::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

// Until Start runs, GetX and GetY report 0 and MoveTo falls back to the owner's transform.
void Camera2D::Start() { m_pTransform = GetOwner()->GetTransform(); }

float Camera2D::GetX() const { return m_pTransform ? m_pTransform->WorldPosition().x : 0.0f; }

float Camera2D::GetY() const { return m_pTransform ? m_pTransform->WorldPosition().y : 0.0f; }

// Keeps the view inside the stage bounds, or inside the default bounds when there is no collision
// world. Example: bounds from 0 to 2000 wide and a half width of 480 turn x = 100 into 480 and x =
// 1900 into 1520.
void Camera2D::MoveTo(float x, float y)
{
    const StageBounds& bounds = g_pCollisionWorld ? g_pCollisionWorld->GetStageBounds() : kDefaultStageBounds;
    if (x < bounds.minX + GetHalfWidth())
        x = bounds.minX + GetHalfWidth();
    else if (x > bounds.maxX - GetHalfWidth())
        x = bounds.maxX - GetHalfWidth();
    if (y < bounds.minY + GetHalfHeight())
        y = bounds.minY + GetHalfHeight();
    else if (y > bounds.maxY - GetHalfHeight())
        y = bounds.maxY - GetHalfHeight();
    Transform* t = m_pTransform ? m_pTransform : GetOwner()->GetTransform();
    if (!t)
        return;
    t->SetWorldPosition(x, y);
}

// Drops the follow target, so LateUpdate no longer moves the camera.
void Camera2D::SetPosition(float x, float y)
{
    m_pTarget = nullptr;
    MoveTo(x, y);
}

// Restarts any shake in progress. Each period divides the duration by a cycle count drawn between
// 0.875 and 1.125 times cycles, so the two axes shake out of step.
void Camera2D::Shake(float amplitudeX, float amplitudeY, float duration, float cycles)
{
    m_fShakeElapsed = 0.0f;
    m_bShaking = true;
    m_fShakeDuration = duration;
    const float fx = static_cast<float>(0.875 + RandomNext() * kUnitOfWord * 0.25);
    m_fShakeAmplitudeX = amplitudeX * fx;
    const float fy = static_cast<float>(0.875 + RandomNext() * kUnitOfWord * 0.25);
    m_fShakeAmplitudeY = amplitudeY * fy;
    m_fShakePeriodX = duration / RandomFloat(cycles * 0.875f, cycles * 1.125f);
    m_fShakePeriodY = duration / RandomFloat(cycles * 0.875f, cycles * 1.125f);
}

// Following uses the raw frame time, so game speed does not slow the camera; the shake uses the
// scaled time.
void Camera2D::LateUpdate()
{
    if (m_pTarget && m_pTransform) {
        const float tx = m_pTarget->WorldPosition().x;
        const float ty = m_pTarget->WorldPosition().y;
        float nx = tx, ny = ty;
        if (m_bSpring) {
            const float px = GetX(), py = GetY();
            // The unit vector points from the target to the camera, and dist is the gap, via
            // FastInvSqrt. Below the threshold, the camera is treated as on the target and stays
            // put.
            const float dx = px - tx, dy = py - ty;
            const float lengthSq = dx * dx + dy * dy;
            float ux = 0.0f, uy = 0.0f, dist = 0.0f;
            if (lengthSq > 0.000001f) {
                const float inv = FastInvSqrt(lengthSq);
                ux = dx * inv;
                uy = dy * inv;
                dist = lengthSq * inv;
            }
            nx = px;
            ny = py;
            if (dist > 0.000001f) {
                const float dt = GetAppRawDeltaTime();
                // The target's step since the last frame, times dt. The damping term projects it
                // onto the unit vector.
                const float vx = (m_fPrevTargetX - tx) * dt, vy = (m_fPrevTargetY - ty) * dt;
                // Example: spring length 0, spring const 5, dist 100, dt 0.02 and a still target
                // give k = (0 - 100) x 5 x 0.02 = -10, so the camera moves 10 toward the target.
                const float k = ((vx * ux + vy * uy) * m_fDampConst + (m_fSpringLength - dist) * m_fSpringConst) * dt;
                nx = px + ux * k;
                ny = py + uy * k;
            }
        }
        // Stored on every frame of following, whether or not the spring is on.
        m_fPrevTargetX = tx;
        m_fPrevTargetY = ty;
        MoveTo(nx, ny);
    }
    if (m_bShaking) {
        m_fShakeElapsed += GetAppDeltaTime();
        if (m_fShakeElapsed > m_fShakeDuration)
            m_fShakeElapsed = m_fShakeDuration;
        // Elapsed is clamped to the duration, so the shake ends on the frame it reaches it and the
        // offsets return to 0.
        if (m_fShakeElapsed >= m_fShakeDuration) {
            m_bShaking = false;
            m_fShakeOffsetX = m_fShakeOffsetY = 0.0f;
            return;
        }
        // The envelope is 1 at the start, 1 - sin(pi/4), about 0.29, halfway, and 0 at the end.
        const float envelope = 1.0f - std::sin(m_fShakeElapsed / m_fShakeDuration * kHalfPi);
        m_fShakeOffsetX = ShakeWave(m_fShakeElapsed, m_fShakePeriodX, m_fShakeAmplitudeX, envelope);
        m_fShakeOffsetY = ShakeWave(m_fShakeElapsed, m_fShakePeriodY, m_fShakeAmplitudeY, envelope);
    }
}

// Components that play clips of the AnimationTable (Animation, SpriteAnimation, CollisionAnimation).
#include "Components/Core/Animation.h"

#include <algorithm>

#include "Components/Core/Collider.h"
#include "Components/Core/SpriteRenderer.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Graphics/AtlasTable.h"
#include "System/Graphics/Color.h"
#include "System/Graphics/TextureTable.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/Transform.h"

const ClassKey Animation::s_Class("Animation");
const ClassKey SpriteAnimation::s_Class("SpriteAnimation");
const ClassKey CollisionAnimation::s_Class("CollisionAnimation");

namespace {

NameId StandLoopName()
{
    static const NameId id = HashName("stand_loop");
    return id;
}

NameId DefaultName()
{
    static const NameId id = HashName("default");
    return id;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Animation

Animation::Animation(GameObj* owner, const ClassKey& classKey) : Component(owner, classKey) {}

Animation::~Animation() { delete m_pPlayer; }

// One rule covers every key of the table: any key name, whose value is a list of names resolved as
// clips. Both subclasses take it through their own key sets.
const LuaKeys Animation::s_PartKeys{
    "Animation",
    {
        LuaKey::AnyKey(LuaKey::List("*", LuaKind::Name, LuaRef::Clip)),
    },
};
const LuaKeys SpriteAnimation::s_Keys{
    "SpriteAnimation",
    {},
    &Animation::s_PartKeys,
};
const LuaKeys CollisionAnimation::s_Keys{
    "CollisionAnimation",
    {},
    &Animation::s_PartKeys,
};

bool Animation::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_PartKeys);
    // Called once per key of the table. Each key becomes one entry of m_Parts; for example walk =
    // {"walk_a", "walk_b"} gives an entry of two clips, played in that order.
    in.ForEachKey([&](const std::string& name) {
        const NameId id = HashName(name.c_str());
        // A key whose hash is already present keeps the list read first, and the later one is
        // ignored.
        if (m_Parts.find(id) != m_Parts.end())
            return;
        std::vector<std::string> clips;
        // A value that is not a list of strings leaves the name out entirely.
        if (!in.Strings(name.c_str(), clips))
            return;
        std::vector<const AnimationClip*> list;
        for (const std::string& clipName : clips) {
            // With no animation table, every clip counts as missing and is logged.
            const AnimationClip* clip =
                g_pAnimationTable ? g_pAnimationTable->Find(HashName(clipName.c_str())) : nullptr;
            if (!clip) {
                // A part without a clip would leave the player with nothing to play.
                LOG_ERROR << GetOwner()->GetPrototypeName() << ": " << GetClassName() << " animation \"" << name
                          << "\" names clip \"" << clipName
                          << "\", which the animation table does not hold; the part is dropped";
                continue;
            }
            list.push_back(clip);
        }
        // Stored even when every clip was missing. Such an empty list starts no clip but still
        // becomes the current name.
        m_Parts.emplace(id, std::move(list));
    });
    return true;
}

// Deletes any earlier player first, so attaching again starts from a stopped player with no clip.
bool Animation::Attach()
{
    delete m_pPlayer;
    m_pPlayer = new AnimationPlayer;
    return true;
}

// The lists are cleared with the player, so after Detach no name is known until Load runs again.
void Animation::Detach()
{
    m_Parts.clear();
    m_PartQueue.clear();
    delete m_pPlayer;
    m_pPlayer = nullptr;
}

const std::vector<const AnimationClip*>* Animation::FindParts(NameId name) const
{
    auto it = m_Parts.find(name);
    return it == m_Parts.end() ? nullptr : &it->second;
}

// With a once-only clip, WrapTrackTime clamps the time at the track's length, so the strict
// comparisons below turn false exactly when a track is used up.
bool Animation::IsPlaying() const
{
    if (!m_pPlayer || m_pPlayer->IsStopped() || !m_pPlayer->GetClip())
        return false;
    // Any wrap mode other than once, looping or holding, counts as playing for as long as a clip
    // is set.
    if (m_pPlayer->GetWrapMode() != eWrapMode_Once)
        return true;
    const AnimationClip* clip = m_pPlayer->GetClip();
    if (clip->HasSheet() && m_pPlayer->GetTrackTime() < clip->m_fSheetLength)
        return true;
    if (clip->HasSprite() && m_pPlayer->GetTrackTime() < clip->m_fSpriteLength)
        return true;
    return clip->m_bHasPose && m_pPlayer->GetPoseTime() < clip->m_fPoseLength;
}

bool Animation::IsEnded() const { return !IsPlaying(); }

// Example: a name listing clips A, B and C starts A now and leaves B and C in the part queue for
// RunQueues. OnPartStart runs before the player is reset to the new clip.
bool Animation::StartAnimation(NameId name, bool clearQueue)
{
    auto it = m_Parts.find(name);
    const bool found = it != m_Parts.end();
    if (found) {
        m_PartQueue.clear();
        const std::vector<const AnimationClip*>& list = it->second;
        if (!list.empty()) {
            // The first clip plays at once, so only the rest are queued. The emptiness check keeps
            // begin() + 1 in range.
            m_PartQueue.insert(m_PartQueue.end(), list.begin() + 1, list.end());
            OnPartStart();
            if (m_pPlayer)
                m_pPlayer->Reset(list.front());
        }
        // Set even for an empty list, so GetCurrent names the request rather than what the player
        // shows.
        m_nCurrent = name;
    }
    // The clip queue is cleared whether or not the name was found.
    if (clearQueue)
        m_ClipQueue.clear();
    return found;
}

// Takes at most one step per call. A finished part hands over to the next part first, and only
// when no parts are left does the next queued name start.
void Animation::RunQueues()
{
    if (!IsEnded())
        return;
    if (!m_PartQueue.empty()) {
        OnPartStart();
        const AnimationClip* part = m_PartQueue.front();
        m_PartQueue.pop_front();
        if (m_pPlayer)
            m_pPlayer->Reset(part);
    } else if (!m_ClipQueue.empty()) {
        const NameId next = m_ClipQueue.front();
        // Passing false keeps the remaining queued names. An unknown name is still popped below,
        // so it cannot block the queue.
        StartAnimation(next, false);
        // Taken off after playing, so a Play that does not clear it keeps the rest in order.
        if (!m_ClipQueue.empty())
            m_ClipQueue.pop_front();
    }
}

// ---------------------------------------------------------------------------------------------
// SpriteAnimation

SpriteAnimation::SpriteAnimation(GameObj* owner) : Animation(owner, s_Class) {}

// Also answers for Animation's key, so a lookup by the base class finds this component.
bool SpriteAnimation::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == Animation::s_Class.Key; }

// Uses the same precedence as AnimationPlayer::Evaluate (sheet, then sprite frames, then the
// rectangle), so only textures the player can show are listed.
void SpriteAnimation::CollectTextures()
{
    m_Textures.clear();
    for (const auto& entry : m_Parts)
        for (const AnimationClip* clip : entry.second) {
            // The track the player shows, in the player's order: a clip may carry a rectangle
            // besides a sheet or a grid, and only the shown track's textures are drawn.
            if (clip->HasSheet()) {
                for (const SheetFrame& row : clip->m_SheetFrames)
                    if (row.sprite)
                        m_Textures.push_back(row.sprite->textureId);
            } else if (clip->HasSprite()) {
                for (const SpriteFrame& run : clip->m_SpriteFrames)
                    m_Textures.push_back(run.textureId);
            } else if (clip->m_bHasTexcoord) {
                m_Textures.push_back(clip->m_Texcoord.textureId);
            }
        }
    // Sorting and removing duplicates gives a texture shared by several clips exactly one use in
    // Attach and one release in Detach.
    std::sort(m_Textures.begin(), m_Textures.end());
    m_Textures.erase(std::unique(m_Textures.begin(), m_Textures.end()), m_Textures.end());
}

// The player must exist and the textures must be collected before uses are taken. Detach releases
// the same list, so the counts balance.
bool SpriteAnimation::Attach()
{
    GetOwner()->SetSpriteAnimation(this);
    Animation::Attach();
    CollectTextures();
    if (g_pTextureTable)
        for (NameId id : m_Textures)
            TextureTable::AddUse(g_pTextureTable->Find(id));
    return true;
}

// Uses are released before Animation::Detach. The owner's cache is cleared only while it still
// points here, so a different SpriteAnimation set since then is kept.
void SpriteAnimation::Detach()
{
    if (g_pTextureTable)
        for (NameId id : m_Textures)
            TextureTable::RemoveUse(g_pTextureTable->Find(id));
    Animation::Detach();
    if (GetOwner()->GetSpriteAnimation() == this)
        GetOwner()->SetSpriteAnimation(nullptr);
}

// A renderer of another kind leaves m_pSprite null. LateUpdate then still advances and runs the
// queues but shows nothing.
void SpriteAnimation::Start()
{
    m_pTransform = GetOwner()->GetTransform();
    Renderer* renderer = GetOwner()->GetRenderer();
    m_pSprite =
        renderer && renderer->IsKindOf(SpriteRenderer::s_Class.Key) ? static_cast<SpriteRenderer*>(renderer) : nullptr;
    if (IsEnded())
        Play(StandLoopName(), true);
    // Without this flag, the first LateUpdate would advance by a whole frame before anything was
    // drawn, skipping time 0 of the clip.
    m_bSkipAdvance = true;
}

// Advance uses the scaled frame time, so game speed also speeds up or slows down the animation.
void SpriteAnimation::LateUpdate()
{
    if (!m_pPlayer)
        return;
    if (m_bSkipAdvance)
        m_bSkipAdvance = false;
    else
        m_pPlayer->Advance(GetAppDeltaTime());
    RunQueues();
    const AnimationClip* clip = m_pPlayer->GetClip();
    if (!m_pSprite || !clip)
        return;
    float extraX = 0.0f, extraY = 0.0f;
    if (clip->m_bHasPose) {
        if (m_pTransform) {
            // Translation and rotation are applied as this frame's change, not as the absolute
            // pose, so animated movement adds to whatever else moves the object. Mirroring negates
            // only the x change. Example: pose x going from 4 to 10 moves the object 6 right, or 6
            // left when mirrored.
            Matrix4x4& local = m_pTransform->LocalMatrix();
            const float dx = m_pPlayer->GetPoseChange(0);
            local.m[3][0] += m_bMirror ? -dx : dx;
            local.m[3][1] += m_pPlayer->GetPoseChange(1);
            // The world matrices are refreshed after the direct write to the local matrix and
            // before Rotate.
            m_pTransform->UpdateWorldMatrices();
            m_pTransform->Rotate(m_pPlayer->GetPoseChange(kPoseChannel_Rotation));
            m_pTransform->SetLocalScale(m_pPlayer->GetPose(3), m_pPlayer->GetPose(4));
        }
        Color color = m_pSprite->GetColor();
        // Channel 5 replaces only the alpha; the colour's other components are kept.
        color.a = UnitToByte(m_pPlayer->GetPose(5));
        m_pSprite->SetColor(color);
        extraX = m_pPlayer->GetPose(8);
        extraY = m_pPlayer->GetPose(9);
    }
    // For a clip with no sheet, sprite or rectangle track, this is the default image that Reset
    // left.
    const AnimationImage& image = m_pPlayer->GetImage();
    m_pSprite->SetTextureId(image.textureId);
    m_pSprite->SetSize(float(image.width), float(image.height));
    m_pSprite->SetUVRect(image.u0, image.v0, image.du, image.dv);
    m_pSprite->SetOffset(image.offsetX + extraX, image.offsetY + extraY);
}

// ---------------------------------------------------------------------------------------------
// CollisionAnimation

CollisionAnimation::CollisionAnimation(GameObj* owner) : Animation(owner, s_Class) {}

bool CollisionAnimation::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == Animation::s_Class.Key; }

// Runs before every new part or queued animation, including the first one started from Start.
void CollisionAnimation::OnPartStart()
{
    if (m_pCollider)
        m_pCollider->ResetShape();
}

// Unlike SpriteAnimation, no advance is skipped here: the first LateUpdate moves on by a full
// frame.
void CollisionAnimation::Start()
{
    m_pTransform = GetOwner()->GetTransform();
    m_pCollider = GetOwner()->GetCollider();
    if (IsEnded())
        Play(DefaultName(), true);
}

// Acts only while a pose clip is playing. After a once-only clip ends, the collider keeps the last
// offset and enabled state set here.
void CollisionAnimation::PhysicsUpdate()
{
    if (!m_pCollider || !m_pPlayer || m_pPlayer->IsStopped())
        return;
    const AnimationClip* clip = m_pPlayer->GetClip();
    if (!clip || !clip->m_bHasPose || !IsPlaying())
        return;
    // The offset comes from the absolute pose of channels 0 and 1, unlike the sprite side, which
    // applies per-frame changes.
    m_pCollider->SetOffset(m_pPlayer->GetPose(0), m_pPlayer->GetPose(1));
    if (m_pPlayer->GetPose(5) > 0.0f)
        m_pCollider->Enable();
    else
        m_pCollider->Disable();
}

void CollisionAnimation::LateUpdate()
{
    if (!m_pPlayer)
        return;
    m_pPlayer->Advance(GetAppDeltaTime());
    RunQueues();
    const AnimationClip* clip = m_pPlayer->GetClip();
    // The scale is re-applied every frame from channels 3 and 4, including after a clip has ended.
    if (m_pCollider && clip && clip->m_bHasPose)
        m_pCollider->SetScale(m_pPlayer->GetPose(3), m_pPlayer->GetPose(4));
}

// Tweens (UITweener, TweenAlpha, TweenColor, TweenPosition, TweenShake, TweenAtlasAnimation).
#include "Components/UI/UITweener.h"

#include <algorithm>
#include <cmath>

#include "Components/Core/Renderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/MathUtil.h"
#include "System/Common/Random.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"
#include "World/Transform.h"

const ClassKey UITweener::s_Class("UITweener");
const ClassKey TweenAlpha::s_Class("TweenAlpha");
const ClassKey TweenColor::s_Class("TweenColor");
const ClassKey TweenPosition::s_Class("TweenPosition");
const ClassKey TweenShake::s_Class("TweenShake");
const ClassKey TweenAtlasAnimation::s_Class("TweenAtlasAnimation");

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
// 6 x sqrt(3): the wave (2l^2 - 3l + 1) l peaks at about +-1.
constexpr float kShakeWaveScale = 10.392304420471191f;

} // namespace

// Four parabolas computed in double, each offset first rounded to float. The first rises from 0;
// the others dip and come back to 0.75, 0.9375 and 0.984375 at 0.545454, 0.818181 and 0.954545.
// The last gives 7.5625 x 0.0454546^2 + 0.984375, about 1, at t = 1.
float EaseBounce(float t)
{
    double v;
    // At this break 7.5685 x 0.363636^2 is about 1.0008, which is the overshoot above 1.
    if (t < 0.363636f) {
        v = 7.56850004196167 * static_cast<double>(t) * static_cast<double>(t);
    } else if (t < 0.727272f) {
        const double u = static_cast<float>(t - 0.5454540252685547);
        v = 7.5625 * u * u + 0.75;
    } else if (t < 0.909089982509613) {
        const double u = static_cast<float>(t - 0.8181809782981873);
        v = 7.5625 * u * u + 0.9375;
    } else {
        const double u = static_cast<float>(t - 0.9545453786849976);
        v = 7.5625 * u * u + 0.984375;
    }
    return static_cast<float>(v);
}

// EaseInOut subtracts one full sine period, so 0.5 stays 0.5 and 0.25 becomes about 0.091.
// BounceInverse mirrors the bounce through its centre. Linear and any unknown method fall to the
// default.
float EaseTween(int32_t method, float t)
{
    switch (method) {
    case eTweenMethod_EaseIn: return 1.0f - static_cast<float>(std::sin((1.0f - t) * kHalfPi));
    case eTweenMethod_EaseOut: return static_cast<float>(std::sin(t * kHalfPi));
    case eTweenMethod_EaseInOut: return t - static_cast<float>(std::sin(kTwoPi * t)) / kTwoPi;
    case eTweenMethod_Bounce: return EaseBounce(t);
    case eTweenMethod_BounceInverse: return 1.0f - EaseBounce(1.0f - t);
    default: return t;
    }
}

UITweener::UITweener(GameObj* owner, const ClassKey& classKey) : Component(owner, classKey) {}

float UITweener::Speed() const { return m_fDuration > 0.0f ? std::fabs(1.0f / m_fDuration) : 1000.0f; }

// Keeps the direction: a tween running at -2 that is given a duration of 4 runs at -0.25.
void UITweener::SetDuration(float duration)
{
    m_fDuration = duration;
    m_fAmountPerDelta = m_fAmountPerDelta < 0.0f ? -Speed() : Speed();
}

// Left out, each keeps the value the tween was made with. A style past PingPong runs as none
// of them (never finishing by itself), a negative duration finishes in one frame, a negative
// delay is none: all read as written.
const LuaKeys UITweener::s_Keys{
    "UITweener",
    {
        LuaKey::Integer<&UITweener::m_eStyle>("style"),
        LuaKey::Integer<&UITweener::m_eMethod>("method"),
        LuaKey::Number<&UITweener::ReadDuration>("duration"),
        LuaKey::Number<&UITweener::m_fDelay>("delay"),
        LuaKey::Boolean<&UITweener::ReadPlay>("play"),
        LuaKey::Number<&UITweener::ReadFactor>("factor"),
        // The group's low byte: 300 is group 44.
        LuaKey::Byte<&UITweener::m_nGroup>("group"),
    },
};

bool UITweener::Load(lua_State* L)
{
    LoadTweener(L, s_Keys);
    return true;
}

// Always sets the forward speed. A backward "play" is applied only once every key is read, so the
// order of keys in the table does not matter.
void UITweener::ReadDuration(float duration)
{
    m_fDuration = duration;
    m_fAmountPerDelta = Speed();
}

void UITweener::ReadPlay(bool forward) { m_nPlayOnLoad = forward ? 1 : 0; }

void UITweener::ReadFactor(float factor)
{
    m_fFactorOnLoad = factor;
    m_bFactorGiven = true;
}

// A backward play starts at factor 1 and samples it, and a forward one starts at 0. A given factor
// then replaces that start without changing the direction Play set.
void UITweener::LoadTweener(lua_State* L, const LuaKeys& keys)
{
    // Through the tween's own keys, so that errors name the tween's class.
    const LuaKeyReader in(L, keys, GetOwner()->GetPrototypeName(), static_cast<Component*>(this));
    for (const LuaKey& row : s_Keys.rows)
        row.bind(in, row);
    // Played from its beginning first; a factor given as well then stands where it says.
    if (m_nPlayOnLoad >= 0) {
        Play(m_nPlayOnLoad == 1);
        ResetToBeginning();
    }
    if (m_bFactorGiven) {
        m_fFactor = m_fFactorOnLoad;
        Sample(m_fFactor);
    }
}

// EnableForPlay enables only a disabled tween, so the delay restarts on that transition and not at
// every Play.
void UITweener::OnEnable() { m_fDelayLeft = m_fDelay; }

void UITweener::Update()
{
    if (m_bFinished)
        return;
    const float dt = GetAppDeltaTime();
    // The frame that runs the delay out is spent waiting, and its remainder is dropped. A 0.1 s
    // delay at 16 ms frames waits 7 frames, since 0.004 s is still left after 6.
    if (m_fDelayLeft > 0.0f) {
        m_fDelayLeft -= dt;
        return;
    }
    m_fFactor += m_fAmountPerDelta * dt;
    // Only the upper end wraps: 1.3 becomes 0.3. A factor running below 0 keeps falling and
    // samples as 0.
    if (m_eStyle == eTweenStyle_Loop) {
        if (m_fFactor > 1.0f)
            m_fFactor -= std::trunc(m_fFactor);
    } else if (m_eStyle == eTweenStyle_PingPong) {
        // The factor is reflected at the end it passed and the direction is flipped: 1.25 becomes
        // 0.75, and -0.2 becomes 0.2.
        if (m_fFactor > 1.0f) {
            m_fFactor = 1.0f - (m_fFactor - std::trunc(m_fFactor));
            m_fAmountPerDelta = -m_fAmountPerDelta;
        } else if (m_fFactor < 0.0f) {
            m_fFactor = -m_fFactor - std::trunc(-m_fFactor);
            m_fAmountPerDelta = -m_fAmountPerDelta;
        }
    }
    // Sampled before the Once check, so an overshoot such as 1.03 shows exactly 1 through Sample's
    // clamp. The stored factor is clamped afterwards, so Toggle and ResetToBeginning see the true
    // end.
    Sample(m_fFactor);
    // No other style finishes here. A style past PingPong lets the factor grow without bound while
    // it shows the end it passed.
    if (m_eStyle == eTweenStyle_Once && (m_fFactor > 1.0f || m_fFactor < 0.0f)) {
        m_bFinished = true;
        m_fFactor = std::clamp(m_fFactor, 0.0f, 1.0f);
    }
}

// The factor is clamped, not the eased value, so a bounce can still hand OnUpdate slightly more
// than 1.
void UITweener::Sample(float factor)
{
    // NaN from data would pass a clamp untouched; it stands at the start instead.
    const float t = factor >= 0.0f ? std::min(factor, 1.0f) : 0.0f;
    OnUpdate(EaseTween(m_eMethod, t));
}

void UITweener::EnableForPlay()
{
    if (!IsEnabled())
        Enable();
}

// Keeps the current factor: a tween stopped at 0.6 and played backwards takes 0.6 of its duration
// to reach 0.
void UITweener::Play(bool forward)
{
    m_bFinished = false;
    m_fAmountPerDelta = forward ? Speed() : -Speed();
    EnableForPlay();
}

// At 0 it goes forwards; at 0.4 or at 1 it goes backwards from where it stands.
void UITweener::Toggle()
{
    m_bFinished = false;
    m_fAmountPerDelta = m_fFactor > 0.0f ? -Speed() : Speed();
    EnableForPlay();
}

// Reads the direction from the sign of the speed, so calling it after Play lands at the start of
// that run.
void UITweener::ResetToBeginning()
{
    m_fFactor = m_fAmountPerDelta < 0.0f ? 1.0f : 0.0f;
    Sample(m_fFactor);
}

void UITweener::Stop() { m_bFinished = true; }

// Marked finished, so Update does nothing until a Play; setting the forward speed drops any
// backward sign.
void UITweener::Reset()
{
    m_bFinished = true;
    m_fFactor = 0.0f;
    m_fAmountPerDelta = Speed();
    Sample(0.0f);
}

// --- TweenAlpha

TweenAlpha::TweenAlpha(GameObj* owner) : UITweener(owner, s_Class) {}

const LuaKeys TweenAlpha::s_Keys{
    "TweenAlpha",
    {
        LuaKey::Number<&TweenAlpha::m_fFrom>("from"),
        LuaKey::Number<&TweenAlpha::m_fTo>("to"),
        LuaKey::Boolean<&TweenAlpha::m_bChildren>("children"),
    },
    &UITweener::s_Keys,
};

// The base keys come first, so a "play" or "factor" of the base samples before "from", "to" and
// "children" are read.
bool TweenAlpha::Load(lua_State* L)
{
    LoadTweener(L, s_Keys);
    ReadKeys(L, s_Keys);
    return true;
}

// Rebuilt at each Start. Without "children", every renderer of the owner counts, enabled or not.
// With it, the owner and its subtree are walked in order, and only enabled renderers of active
// objects are taken.
void TweenAlpha::Start()
{
    m_Renderers.clear();
    m_Holders.clear();
    GameObj* owner = GetOwner();
    if (!m_bChildren) {
        for (Component* c : owner->GetComponents())
            if (c->IsKindOf(Renderer::s_Class.Key)) {
                m_Renderers.push_back(static_cast<Renderer*>(c));
                m_Holders.push_back({-1, owner});
            }
        return;
    }
    GameObj* end = owner->GetNextSkippingSubtree();
    for (GameObj* o = owner; o && o != end; o = o->GetNext()) {
        if (!o->IsActive())
            continue;
        for (Component* c : o->GetComponents())
            if (c->IsEnabled() && c->IsKindOf(Renderer::s_Class.Key)) {
                m_Renderers.push_back(static_cast<Renderer*>(c));
                m_Holders.push_back({o == owner ? -1 : o->GetId(), o});
            }
    }
}

// Compacts both vectors in step and keeps their order. An entry stays if it is the owner's (-1) or
// if its id still finds the same object. With no MessageManager, every descendant's entry is
// dropped.
void TweenAlpha::DropGone()
{
    const MessageManager* manager = GetOwner()->GetMessageManager();
    size_t kept = 0;
    for (size_t i = 0; i < m_Renderers.size(); ++i) {
        const Holder& h = m_Holders[i];
        // An id names the object only while it is registered; a reused id names another one.
        if (h.id >= 0 && (!manager || manager->FindObject(h.id) != h.object))
            continue;
        m_Renderers[kept] = m_Renderers[i];
        m_Holders[kept] = h;
        ++kept;
    }
    m_Renderers.resize(kept);
    m_Holders.resize(kept);
}

void TweenAlpha::OnEnable()
{
    UITweener::OnEnable();
    m_fCurrent = m_fFrom;
}

// With from 1, to 0 and value 0.25, the blend gives 0.75. While any descendant entry remains,
// every update checks the entries before writing.
void TweenAlpha::OnUpdate(float value)
{
    m_fCurrent = (1.0f - value) * m_fFrom + value * m_fTo;
    for (const Holder& h : m_Holders)
        if (h.id >= 0) {
            DropGone();
            break;
        }
    for (Renderer* r : m_Renderers)
        r->SetAlphaFactor(m_fCurrent);
}

// --- TweenColor

TweenColor::TweenColor(GameObj* owner) : UITweener(owner, s_Class) {}

const LuaKeys TweenColor::s_Keys{
    "TweenColor",
    {
        LuaKey::Colour<&TweenColor::m_From>("from"),
        LuaKey::Colour<&TweenColor::m_To>("to"),
    },
    &UITweener::s_Keys,
};

bool TweenColor::Load(lua_State* L)
{
    // The colours first: a "play" or "factor" of the base samples them at once.
    ReadKeys(L, s_Keys);
    LoadTweener(L, s_Keys);
    m_bShowFactor = m_bFactorGiven;
    return true;
}

void TweenColor::Start()
{
    m_pRenderer = GetOwner()->GetComponent<Renderer>();
    if (!m_pRenderer)
        LOG_ERROR << "TweenColor of \"" << GetOwner()->GetPrototypeName()
                  << "\": the object has no renderer; it colours nothing.";
    // The base samples "factor" at load, before the renderer is known: that colour is put on
    // now (a button that starts unselected shows its unselected colour, not the renderer's).
    else if (m_bShowFactor)
        Sample(GetFactor());
}

void TweenColor::OnEnable()
{
    UITweener::OnEnable();
    m_Current = m_From;
}

// A product below 0 gives 0, one of 255 or more gives 255, and the rest truncate: 255 x 1.2 gives
// 255, and 101 x 0.5 gives 50.
Color TweenColor::Scale(Color color, double s)
{
    auto scale = [s](uint8_t channel) {
        const double x = static_cast<double>(channel) * s;
        return x <= 0.0 ? uint8_t(0) : x >= 255.0 ? uint8_t(255) : static_cast<uint8_t>(x);
    };
    return Color{scale(color.r), scale(color.g), scale(color.b), scale(color.a)};
}

// The sum is taken in int, so 200 + 100 is held at 255 instead of wrapping.
Color TweenColor::SaturatingAdd(Color a, Color b)
{
    auto add = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::min(x + y, 255)); };
    return Color{add(a.r, b.r), add(a.g, b.g), add(a.b, b.b), add(a.a, b.a)};
}

void TweenColor::OnUpdate(float value)
{
    if (!m_pRenderer)
        return;
    // Each term truncates before the add, so a blend from 0 to 255 at 0.5 gives 127. An eased
    // value above 1 makes the weight of "from" negative, which Scale turns into 0.
    m_Current = SaturatingAdd(Scale(m_To, value), Scale(m_From, 1.0f - value));
    m_pRenderer->SetColor(m_Current);
}

// --- TweenPosition

TweenPosition::TweenPosition(GameObj* owner) : UITweener(owner, s_Class) {}

const LuaKeys TweenPosition::s_Keys{
    "TweenPosition",
    {
        LuaKey::Point<&TweenPosition::m_fFromX, &TweenPosition::m_fFromY>("from"),
        LuaKey::Point<&TweenPosition::m_fToX, &TweenPosition::m_fToY>("to"),
        LuaKey::Boolean<&TweenPosition::m_bLocal>("islocal"),
    },
    &UITweener::s_Keys,
};

bool TweenPosition::Load(lua_State* L)
{
    // The points first: "play" and "factor" in the base apply them at once.
    ReadKeys(L, s_Keys);
    LoadTweener(L, s_Keys);
    return true;
}

void TweenPosition::OnUpdate(float value)
{
    // Looked up each time: at Load the object may not have its Transform yet.
    Transform* t = GetOwner()->GetTransform();
    if (!t)
        return;
    const float x = value * m_fToX + (1.0f - value) * m_fFromX;
    const float y = value * m_fToY + (1.0f - value) * m_fFromY;
    // The local branch keeps the translation's z and rebuilds the world matrices at once, so a
    // WorldPosition read later in the same frame sees the move. The world branch sets x and y
    // only.
    if (m_bLocal) {
        t->SetLocalPosition(x, y, t->LocalMatrix().m[3][2]);
        t->UpdateWorldMatrices();
    } else {
        t->SetWorldPosition(x, y);
    }
}

// Forced to linear from factor 0. The start is the object's world position, or the previous "from"
// when the object has no Transform.
void TweenPosition::MoveTo(float x, float y, float duration)
{
    m_bFinished = false;
    m_fFactor = 0.0f;
    m_eMethod = eTweenMethod_Linear;
    m_fDuration = duration;
    m_fAmountPerDelta = Speed();
    EnableForPlay();
    if (Transform* t = GetOwner()->GetTransform()) {
        m_fFromX = t->WorldPosition().x;
        m_fFromY = t->WorldPosition().y;
    }
    m_fToX = x;
    m_fToY = y;
    Play(true);
}

// --- TweenShake

TweenShake::TweenShake(GameObj* owner) : UITweener(owner, s_Class) {}

const LuaKeys TweenShake::s_Keys{
    "TweenShake",
    {
        LuaKey::Point<&TweenShake::m_fLengthX, &TweenShake::m_fLengthY>("length"),
        LuaKey::Number<&TweenShake::m_fFrequency>("frequency"),
    },
    &UITweener::s_Keys,
};

bool TweenShake::Load(lua_State* L)
{
    LoadTweener(L, s_Keys);
    ReadKeys(L, s_Keys);
    return true;
}

// The base is taken only here, so a later move of the object is overwritten by the next shake
// frame.
void TweenShake::Start()
{
    m_pTransform = GetOwner()->GetTransform();
    if (m_pTransform) {
        m_fBaseX = m_pTransform->WorldPosition().x;
        m_fBaseY = m_pTransform->WorldPosition().y;
    } else {
        LOG_ERROR << "TweenShake of \"" << GetOwner()->GetPrototypeName()
                  << "\": the object has no Transform; it shakes nothing.";
    }
}

void TweenShake::Play(bool forward)
{
    UITweener::Play(forward);
    // A RandomNext of 0 gives -0.05, and one of 4294967295 gives +0.05. The x and y frequencies
    // are spread apart by that fraction.
    m_fJitter = static_cast<float>(RandomNext() / 4294967295.0 * 0.1 - 0.05);
}

void TweenShake::OnUpdate(float value)
{
    if (!m_pTransform)
        return;
    float ox = 0.0f;
    float oy = 0.0f;
    // The offset is zero when the eased value is exactly 0 or 1, which puts the object back on its
    // base.
    if (value != 0.0f && value != 1.0f) {
        const float s = static_cast<float>(std::sin(value * kHalfPi));
        const float px = FloatMod((1.0f - m_fJitter) * m_fFrequency * value, 1.0f);
        const float py = FloatMod((1.0f + m_fJitter) * m_fFrequency * value, 1.0f);
        // The cubic is zero at 0, 0.5 and 1. At l = 0.25 it is 0.09375, scaled to about 0.974 of
        // the length, and the sine envelope grows the amplitude over the run.
        auto wave = [](float l) { return ((2.0f * l - 3.0f) * l + 1.0f) * l * kShakeWaveScale; };
        ox = wave(px) * m_fLengthX * s;
        oy = wave(py) * m_fLengthY * s;
    }
    m_pTransform->SetWorldPosition(m_fBaseX + ox, m_fBaseY + oy);
}

// --- TweenAtlasAnimation

TweenAtlasAnimation::TweenAtlasAnimation(GameObj* owner) : UITweener(owner, s_Class) {}

// An atlas animation's frame: {entry, seconds}.
const LuaKeys TweenAtlasAnimation::s_FrameKeys{
    "frame",
    {
        LuaKey::Name<&TweenAtlasAnimation::ReadFrameEntry>("entry", LuaRef::AtlasEntry),
        LuaKey::Number<&TweenAtlasAnimation::ReadFrameSeconds>("seconds"),
    },
    LuaTuple{},
};

// A frame that is no table {entry, seconds} is refused and skipped.
const LuaKeys TweenAtlasAnimation::s_Keys{
    "TweenAtlasAnimation",
    {
        LuaKey::ListOf<&TweenAtlasAnimation::ReadFrame>("frames", s_FrameKeys),
    },
    &UITweener::s_Keys,
};

// A blank frame is pushed first, so the entry and seconds readers can fill back(). A row without
// "seconds" keeps 0 and is shown for no time.
void TweenAtlasAnimation::ReadFrame(const LuaKeyReader& frame, size_t)
{
    m_Frames.push_back({0, 0.0f});
    frame.ReadBound();
}

void TweenAtlasAnimation::ReadFrameEntry(NameId entry) { m_Frames.back().entry = entry; }

void TweenAtlasAnimation::ReadFrameSeconds(float seconds) { m_Frames.back().seconds = seconds; }

// The frames' total replaces any "duration" key, and SetDuration keeps the direction a backward
// "play" set. A total of 0 gives Speed 1000, which ends the run in one frame.
bool TweenAtlasAnimation::Load(lua_State* L)
{
    LoadTweener(L, s_Keys);
    m_Frames.clear();
    ReadKeys(L, s_Keys);
    float total = 0.0f;
    for (const Frame& f : m_Frames)
        total += f.seconds;
    SetDuration(total);
    return true;
}

void TweenAtlasAnimation::Start()
{
    m_pAtlas = GetOwner()->GetComponent<TextureAtlas>();
    if (!m_pAtlas)
        LOG_ERROR << "TweenAtlasAnimation of \"" << GetOwner()->GetPrototypeName()
                  << "\": the object has no TextureAtlas; it shows no frames.";
}

// Example with frames [0.5, 0.5, 1] s, duration 2 and value 0.4: the limit is 0.8, and the sum
// first exceeds it at frame 1. The loop stops at the last frame, so any limit past the total shows
// that frame.
void TweenAtlasAnimation::OnUpdate(float value)
{
    if (!m_pAtlas)
        return;
    NameId entry = 0;
    if (!m_Frames.empty()) {
        float sum = 0.0f;
        if (m_fAmountPerDelta >= 0.0f) {
            const float limit = m_fDuration * value;
            size_t i = 0;
            for (; i + 1 < m_Frames.size(); ++i) {
                sum += m_Frames[i].seconds;
                if (sum > limit)
                    break;
            }
            entry = m_Frames[i].entry;
        } else {
            // The backward branch measures the time left from the end. Value 0.4 gives a limit of
            // 1.2; frame 2 sums to 1 and frame 1 to 1.5, so frame 1 is shown.
            const float limit = (1.0f - value) * m_fDuration;
            size_t i = m_Frames.size() - 1;
            for (; i > 0; --i) {
                sum += m_Frames[i].seconds;
                if (sum > limit)
                    break;
            }
            entry = m_Frames[i].entry;
        }
    }
    // The atlas is written only when the entry changes.
    if (entry != m_nShown) {
        m_pAtlas->SetAtlasEntry(entry);
        m_nShown = entry;
    }
}

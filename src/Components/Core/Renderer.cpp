// The base of every component that shows its object on screen (Renderer).
#include "Components/Core/Renderer.h"

#include <cmath>

#include "Components/Core/Camera2D.h"
#include "World/GameObj.h"

const ClassKey Renderer::s_Class("Renderer");

namespace {

// True while a renderer hands a visibility event to its object's components.
bool s_bForwarding = false;

} // namespace

Renderer::Renderer(GameObj* owner, const ClassKey& classKey) : Component(owner, classKey)
{
    SetFlags(eComponentFlag_Renderer);
}

bool Renderer::Attach()
{
    GetOwner()->SetRenderer(this);
    return true;
}

void Renderer::Detach() { GetOwner()->SetRenderer(nullptr); }

void Renderer::OnBecameVisible()
{
    // The flag changes before the event is passed on, so components handling it already see the
    // new state.
    SetFlags(eComponentFlag_Visible);
    Forward(&Component::OnBecameVisible);
}

void Renderer::OnBecameInvisible()
{
    ClearFlags(eComponentFlag_Visible);
    Forward(&Component::OnBecameInvisible);
}

void Renderer::Forward(void (Component::*handler)())
{
    // The guard is one flag for the whole program, not one per object: while any renderer is
    // forwarding, a forward from any other renderer, on this object or another, returns at once.
    if (s_bForwarding)
        return;
    s_bForwarding = true;
    // By index: a handler may add a component to the object.
    const ComponentList& components = GetOwner()->GetComponents();
    // The size is read again on each pass, so a component added by a handler is visited in the
    // same loop.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* component = components[i];
        if (component != this && component->IsLive())
            (component->*handler)();
    }
    s_bForwarding = false;
}

void Renderer::PreRender() {}

bool Renderer::IsCulled() { return false; }

const LuaKeys Renderer::s_ColourKeys{
    "Renderer",
    {
        LuaKey::Number<&Renderer::m_fBrightness>("brightness"),
        LuaKey::Colour<&Renderer::m_color>("color"),
    },
};

void Renderer::LoadColor(const LuaKeyReader& in) { ReadKeys(in.State(), s_ColourKeys); }

void GetRenderers(const GameObj* object, std::vector<Renderer*>& renderers)
{
    // The vector is appended to, not cleared; the cast rests on IsKindOf, which subclasses answer
    // for the renderer key too.
    for (Component* component : object->GetComponents())
        if (component->IsKindOf(Renderer::s_Class.Key))
            renderers.push_back(static_cast<Renderer*>(component));
}

// Example: camera x 100, half width 160 and no shake give left -60, so world x 10 gives
// trunc(70.5) = 70; camera y 50 and half height 120 give top 170, so world y 20 gives trunc(150.5)
// = 150.
void MapToScreen(const Camera2D& camera, float x, float y, float& screenX, float& screenY)
{
    const float left = camera.GetX() - camera.GetHalfWidth() + camera.GetShakeX();
    const float top = camera.GetY() + camera.GetHalfHeight() + camera.GetShakeY();
    screenX = std::trunc(x - left + 0.5f);
    screenY = std::trunc(top - y + 0.5f);
}

// Example: a camera half width of 160 and a box 40 wide give a limit of 180, so a centre 181 units
// away on x is out of view whatever its y.
bool IsOutOfView(const Camera2D& camera, float x, float y, float width, float height)
{
    return std::fabs(camera.GetX() - x) > std::fabs(camera.GetHalfWidth() + 0.5f * width) ||
           std::fabs(camera.GetY() - y) > std::fabs(camera.GetHalfHeight() + 0.5f * height);
}

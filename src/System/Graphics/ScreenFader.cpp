// The screen fade (ScreenFader).
#include "System/Graphics/ScreenFader.h"

#include "System/Graphics/SpriteBatch.h"

ScreenFader* g_pScreenFader = nullptr;

void ScreenFader::Start(uint16_t mode, uint16_t curve, Color color, float duration)
{
    m_fClock = 0.0f;
    m_nMode = mode;
    m_nCurve = curve;
    m_color = color;
    m_fDuration = duration;
}

void ScreenFader::Update(float dt)
{
    if (m_nMode != eScreenFade_FadeIn && m_nMode != eScreenFade_FadeOut)
        return;
    m_fClock += dt;
    // A fade without a positive duration is over at once (clock / duration would be 0 / 0).
    if (m_fClock > m_fDuration || !(m_fDuration > 0.0f)) {
        const bool in = m_nMode == eScreenFade_FadeIn;
        m_color.a = in ? 0 : 255;
        m_nMode = in ? eScreenFade_Idle : eScreenFade_Held;
        m_fClock = 0.0f;
        m_fDuration = 0.0f;
        return;
    }
    double x = m_fClock / m_fDuration;
    if (m_nMode == eScreenFade_FadeIn)
        x = 1.0 - x;
    if (m_nCurve == kFadeCurve_Smooth)
        x = (3.0 - 2.0 * x) * x * x;
    if (x < 0.0)
        x = 0.0;
    const uint32_t alpha = static_cast<uint32_t>(x * 255.0);
    m_color.a = static_cast<uint8_t>(alpha > 255 ? 255 : alpha);
}

void ScreenFader::Draw() const
{
    if (m_nMode == eScreenFade_Idle || !g_pSpriteBatch)
        return;
    // At alpha 0 the quad changes no pixel (the scene's alpha test drops it, and blended by its
    // alpha it would leave the screen as it is): not queued, it costs no full-screen pass.
    if (m_color.a == 0)
        return;
    g_pSpriteBatch->DrawRect({.width = kScreenWidth,
                              .height = kScreenHeight,
                              .centerX = kScreenWidth / 2,
                              .centerY = kScreenHeight / 2,
                              .color = m_color,
                              .depth = kFadeDepth});
}

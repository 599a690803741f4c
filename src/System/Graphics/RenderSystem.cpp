// The render system.
#include "System/Graphics/RenderSystem.h"

// Null until the application creates its render system; LoadPageTexture checks it before creating
// textures.
RenderSystem* g_pRenderSystem = nullptr;

// Without a device there is nothing to set or draw.
void RenderSystem::SetBlendMode(uint32_t) {}
void RenderSystem::SetTextureWrap(bool, bool) {}
void RenderSystem::SetTexture(ITexture*) {}
void RenderSystem::SetVertexShader(IShaderProgram*) {}
void RenderSystem::SetPixelShader(IShaderProgram*) {}
void RenderSystem::SetVertexShaderConstants(uint32_t, const float*, uint32_t) {}
void RenderSystem::SetVertexDeclaration(IVertexDeclaration*) {}
void RenderSystem::SetVertexStream(uint32_t, IVertexBuffer*, uint32_t) {}
void RenderSystem::DrawTriangles(uint32_t) {}
void RenderSystem::PrepareDraw() {}
// These defaults ignore all their arguments, null pointers included. A render system with a device
// overrides them to act.
void RenderSystem::DrawTexturedQuad(IVertexBuffer*, uint32_t, ITexture*, float, float, float, bool) {}

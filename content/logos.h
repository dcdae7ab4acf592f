#pragma once
// Every team's logos, painted in code: the main logo (a roundel in the team's colours with its
// initial) and the alternate (a shield with a stripe, the colours the other way round). Offered as
// the sprite resources "Logos/<team>" and "Logos/<team>a", and as a material per team.
#include <vector>

#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace content {

engine::TexturePtr LogoTexture(int team, bool main);
// Registers the "Logos" sprite resources of every team.
void RegisterLogoSprites();
// A material per team number, showing its main (or alternate) logo.
std::vector<engine::MaterialPtr> LogoMaterials(bool main);

}  // namespace content

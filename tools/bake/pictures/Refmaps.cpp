// Sphere maps for the dworps' reflection layer: the surroundings as a
// mirror ball would show them, sky at the top, ground below, a bright light
// at the upper left. One default map plus one per scenario look.
#include "Pictures.h"

#include "Looks.h"
#include "Noise.h"
#include "Output.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct Environment {
    Color skyTop, skyHorizon, groundHorizon, groundBottom;
    Color sun;           // light colour; alpha scales it
    Color skyline;       // silhouette colour along the horizon (trees, dunes, ice)
    float skylineHeight; // 0 for none
    float roughness;     // noise on the ground
    bool stars;
};

// Mid tones keep the dworps' own colours readable under the half-opaque
// reflection; the light gives the gloss.
Environment EnvironmentOf(const std::string& id)
{
    if (id == "forest")
        return {Hex(0x5E8FC0), Hex(0xB8D8E0), Hex(0x7A9A5A), Hex(0x5A7A44), Hex(0xFFF6D8, 1.0f), Hex(0x2A5226),
            0.22f, 0.5f, false};
    if (id == "ice")
        return {Hex(0x7AA8D8), Hex(0xDDEEFA), Hex(0xC8DCEA), Hex(0x8AA8C4), Hex(0xFFFFFF, 1.0f), Hex(0xA8C4E0),
            0.12f, 0.25f, false};
    if (id == "desert")
        return {Hex(0x6A94C8), Hex(0xF0D6A0), Hex(0xE0AE74), Hex(0xB8844E), Hex(0xFFF4C8, 1.0f), Hex(0xB87440),
            0.08f, 0.4f, false};
    if (id == "night")
        return {Hex(0x141C44), Hex(0x3A4E8A), Hex(0x3A4468), Hex(0x262C48), Hex(0xE8EEFF, 0.95f), Hex(0x10162C),
            0.15f, 0.3f, true};
    // The default: a clear sky over a soft blue-grey floor.
    return {Hex(0x6F95C8), Hex(0xC8D6E6), Hex(0x9AA4B4), Hex(0x7A8292), Hex(0xFFFFFF, 1.0f), Hex(0x6A7A90), 0.0f,
        0.2f, false};
}

Color Look(const Environment& env, float x, float y, float z, uint32_t seed)
{
    // Noise around the horizon is taken on a circle so that it has no seam behind.
    const float azimuth = std::atan2(x, z);
    const float ax = std::cos(azimuth), az = std::sin(azimuth);
    const float skyline =
        env.skylineHeight > 0 ? env.skylineHeight * FractalNoise(ax * 3 + 10, az * 3 + 10, 3, seed) - 0.05f : -1.0f;
    Color sky = Mix(env.skyHorizon, env.skyTop, std::pow(std::clamp(y, 0.0f, 1.0f), 0.6f));
    if (env.stars && y > 0) {
        const float n = ValueNoise(ax * 40 + 100 + y * 7, az * 40 + y * 60, seed + 7);
        if (n > 0.93f)
            sky = Mix(sky, Hex(0xFFFFFF), (n - 0.93f) / 0.07f);
    }
    if (y >= 0 && y < skyline) // the silhouette stays faint: it crosses every dworp
        sky = Mix(sky, env.skyline, 0.45f * (1 - y / std::max(0.01f, skyline)));
    const float depth = std::clamp(-y * 1.6f, 0.0f, 1.0f);
    Color ground = Mix(env.groundHorizon, env.groundBottom, depth);
    ground = Scaled(ground, 1 + (FractalNoise(x * 6 + 20, z * 6, 4, seed + 3) - 0.5f) * env.roughness);
    // A soft horizon, so that the reflection shades the dworps instead of cutting them in two.
    const float t = std::clamp((y + 0.3f) / 0.45f, 0.0f, 1.0f);
    Color c = Mix(ground, sky, t * t * (3 - 2 * t));
    // The light: a bright core with a wide halo, up and to the left, towards the viewer.
    const float sx = -0.45f, sy = 0.55f, sz = 0.70f;
    const float along = (x * sx + y * sy + z * sz) / std::sqrt(sx * sx + sy * sy + sz * sz);
    const float core = std::pow(std::max(0.0f, along), 150.0f);
    const float halo = std::pow(std::max(0.0f, along), 10.0f) * 0.4f;
    c = Mix(c, env.sun, std::min(1.0f, (core + halo) * env.sun.a));
    c.a = 1;
    return c;
}

Canvas SphereMap(const std::string& id, uint32_t seed)
{
    const Environment env = EnvironmentOf(id);
    const int size = 256;
    Canvas c(size, size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            // 2 x 2 samples per pixel keep the horizon smooth.
            float r = 0, g = 0, b = 0;
            for (int s = 0; s < 4; ++s) {
                float nx = (px + 0.25f + 0.5f * (s % 2)) / (size / 2.0f) - 1;
                float ny = 1 - (py + 0.25f + 0.5f * (s / 2)) / (size / 2.0f);
                const float len2 = nx * nx + ny * ny;
                if (len2 > 0.97f) { // outside the ball: repeat its rim
                    const float k = std::sqrt(0.97f / len2);
                    nx *= k;
                    ny *= k;
                }
                const float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
                // The view direction (0, 0, -1) mirrored at the normal.
                const Color col = Look(env, 2 * nz * nx, 2 * nz * ny, 2 * nz * nz - 1, seed);
                r += col.r;
                g += col.g;
                b += col.b;
            }
            c.Ref(px, py) = Color{r / 4, g / 4, b / 4, 1};
        }
    return c;
}

} // namespace

void BakeRefmaps(const BakeContext& ctx)
{
    WriteTga(ctx, std::string("textures/refmaps/") + kDefaultRefmap + ".tga", SphereMap("default", 11), 24);
    uint32_t seed = 20;
    for (const ScenarioLook& look : kScenarioLooks)
        WriteTga(ctx, std::string("textures/refmaps/") + look.refmap + ".tga", SphereMap(look.id, seed++), 24);
}

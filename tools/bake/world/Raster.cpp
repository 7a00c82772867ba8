/*
 * Draws textured triangles in software. DrawModel and DrawQuad move vertices into eye space and
 * give them colours and texture coordinates; Triangle cuts them at the near plane, and Fill
 * projects them and tests, shades and blends each pixel. All draws share one enlarged colour and
 * depth buffer, which Resolve averages down to the final picture. Set the projection before
 * drawing, and the fog too if a draw uses it, because Fill reads both at once and stores nothing
 * for later.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace bake {

namespace {
constexpr float Pi = 3.14159265358979f;
float Clamp01(float f) { return f < 0 ? 0 : f > 1 ? 1 : f; }
} // namespace

// Matrices are stored by column, so the element at a given row and column is m[column * 4 + row].
// The product applies b first: Translate * Scale scales a point and then moves it.
Mat4 operator*(const Mat4& a, const Mat4& b)
{
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Mat4 Mat4::Translate(float x, float y, float z)
{
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::Scale(float s)
{
    Mat4 r;
    r.m[0] = r.m[5] = r.m[10] = s;
    return r;
}

// Positive angles turn y towards z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
Mat4 Mat4::RotateX(float degrees)
{
    const float a = degrees * Pi / 180, c = std::cos(a), s = std::sin(a);
    Mat4 r;
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

// Positive angles turn z towards x: at 90 degrees (0, 0, 1) becomes (1, 0, 0).
Mat4 Mat4::RotateY(float degrees)
{
    const float a = degrees * Pi / 180, c = std::cos(a), s = std::sin(a);
    Mat4 r;
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

// Treats the point as having w = 1 and ignores the bottom row, so it suits moves, turns and scales
// but not a projection.
Vec3 Mat4::Point(Vec3 p) const
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation, which must not affect a normal. Scaling still changes the length, so
// DrawModel normalises the result.
Vec3 Mat4::Direction(Vec3 d) const
{
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

// The buffers take their size from width_ and height_, so those members must be declared before
// them: C++ initialises in declaration order. A depth of 1e30 stands for an empty pixel.
Raster::Raster(int width, int height, int supersample)
    : width_(width * supersample), height_(height * supersample), ss_(supersample),
      colour_(static_cast<std::size_t>(width_) * height_ * 3, 0),
      depth_(static_cast<std::size_t>(width_) * height_, 1e30f)
{
}

void Raster::Perspective(float fovY, float aspect, float zNear, float zFar)
{
    // Dividing by 360 halves the angle and converts it to radians in one step; a field of view of
    // 90 degrees gives f = 1. Fill uses only the two scale factors at [0] and [5], while the near
    // cut is the fixed plane in Triangle.
    const float f = 1.0f / std::tan(fovY * Pi / 360.0f);
    proj_.fill(0);
    proj_[0] = f / aspect;
    proj_[5] = f;
    proj_[10] = (zFar + zNear) / (zNear - zFar);
    proj_[11] = -1;
    proj_[14] = 2 * zFar * zNear / (zNear - zFar);
}

void Raster::Clear(Colour4 c)
{
    for (std::size_t i = 0; i < depth_.size(); ++i) {
        colour_[i * 3] = c.r;
        colour_[i * 3 + 1] = c.g;
        colour_[i * 3 + 2] = c.b;
        depth_[i] = 1e30f;
    }
}

// Fill divides by end - start, so the two must differ when fog is on.
void Raster::SetFog(Colour4 colour, float start, float end)
{
    fogColour_ = colour;
    fogStart_ = start;
    fogEnd_ = end;
}

// Works in eye space, so light_ must be given there too. A surface facing away keeps only the
// ambient part: with both colours at 0.5 it gets 0.35, and one facing the light gets 0.7.
Colour4 Raster::Light(Vec3 eyePos, Vec3 eyeNormal, Colour4 ambient, Colour4 diffuse) const
{
    const Vec3 n = Normalised(eyeNormal);
    const Vec3 l = Normalised(light_ - eyePos);
    const float d = std::max(0.0f, Dot(n, l));
    const float ka = 0.2f + 0.5f; // global ambient plus the light's ambient
    return {Clamp01(ambient.r * ka + diffuse.r * 0.7f * d), Clamp01(ambient.g * ka + diffuse.g * 0.7f * d),
            Clamp01(ambient.b * ka + diffuse.b * 0.7f * d), diffuse.a};
}

namespace {

Colour4 FromRgb(Rgb c, float a) { return {c.r / 256.0f, c.g / 256.0f, c.b / 256.0f, a}; }

Colour4 Sample(const Picture& p, float u, float v, bool clampUv)
{
    // Subtracting 0.5 puts texel centres on whole numbers: at width 4, u = 0.5 gives 1.5, an even
    // blend of texels 1 and 2. Rows run from the top while v runs from the bottom, hence 1 - v.
    float x = u * p.width - 0.5f, y = (1.0f - v) * p.height - 0.5f;
    const auto wrap = [&](int i, int n) {
        if (clampUv)
            return std::clamp(i, 0, n - 1);
        // The remainder of a negative number is negative in C++, so n is added before a second
        // remainder: -1 with n = 4 becomes 3.
        return ((i % n) + n) % n;
    };
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    Colour4 c{0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const int dx = k & 1, dy = k >> 1;
        const float w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
        const std::uint8_t* px = p.At(wrap(x0 + dx, p.width), wrap(y0 + dy, p.height));
        c.r += w * px[0] / 255.0f;
        c.g += w * px[1] / 255.0f;
        c.b += w * px[2] / 255.0f;
        c.a += w * px[3] / 255.0f;
    }
    return c;
}

} // namespace

void Raster::DrawModel(const LoadedModel& model, const Mat4& modelView, const DrawState& state)
{
    // Opaque meshes first, like the game.
    for (int pass = 0; pass < 2; ++pass) {
        for (const LoadedMesh& mesh : model.meshes) {
            bool transparent = false;
            // One face with opacity below 1 moves the whole mesh to the second pass, where it
            // blends over the opaque colours already drawn. Meshes within a pass are not sorted by
            // depth.
            for (int m : mesh.faceMaterials)
                transparent |= m >= 0 && model.opacity[static_cast<std::size_t>(m)] < 1.0f;
            if (transparent != (pass == 1))
                continue;
            for (std::size_t j = 0; j + 2 < mesh.indices.size(); j += 3) {
                const int m = mesh.faceMaterials.empty() ? -1 : mesh.faceMaterials[j / 3];
                Colour4 ambient = state.colour, diffuse = state.colour;
                const Picture* texture = nullptr;
                // Copied for each face so that one material's alpha and culling do not carry over
                // to the next.
                DrawState face = state;
                if (state.useMaterials && m >= 0) {
                    const Material3ds& mat = model.materials[static_cast<std::size_t>(m)];
                    const float a = model.opacity[static_cast<std::size_t>(m)];
                    ambient = diffuse = FromRgb(mat.diffuse, a);
                    // Fill takes alpha from the state and ignores the alpha in the vertex colours,
                    // so the opacity has to be set here.
                    face.alpha = a;
                    if (!mat.textureFile.empty() && textures_) {
                        const auto it = textures_->find(mat.textureFile);
                        if (it != textures_->end())
                            texture = &it->second;
                    }
                    if (mat.twoSided)
                        face.cullFront = false;
                }
                if (state.sphereMap)
                    texture = state.sphereMap;
                Vertex v[3];
                for (int k = 0; k < 3; ++k) {
                    const auto idx = mesh.indices[j + k];
                    v[k].eye = modelView.Point(mesh.vertices[idx]);
                    const Vec3 n = Normalised(modelView.Direction(mesh.normals[idx]));
                    v[k].u = mesh.texCoords[idx][0];
                    v[k].v = mesh.texCoords[idx][1];
                    v[k].colour = state.lighting && !state.sphereMap ? Light(v[k].eye, n, ambient, diffuse) : diffuse;
                    if (state.sphereMap) {
                        const Vec3 e = Normalised(v[k].eye);
                        // Reflects the view direction about the normal and maps it to a point on
                        // the sphere picture. A normal pointing straight at the viewer gives r =
                        // (0, 0, 1) and mm = 4, so u and v are both 0.5, the centre.
                        const Vec3 r = e - n * (2 * Dot(n, e));
                        const float mm = 2 * std::sqrt(r.x * r.x + r.y * r.y + (r.z + 1) * (r.z + 1));
                        v[k].u = r.x / mm + 0.5f;
                        v[k].v = r.y / mm + 0.5f;
                        v[k].colour = state.colour;
                    }
                }
                Triangle(v, texture, false, face);
            }
        }
    }
}

void Raster::DrawQuad(const std::array<Vec3, 4>& corners, const Picture& texture, const Mat4& modelView,
                      const DrawState& state)
{
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vertex v[4];
    for (int k = 0; k < 4; ++k) {
        v[k].eye = modelView.Point(corners[k]);
        v[k].u = uv[k][0];
        v[k].v = uv[k][1];
        v[k].colour = state.colour;
    }
    // Both halves share the diagonal from corner 0 to corner 2 and keep the same winding, so
    // culling treats them alike. Clamped coordinates stop the opposite edge of the texture from
    // bleeding in.
    const Vertex a[3] = {v[0], v[1], v[2]}, b[3] = {v[0], v[2], v[3]};
    Triangle(a, &texture, true, state);
    Triangle(b, &texture, true, state);
}

void Raster::Triangle(const Vertex (&v)[3], const Picture* texture, bool clampUv, const DrawState& state)
{
    // Clip against the near plane in eye space; the rest is clipped per pixel.
    const float zNear = -1.0f;
    std::vector<Vertex> poly;
    for (int k = 0; k < 3; ++k) {
        const Vertex& a = v[k];
        const Vertex& b = v[(k + 1) % 3];
        const bool ina = a.eye.z <= zNear, inb = b.eye.z <= zNear;
        if (ina)
            poly.push_back(a);
        if (ina != inb) {
            // The fraction of the edge at which it meets the plane: from z = -3 to z = 1, t is 2 /
            // 4 = 0.5.
            const float t = (zNear - a.eye.z) / (b.eye.z - a.eye.z);
            Vertex c;
            c.eye = a.eye + (b.eye - a.eye) * t;
            c.u = a.u + (b.u - a.u) * t;
            c.v = a.v + (b.v - a.v) * t;
            c.colour = {a.colour.r + (b.colour.r - a.colour.r) * t, a.colour.g + (b.colour.g - a.colour.g) * t,
                        a.colour.b + (b.colour.b - a.colour.b) * t, a.colour.a + (b.colour.a - a.colour.a) * t};
            poly.push_back(c);
        }
    }
    // A cut triangle leaves none, three or four corners. Four become two triangles around the
    // first corner, and an empty list skips the loop.
    for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
        const Vertex t[3] = {poly[0], poly[k], poly[k + 1]};
        Fill(t, texture, clampUv, state);
    }
}

void Raster::Fill(const Vertex (&v)[3], const Picture* texture, bool clampUv, const DrawState& state)
{
    float sx[3], sy[3], iw[3];
    for (int k = 0; k < 3; ++k) {
        const Vec3 e = v[k].eye;
        const float cx = proj_[0] * e.x, cy = proj_[5] * e.y, w = -e.z;
        sx[k] = (cx / w * 0.5f + 0.5f) * width_;
        sy[k] = (0.5f - cy / w * 0.5f) * height_;
        iw[k] = 1.0f / w;
    }
    // Window y grows downward here, so counter-clockwise on screen has negative area.
    const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (area == 0)
        return;
    const bool front = area < 0;
    // One side is dropped in either setting: front faces when cullFront is set, back faces
    // otherwise.
    if (front == state.cullFront)
        return;
    // Limiting the box to the buffer does the clipping at the sides; a triangle wholly outside
    // leaves an empty range.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            float b[3];
            for (int k = 0; k < 3; ++k) {
                const int i = (k + 1) % 3, j = (k + 2) % 3;
                // Dividing by the signed area makes the weights positive inside for either
                // winding.
                b[k] = ((sx[j] - sx[i]) * (py - sy[i]) - (sy[j] - sy[i]) * (px - sx[i])) / area;
            }
            if (b[0] < -1e-4f || b[1] < -1e-4f || b[2] < -1e-4f) // shared edges stay closed
                continue;
            // 1/w, not w, is linear on the screen. Halfway between corners at w = 1 and w = 3 the
            // depth is 1.5, not 2, and the weights p become 0.75 and 0.25, which keeps textures
            // from bending.
            const float w = 1.0f / (b[0] * iw[0] + b[1] * iw[1] + b[2] * iw[2]);
            const std::size_t idx = static_cast<std::size_t>(y) * width_ + x;
            // Equal depth passes, so of two surfaces in the same plane the later one is drawn over
            // the earlier.
            if (w > depth_[idx])
                continue;
            float p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = b[k] * iw[k] * w;
            Colour4 c{p[0] * v[0].colour.r + p[1] * v[1].colour.r + p[2] * v[2].colour.r,
                      p[0] * v[0].colour.g + p[1] * v[1].colour.g + p[2] * v[2].colour.g,
                      p[0] * v[0].colour.b + p[1] * v[1].colour.b + p[2] * v[2].colour.b, state.alpha};
            if (texture) {
                const float u = p[0] * v[0].u + p[1] * v[1].u + p[2] * v[2].u;
                const float tv = p[0] * v[0].v + p[1] * v[1].v + p[2] * v[2].v;
                const Colour4 t = Sample(*texture, u, tv, clampUv);
                // Skipped before the depth is written, so the holes in a cut-out texture do not
                // hide what is drawn behind them later.
                if (t.a <= 0.1f)
                    continue;
                c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
            }
            if (state.fog) {
                const float f = Clamp01((fogEnd_ - w) / (fogEnd_ - fogStart_));
                c = {c.r * f + fogColour_.r * (1 - f), c.g * f + fogColour_.g * (1 - f),
                     c.b * f + fogColour_.b * (1 - f), c.a};
            }
            float* dst = &colour_[idx * 3];
            const float a = std::min(1.0f, c.a);
            dst[0] = dst[0] * (1 - a) + c.r * a;
            dst[1] = dst[1] * (1 - a) + c.g * a;
            dst[2] = dst[2] * (1 - a) + c.b * a;
            if (state.depthWrite)
                depth_[idx] = w;
        }
    }
}

// Averages each block of ss_ × ss_ samples, which smooths the edges. With ss_ = 2, one white
// sample among three black ones gives 0.25, stored as 64.
Picture Raster::Resolve() const
{
    Picture out(width_ / ss_, height_ / ss_);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                float s = 0;
                for (int dy = 0; dy < ss_; ++dy)
                    for (int dx = 0; dx < ss_; ++dx)
                        s += colour_[((static_cast<std::size_t>(y) * ss_ + dy) * width_ + x * ss_ + dx) * 3 + ch];
                out.At(x, y)[ch] = static_cast<std::uint8_t>(std::lround(Clamp01(s / (ss_ * ss_)) * 255));
            }
    return out;
}

} // namespace bake

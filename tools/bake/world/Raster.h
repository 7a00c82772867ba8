#pragma once
// A small software renderer that draws baked models the way the game's
// fixed-function set-up does (per-vertex lighting from one point light,
// modulated textures, linear fog, sphere-mapped overlay), for previews.

#include "Model3ds.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace bake {

// RGBA pixels, row 0 at the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    Picture() = default;
    Picture(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 255) {}
    std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column-major like GL
    static Mat4 Translate(float x, float y, float z);
    static Mat4 Scale(float s);
    static Mat4 RotateX(float degrees);
    static Mat4 RotateY(float degrees);
    Vec3 Point(Vec3 p) const;
    Vec3 Direction(Vec3 d) const;
};
Mat4 operator*(const Mat4& a, const Mat4& b);

struct Colour4 {
    float r = 1, g = 1, b = 1, a = 1;
};

struct DrawState {
    bool useMaterials = true;
    Colour4 colour;                  // material colour when materials are off
    bool lighting = true;
    bool cullFront = true;           // the game culls front faces for models
    bool fog = false;
    bool depthWrite = true;
    const Picture* sphereMap = nullptr; // overlay mode: lighting off, colour * map
    float alpha = 1;
};

class Raster {
public:
    Raster(int width, int height, int supersample);
    void Perspective(float fovY, float aspect, float zNear, float zFar);
    void Clear(Colour4 c);
    void SetFog(Colour4 colour, float start, float end);
    void SetLightEyePosition(Vec3 p) { light_ = p; }
    void SetTextures(const std::map<std::string, Picture>* textures) { textures_ = textures; }

    void DrawModel(const LoadedModel& model, const Mat4& modelView, const DrawState& state);
    // A textured quad with corners in order (0,0), (1,0), (1,1), (0,1).
    void DrawQuad(const std::array<Vec3, 4>& corners, const Picture& texture, const Mat4& modelView,
                  const DrawState& state);
    Picture Resolve() const; // averaged down to the output size

private:
    struct Vertex {
        Vec3 eye;
        float u = 0, v = 0;
        Colour4 colour;
    };
    Colour4 Light(Vec3 eyePos, Vec3 eyeNormal, Colour4 ambient, Colour4 diffuse) const;
    void Triangle(const Vertex (&v)[3], const Picture* texture, bool clampUv, const DrawState& state);
    void Fill(const Vertex (&v)[3], const Picture* texture, bool clampUv, const DrawState& state);

    int width_, height_, ss_;
    std::array<float, 16> proj_{};
    std::vector<float> colour_, depth_;
    Vec3 light_{0, 6, 20};
    Colour4 fogColour_;
    float fogStart_ = 0, fogEnd_ = 1;
    const std::map<std::string, Picture>* textures_ = nullptr;
};

void WritePreviewImage(const Picture& picture, const std::string& pathWithoutExtension);

} // namespace bake

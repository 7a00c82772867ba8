#pragma once
// Building blocks for the baked models: parametric surfaces, boxes, tubes.
// Every helper appends to a mesh with one material and winds its faces so
// they face away from a given centre (closed shapes) or along a given normal
// (open ones).

#include "Model3ds.h"

#include <functional>

namespace bake {

using Surface = std::function<Vec3(float u, float v)>;

struct GridSpec {
    int uSteps = 16, vSteps = 8;
    float uTile = 1, vTile = 1; // texture repeats; 0 for an untextured mesh
};

// A surface sampled on a (u, v) grid over [0,1]². Coinciding vertices (seams,
// poles) are merged where their texture coordinates agree, so untextured
// closed shapes shade smoothly across them.
void AddSurface(Mesh3ds& mesh, int material, const Surface& surface, const GridSpec& grid, Vec3 inside);
void AddOpenSurface(Mesh3ds& mesh, int material, const Surface& surface, const GridSpec& grid, Vec3 facing);

// An axis-aligned box with flat faces; texture scale in repeats per unit.
void AddBox(Mesh3ds& mesh, int material, Vec3 lo, Vec3 hi, float texPerUnit, bool bottom = false);

// A tube of radius r along a poly-line, closed at both ends.
void AddTube(Mesh3ds& mesh, int material, const std::vector<Vec3>& path, float radius, int sides = 8);

// An ellipsoid with the given centre and half axes along three directions.
void AddEllipsoid(Mesh3ds& mesh, int material, Vec3 centre, Vec3 axisA, Vec3 axisB, Vec3 axisC,
                  int uSteps, int vSteps);

// Merges vertices at the same place with the same texture coordinates and
// drops faces that collapse.
void Weld(Mesh3ds& mesh, std::size_t firstVertex, std::size_t firstFace);

} // namespace bake

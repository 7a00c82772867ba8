// Tangent-space vectors per vertex and the debug view of normals and tangents.
#include "gl3ds.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

TVector3 Scaled(TVector3 v, float s)
{
    return VectorMultiply(v, MakeVector(s, s, s));
}

TVector3 Negated(TVector3 v)
{
    return MakeVector(-v.x, -v.y, -v.z);
}

} // namespace

// Each face adds one unit s and one unit t to its three corners, and the sums are normalized at
// the end. A vertex shared by several faces therefore gets the mean direction of those faces, each
// weighing the same whatever its area.
void T3DSMesh::CalculateTangents()
{
    // A negative vertex count is taken as zero. The assign calls also clear earlier results, so a
    // second call starts from zero vectors instead of adding to the old sums.
    const size_t count = static_cast<size_t>(std::max(FVertexCount, 0));
    FTangentsU.assign(count, TVector3{});
    FTangentsV.assign(count, TVector3{});
    for (size_t j = 0; j < FIndexCount; j += 3) {
        const uint16_t ia = CheckedAt(FIndices, j), ib = CheckedAt(FIndices, j + 1), ic = CheckedAt(FIndices, j + 2);
        // Positions are read with y and z exchanged, so the edges, the face normal and the stored
        // tangents are all in that axis order and not in the order of FVertices.
        auto swapped = [this](uint16_t v) {
            const TVector3 p = CheckedAt(FVertices, v);
            return MakeVector(p.x, p.z, p.y);
        };
        const TVector3 a = swapped(ia), b = swapped(ib), c = swapped(ic);
        const TVector3 e1 = VectorSubtract(a, b), e2 = VectorSubtract(c, b);
        TVector3 n = VectorCross(e1, e2);
        VectorNormalize(n);
        const TTexCoord ta = CheckedAt(FTexCoords, ia), tb = CheckedAt(FTexCoords, ib),
                        tc = CheckedAt(FTexCoords, ic);
        const float du1 = static_cast<float>(double(ta.u) - tb.u), du2 = static_cast<float>(double(ta.u) - tc.u);
        const float dv1 = static_cast<float>(double(ta.v) - tb.v), dv2 = static_cast<float>(double(ta.v) - tc.v);
        TVector3 s = VectorSubtract(Scaled(e1, du2), Scaled(e2, du1));
        VectorNormalize(s);
        TVector3 t = VectorSubtract(Scaled(e1, dv2), Scaled(e2, dv1));
        VectorNormalize(t);
        if (VectorDot(VectorCross(s, t), n) < 0.0f) {
            s = Negated(s);
            t = Negated(t);
        }
        for (uint16_t v : {ia, ib, ic}) {
            TVector3& u = CheckedAt(FTangentsU, v);
            u = VectorAdd(u, s);
            TVector3& w = CheckedAt(FTangentsV, v);
            w = VectorAdd(w, t);
        }
    }
    // A vertex that no face uses still holds the zero vector here, and VectorNormalize leaves it
    // at zero.
    for (TVector3& v : FTangentsU)
        VectorNormalize(v);
    for (TVector3& v : FTangentsV)
        VectorNormalize(v);
}

void T3DSMesh::DrawNormals()
{
    glPushMatrix();
    // The destructor pops the matrix on every way out, so an exception from a lookup below does
    // not leave the matrix stack one level too deep.
    struct Pop {
        ~Pop() { glPopMatrix(); }
    } pop;
    // Without computed tangents the view shows the normals alone.
    const size_t lines = FTangentsU.empty() && FTangentsV.empty() ? 1 : 3;
    for (size_t i = 0; i + 1 < FIndexCount; i += 3) {
        // All three corners are fetched before glBegin, so a lookup that throws cannot leave a
        // primitive open. The second index of w picks the line: 0 is the normal, 1 the V tangent,
        // 2 the U tangent, matching the blue, green and red rows of the colour table.
        TVector3 p[3], w[3][3];
        for (size_t k = 0; k < 3; ++k) {
            const uint16_t v = CheckedAt(FIndices, i + k);
            p[k] = PlacedVertex(v);
            w[k][0] = CheckedAt(FNormals, CheckedAt(FNormalIndices, i + k));
            if (lines == 3) {
                w[k][1] = CheckedAt(FTangentsV, v);
                w[k][2] = CheckedAt(FTangentsU, v);
            }
        }
        static const float colours[3][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
        glBegin(GL_LINES);
        for (size_t k = 0; k < 3; ++k)
            for (size_t line = 0; line < lines; ++line) {
                const TVector3 end = VectorAdd(p[k], Scaled(w[k][line], 2.0f));
                glColor3fv(colours[line]);
                glVertex3f(p[k].x, p[k].y, p[k].z);
                glVertex3f(end.x, end.y, end.z);
            }
        glEnd();
    }
}

void TAll3DSMesh::CalculateTangents()
{
    for (size_t index = 0; index < FMeshCount; ++index)
        if (Mesh(index).FIndexCount > 0)
            Mesh(index).CalculateTangents();
}

void TAll3DSMesh::DrawNormals()
{
    glPushMatrix();
    struct Pop {
        ~Pop() { glPopMatrix(); }
    } pop;
    for (size_t index = 0; index < FMeshCount; ++index)
        Mesh(index).DrawNormals();
}

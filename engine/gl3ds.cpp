/*
 * Turns loaded model data into pictures: it finds textures for materials, sets the OpenGL state
 * for each material, works out normals and boxes, and draws triangles in immediate mode. The
 * loaders fill the lists of vertices, indices and material numbers; the checked accessors then
 * hand out their entries, so a bad number ends the operation with RangeError. Normals have to be
 * calculated before drawing, because that step also sorts meshes into opaque and transparent ones.
 * Texture loading and drawing share the unit settings defined below, which act on every model at
 * once.
 */
#include "gl3ds.h"

#include "FileSystem.h"
#include "Streams.h"
#include "glTextureManager.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cctype>

float ModelVertexScale = 1.0f;
float ModelAlpha = 1.0f;
bool UseModelMaterials = true;
bool TexturesFromPackage = false;
TTextureManager* ModelTextureManager = nullptr;
TPackage* ModelTexturePackage = nullptr;
std::vector<std::string> LoadMessages;
uint64_t DrawnVertexCount = 0;

namespace {

// Changes only a to z, so the result does not depend on the locale and bytes above 127 stay as
// they are: "Wood_01" becomes "WOOD_01".
std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Cuts after the last slash of either kind, since paths may mix them: "maps\wall.tga" gives
// "wall.tga". A path ending in a slash gives an empty string.
std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Pops the modelview matrix even when a bad index ends a drawing early.
class MatrixScope {
public:
    // Push and pop act on whichever matrix mode is current, so the mode must be the same at both
    // ends of the scope. A model's Draw nests two levels, its own and the mesh's.
    MatrixScope() { glPushMatrix(); }
    ~MatrixScope() { glPopMatrix(); }
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;
};

} // namespace

// ---- materials ----

void T3DSMaterial::LoadTexture()
{
    if (!FHasTexture)
        return;
    // The text reader leaves ModelTextureManager alone; its materials then
    // use the game's main manager, and stay untextured without one.
    TTextureManager* manager = ModelTextureManager ? ModelTextureManager : TextureManager;
    if (!manager)
        return;
    uint16_t index;
    if (TexturesFromPackage) {
        if (!ModelTexturePackage)
            return;
        index = manager->AddTexture(FTextureFile, FTextureFile, *ModelTexturePackage, false);
    } else {
        // FTextureDir is joined without adding a separator, so it has to end in one: "data/" and
        // "wall.tga" give "data/wall.tga".
        const std::string path = FOwner->FTextureDir + FTextureFile;
        index = manager->AddTexture(path, FileNamePart(path), false);
    }
    // An empty manager has no entry 0 to fall back on: the material keeps its "none".
    if (index >= manager->Info().size())
        return;
    const TTextureInfo& info = manager->Info()[index];
    // The number is copied, so a later change to the manager's entry does not reach this material
    // until LoadTexture runs again.
    FTextureID = static_cast<int32_t>(info.TexID);
    FTextureHasAlpha = info.Format == GL_RGBA;
}

// Works from general to special: culling, colour and blending first, then the texture part, which
// may override the blending. As nothing is restored, each material has to set what the one before
// it may have left on.
void T3DSMaterial::Apply() const
{
    if (FTextureID == 0)
        glDisable(GL_TEXTURE_2D);
    if (FTwoSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    // ModelAlpha replaces the opacity and is not multiplied with it: 0.5 over an opacity of 0.8
    // gives 0.5, not 0.4. At 1.0 the material's own 0.8 counts.
    const float a = ModelAlpha < 1.0f ? ModelAlpha : FOpacity;
    // The 3DS reader leaves this flag set only when the ambient colour chunk was the last of the
    // three colour chunks entered. Otherwise the diffuse colour serves as the ambient one too.
    const float* rgb = FAmbientTarget ? FAmbient : FDiffuse;
    const GLfloat base[4] = {rgb[0], rgb[1], rgb[2], a};
    const GLfloat diffuse[4] = {FDiffuse[0], FDiffuse[1], FDiffuse[2], a};
    if (a < 1.0f)
        glColor4fv(base);
    else
        glColor3fv(base);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, base);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    if (a < 1.0f) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    if (FHasTexture && FTextureID > 0) {
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(FTextureID));
        // The alpha test drops fragments with alpha of 0.1 or less, so clear parts of the texture
        // write no depth and do not hide what is drawn behind them later. Blending is on here even
        // for an opaque material, to smooth the remaining edges.
        if (FTextureHasAlpha) {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.1f);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            if (a == 1.0f)
                glDisable(GL_BLEND);
            glDisable(GL_ALPHA_TEST);
        }
    }
}

// ---- meshes ----

uint16_t T3DSMesh::FaceMaterial(size_t f) const
{
    // Meshes without material groups have an empty list; answering 0 spares each caller a check of
    // its own.
    return f < FFaceMaterials.size() ? FFaceMaterials[f] : 0;
}

// Works on a copy, so FVertices keeps the loaded position. Rotation comes before translation, or
// the bone's offset would be turned as well: a bone turned 180 degrees about z and moved by
// (5,0,0) takes (1,0,0) to (-1,0,0) and then to (4,0,0); the other order would give (-6,0,0). The
// bone's FAbsolute must be up to date.
TVector3 T3DSMesh::PlacedVertex(size_t v) const
{
    TVector3 p = CheckedAt(FVertices, v);
    if (FBoneIndices.empty())
        return p;
    const int32_t b = CheckedAt(FBoneIndices, v);
    // -1 marks a vertex without a bone; any other negative number is an error.
    if (b == -1)
        return p;
    if (b < 0)
        throw RangeError();
    const clsMatrix& m = FOwner->Bone(static_cast<size_t>(b)).FAbsolute;
    float xyz[3] = {p.x, p.y, p.z};
    m.ApplyRotation(xyz);
    m.ApplyTranslation(xyz);
    return MakeVector(xyz[0], xyz[1], xyz[2]);
}

void T3DSMesh::Draw()
{
    MatrixScope scope;
    if (FIndexCount == 0)
        return;
    // 0 stands for "nothing applied yet", so faces without a material at the start of the mesh
    // draw with the caller's state. Apply runs only when the number changes between neighbouring
    // faces.
    uint16_t current = 0;
    // A new 3DS mesh starts with one empty group name, which its first material group replaces. An
    // empty first name therefore means that there are no groups.
    const bool grouped = !FGroupNames.empty() && !FGroupNames[0].empty();
    // A single left-over index is skipped: with a count of 4, i = 3 fails the test 4 < 4. With two
    // left over the loop goes on, and CheckedAt raises if the list ends there.
    for (size_t i = 0; i + 1 < FIndexCount; i += 3) {
        if (grouped) {
            const uint16_t m = FaceMaterial(i / 3);
            if (m != current && UseModelMaterials) {
                current = m;
                if (m != 0)
                    FOwner->Material(m).Apply();
            }
        }
        // All three corners are looked up before glBegin, because a RangeError between glBegin and
        // glEnd would leave OpenGL inside an open primitive.
        TVector3 p[3], n[3], tangentV[3];
        TTexCoord t[3];
        for (size_t k = 0; k < 3; ++k) {
            const uint16_t v = CheckedAt(FIndices, i + k);
            p[k] = PlacedVertex(v);
            // Normals have an index list of their own, while positions, texture coordinates and
            // tangents share FIndices.
            n[k] = CheckedAt(FNormals, CheckedAt(FNormalIndices, i + k));
            t[k] = CheckedAt(FTexCoords, v);
            if (FUseTangents)
                tangentV[k] = CheckedAt(FTangentsV, v);
        }
        glBegin(GL_TRIANGLES);
        for (size_t k = 0; k < 3; ++k) {
            glNormal3f(n[k].x, n[k].y, n[k].z);
            glTexCoord2f(t[k].u, t[k].v);
            if (FUseTangents) {
                glMultiTexCoord3f(GL_TEXTURE1, n[k].x, n[k].y, n[k].z);
                glMultiTexCoord3f(GL_TEXTURE2, tangentV[k].x, tangentV[k].y, tangentV[k].z);
            }
            glVertex3f(p[k].x, p[k].y, p[k].z);
        }
        glEnd();
    }
}

// ---- the model ----

T3DSMesh& TAll3DSMesh::Mesh(size_t index) const
{
    const auto& mesh = CheckedAt(FMeshes, index);
    if (!mesh)
        throw RangeError();
    return *mesh;
}

T3DSMaterial& TAll3DSMesh::Material(size_t number) const
{
    // Numbers start at 1, as 0 means "no material". The slot itself is checked too, since it may
    // be empty.
    if (number == 0 || number > FMaterialCount)
        throw RangeError();
    const auto& material = CheckedAt(FMaterials, number);
    if (!material)
        throw RangeError();
    return *material;
}

T3DSBone& TAll3DSMesh::Bone(size_t index) const
{
    const auto& bone = CheckedAt(FBones, index);
    if (!bone)
        throw RangeError();
    return *bone;
}

void TAll3DSMesh::LoadFromFile(const std::string& FileName)
{
    if (!Fs::FileExists(FileName))
        throw InOutError("TAll3DSMesh->LoadFromFile->" + FileName + " not found!");
    // Names shorter than four characters are taken whole, because size() - 4 would wrap around to
    // a huge offset.
    const std::string ext = FileName.size() >= 4 ? FileName.substr(FileName.size() - 4) : FileName;
    std::string lowered = ext;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lowered == ".3ds")
        Load3DSFromFile(FileName);
    if (ext == ".txt")
        LoadTextFromFile(FileName);
}

// FFormat has to be set beforehand, by an earlier load or by the caller; a new model has 0 and
// reads nothing.
void TAll3DSMesh::LoadFromStream(TStream& Stream)
{
    if (FFormat == 1)
        Load3DSFromStream(Stream);
    else if (FFormat == 2)
        LoadTextFromStream(Stream);
}

// The search starts at entry 1, so the result 0 can only mean "not found".
uint16_t TAll3DSMesh::FindMaterial(const std::string& Name) const
{
    const std::string wanted = UpperAscii(Name);
    for (size_t i = 1; i <= FMaterialCount && i < FMaterials.size(); ++i)
        if (FMaterials[i] && UpperAscii(FMaterials[i]->FMaterialName) == wanted)
            return static_cast<uint16_t>(i);
    return 0;
}

// Adds the unit normal of each face to its three vertices, so a small face weighs as much as a
// large one. The sum is stored as it is: where two faces of one plane meet, its length is 2. Then
// marks the mesh as transparent or opaque for the model's Draw, which needs the opacities to be
// loaded already.
void TAll3DSMesh::CalculateNormals()
{
    for (size_t index = 0; index < FMeshCount; ++index) {
        T3DSMesh& mesh = Mesh(index);
        if (mesh.FIndexCount == 0)
            continue;
        // One normal per vertex, starting from zero because faces add to it. A negative count is
        // raised to 0, since the cast would turn it into a huge size.
        mesh.FNormals.assign(static_cast<size_t>(std::max(mesh.FVertexCount, 0)), TVector3{});
        for (size_t j = 0; j + 1 < mesh.FIndexCount; j += 3) {
            const uint16_t a = CheckedAt(mesh.FIndices, j), b = CheckedAt(mesh.FIndices, j + 1),
                           c = CheckedAt(mesh.FIndices, j + 2);
            const TVector3 p0 = CheckedAt(mesh.FVertices, a), p1 = CheckedAt(mesh.FVertices, b),
                           p2 = CheckedAt(mesh.FVertices, c);
            TVector3 n = VectorCross(VectorSubtract(p0, p1), VectorSubtract(p1, p2));
            VectorNormalize(n);
            // For (0,0,0), (1,0,0), (0,1,0) the cross product is (0,0,1) and the stored normal
            // (0,0,-1). The sign suits the 3DS reader, which stores the corners of each face in
            // reverse.
            n = MakeVector(-n.x, -n.y, -n.z);
            for (uint16_t v : {a, b, c}) {
                TVector3& sum = CheckedAt(mesh.FNormals, v);
                sum = VectorAdd(sum, n);
            }
        }
        mesh.FHasTransparency = false;
        for (size_t j = 0; j + 1 < mesh.FIndexCount; j += 3) {
            const uint16_t m = mesh.FaceMaterial(j / 3);
            if (m >= 1 && m <= FMaterialCount && m < FMaterials.size() && FMaterials[m] &&
                FMaterials[m]->FOpacity < 1.0f) {
                mesh.FHasTransparency = true;
                break;
            }
        }
    }
}

namespace {

// Starts with the box inside out, so the first point replaces both ends. A box that no vertex
// widens keeps its minimum above its maximum.
void StartBox(float* lo, float* hi)
{
    for (int i = 0; i < 3; ++i) {
        lo[i] = 2147483648.0f;
        hi[i] = -2147483648.0f;
    }
}

// Goes through the indices, so vertices that no face uses do not count. Positions are taken as
// loaded, without bones.
void WidenBox(const T3DSMesh& mesh, float* lo, float* hi)
{
    for (size_t j = 0; j < mesh.FIndexCount; ++j) {
        const TVector3 p = CheckedAt(mesh.FVertices, CheckedAt(mesh.FIndices, j));
        const float xyz[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], xyz[i]);
            hi[i] = std::max(hi[i], xyz[i]);
        }
    }
}

} // namespace

// The model's box spans all meshes: x ranges 0..2 and 5..9 give 0..9. Meshes without indices take
// no part and keep their own box as it was.
void TAll3DSMesh::CalculateBounds()
{
    StartBox(FBoundsMin, FBoundsMax);
    for (size_t index = 0; index < FMeshCount; ++index)
        if (Mesh(index).FIndexCount > 0)
            WidenBox(Mesh(index), FBoundsMin, FBoundsMax);
    for (size_t index = 0; index < FMeshCount; ++index) {
        T3DSMesh& mesh = Mesh(index);
        if (mesh.FIndexCount == 0)
            continue;
        StartBox(mesh.FBoundsMin, mesh.FBoundsMax);
        WidenBox(mesh, mesh.FBoundsMin, mesh.FBoundsMax);
    }
}

// Draws all opaque meshes before the transparent ones, so that blending finds the background
// already drawn. Within each pass the meshes keep their list order and are not sorted by depth.
void TAll3DSMesh::Draw()
{
    MatrixScope scope;
    for (bool transparent : {false, true})
        for (size_t index = 0; index < FMeshCount; ++index) {
            T3DSMesh& mesh = Mesh(index);
            if (mesh.FHasTransparency != transparent)
                continue;
            mesh.FUseTangents = FHasTangents;
            mesh.Draw();
        }
}

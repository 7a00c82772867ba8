/*
 * Loads models from files or a package, prepares them for the manager's render mode and draws them
 * by name or index. Both ways of adding build a mesh and pass it to Enter, which prepares it and
 * then appends it. FNames and FModels run in parallel, and FIndex maps a lower-case name to the
 * position in both. DrawModel turns a name into such a position, loading the model first if asked,
 * and leaves the drawing to DrawModelAt.
 */
#include "glModelManager.h"

#include "Error.h"
#include "PackageUnit.h"
#include "Streams.h"
#include "gl3ds.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>

TModelManager* ModelManager = nullptr;
bool AutoLoadFromPackage = false;
TPackage* ModelManagerPackage = nullptr;

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Compiles one Draw of the model; a bad model leaves no open list behind.
uint32_t CompileDisplayList(TAll3DSMesh& model)
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    try {
        model.Draw();
    } catch (...) {
        glEndList();
        glDeleteLists(list, 1);
        throw;
    }
    glEndList();
    return list;
}

} // namespace

std::string ModelNameOf(const std::string& FileName)
{
    // Drops the directory and everything from the first dot on, so "models\Tree.v2.3ds" becomes
    // "Tree".
    const size_t slash = FileName.find_last_of("\\/");
    const std::string file = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
    return file.substr(0, file.find('.'));
}

TModelManager::TModelManager(uint8_t RenderMode) : FRenderMode(RenderMode) {}

// Defined here, where TAll3DSMesh is a complete type, as destroying the unique_ptr elements
// requires.
TModelManager::~TModelManager() = default;

int TModelManager::IndexOf(const std::string& Name) const
{
    const auto found = FIndex.find(Lower(Name));
    return found == FIndex.end() ? -1 : static_cast<int>(found->second);
}

void TModelManager::Enter(std::unique_ptr<TAll3DSMesh> model, const std::string& FileName)
{
    // Prepared before it is entered, so a failure leaves the lists as they were.
    if (FRenderMode == 1)
        model->FDisplayList = CompileDisplayList(*model);
    // Tangents are computed before GenerateVBO so that they already exist when it runs.
    if (ComputeTangents) {
        model->FHasTangents = true;
        model->CalculateTangents();
    }
    if (FRenderMode == 2)
        model->GenerateVBO();
    const std::string name = ModelNameOf(FileName);
    // The size before the push is the new model's position. emplace keeps an existing entry, so
    // with a repeated name the first model stays the one found by name and the later one is
    // reached only by index.
    FIndex.emplace(Lower(name), FNames.size());
    FNames.push_back(name);
    FModels.push_back(std::move(model));
}

void TModelManager::AddFromFile(const std::string& FileName)
{
    auto model = std::make_unique<TAll3DSMesh>();
    model->FTextureDir = TextureDir.empty() ? "textures\\" : TextureDir + "\\";
    // The reader knows the chunk that broke, the manager the file it was in.
    NamingFile(FileName, [&] { model->LoadFromFile(FileName); });
    Enter(std::move(model), FileName);
}

void TModelManager::AddFromPackage(const std::string& FileName, TPackage& Package)
{
    auto model = std::make_unique<TAll3DSMesh>();
    model->FTextureDir = TextureDir.empty() ? "textures\\" : TextureDir;
    TMemoryStream stream;
    Package.ExtractToStream(FileName, stream);
    stream.SetPosition(0);
    if (stream.Size() == 0)
        throw DworpError("TModelManager->AddFromPackage->Streamsize is zero! (" + FileName + ")");
    model->FFormat = 1;
    model->LoadFromStream(stream);
    Enter(std::move(model), FileName);
}

bool TModelManager::DrawModel(const std::string& Name, bool AutoLoad)
{
    int index = IndexOf(Name);
    if (index < 0) {
        if (!AutoLoad)
            return false;
        const std::string file = Name.find(".3ds") == std::string::npos ? Name + ".3ds" : Name;
        if (AutoLoadFromPackage) {
            // Having no package set is reported as false, whereas errors during the load itself
            // are thrown to the caller.
            if (!ModelManagerPackage)
                return false;
            AddFromPackage(file, *ModelManagerPackage);
        } else {
            AddFromFile(ModelDir + "\\" + file);
        }
        index = IndexOf(Name);
        if (index < 0)
            return false;
    }
    return DrawModelAt(index);
}

bool TModelManager::DrawModelAt(int index)
{
    // The sign is tested before the cast, so the -1 that IndexOf gives for an unknown name draws
    // nothing.
    if (index < 0 || static_cast<size_t>(index) >= FModels.size())
        return false;
    TAll3DSMesh& model = *FModels[static_cast<size_t>(index)];
    // The debug lines replace the model, and false tells the caller that the model itself was not
    // drawn.
    if (ShowNormals) {
        model.DrawNormals();
        return false;
    }
    // Each mode uses what Enter prepared for it: 0 draws directly, 1 calls the compiled list and 2
    // draws the buffers. Changing the mode after models were entered would leave them without that
    // preparation.
    switch (FRenderMode) {
    case 0:
        model.Draw();
        return true;
    case 1:
        glCallList(model.FDisplayList);
        return true;
    case 2:
        model.DrawBuffers();
        return true;
    default:
        return true;
    }
}

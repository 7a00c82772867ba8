#pragma once

// Owns the game's 3D models and draws them by short name ("high_dworp_body"),
// through one of three render modes fixed at creation: 0 immediate drawing,
// 1 a compiled display list, 2 vertex buffer objects.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TAll3DSMesh;
class TPackage;

class TModelManager {
public:
    explicit TModelManager(uint8_t RenderMode);
    ~TModelManager(); // releases the models; lists, buffers and textures stay
    TModelManager(const TModelManager&) = delete;
    TModelManager& operator=(const TModelManager&) = delete;

    // Loads the file and enters the model under the file name up to its
    // first "."; a failed load raises and adds nothing.
    void AddFromFile(const std::string& FileName);
    // Raises "TModelManager->AddFromPackage->Streamsize is zero! (<name>)"
    // for a missing or empty entry.
    void AddFromPackage(const std::string& FileName, TPackage& Package);
    // True when the model was drawn through the render mode.
    bool DrawModel(const std::string& Name, bool AutoLoad);
    // DrawModel of a model found once with IndexOf, for drawing every frame
    // without a name lookup; an index out of range draws nothing.
    bool DrawModelAt(int index);

    // Index of the first model entered under Name ignoring case; -1 for none.
    int IndexOf(const std::string& Name) const;
    TAll3DSMesh& Model(size_t index) const { return *FModels.at(index); }
    size_t Count() const { return FModels.size(); }
    uint8_t RenderMode() const { return FRenderMode; }

    std::string TextureDir;
    std::string ModelDir;
    bool ComputeTangents = false;
    bool ShowNormals = false;

private:
    void Enter(std::unique_ptr<TAll3DSMesh> model, const std::string& FileName);

    uint8_t FRenderMode;
    std::vector<std::string> FNames;
    std::unordered_map<std::string, size_t> FIndex; // lower-cased name -> first index
    std::vector<std::unique_ptr<TAll3DSMesh>> FModels;
};

// The game's instance; null until the game creates it.
extern TModelManager* ModelManager;
extern bool AutoLoadFromPackage;
extern TPackage* ModelManagerPackage;

// "data\models\high_dworp_body.3ds" -> "high_dworp_body".
std::string ModelNameOf(const std::string& FileName);

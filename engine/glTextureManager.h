#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class TPackage;

// What the manager knows of one texture.
struct TTextureInfo {
    uint32_t Format = 0; // GL_RGB or GL_RGBA
    uint32_t Target = 0; // GL_TEXTURE_2D or GL_TEXTURE_1D
    uint32_t TexID = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
};

// Owns OpenGL textures and finds them by short name, ignoring case. Needs a
// current OpenGL context for everything but the lookups. A name not in the
// list makes every name-taking operation do nothing.
//
// A picture that fails to load still gets its entry (texture 0, size 0,
// GL_RGB on GL_TEXTURE_2D), so indexes stay stable and nothing else's
// texture is ever named by it.
class TTextureManager {
public:
    TTextureManager() = default;
    ~TTextureManager(); // deletes every texture it holds
    TTextureManager(const TTextureManager&) = delete;
    TTextureManager& operator=(const TTextureManager&) = delete;

    // Index of the texture called Name; a name already present loads nothing
    // and answers its index; a missing file answers 0.
    uint16_t AddTexture(const std::string& FileName, const std::string& Name, bool Compress);
    // From a package entry (".tga" or ".jpg", else DworpError).
    uint16_t AddTexture(const std::string& FileName, const std::string& Name, TPackage& Package, bool Compress);
    // Registers a texture just uploaded (LastUpload describes it) under NAME.
    void AddTextureByID(uint32_t TexID, const std::string& Name);
    // Every file of Dir matching Mask, named up to its first ".".
    void AddTexturesFromDir(const std::string& Dir, const std::string& Mask, bool Compress,
        const std::string& ExcludePrefix);
    // Every .jpg, .tga and .bmp entry of the package, optionally of one Group.
    void AddTexturesFromPackage(TPackage& Package, const std::string& ExcludePrefix, const std::string& Group);

    // What: 1 Format, 2 Width, 3 Height, 4 TexID; -1 for another What or an unknown name.
    int64_t GetTextureInfo(const std::string& Name, uint16_t What) const;
    // Binds on TextureUnit (GL_TEXTURE0_ARB ...); "title.jpg" finds "title".
    // Alpha testing (greater than 0.1) follows the texture's format.
    void BindTexture(const std::string& Name, uint32_t TextureUnit);
    // Deletes every texture and forgets every name; the event lines stay.
    void Clear();

    void DrawTexture(const std::string& Name, float X, float Y, float Z);
    void DrawTextureCentered(const std::string& Name, float X, float Y, float Z, float Scale);
    void DrawTextureSized(const std::string& Name, float X, float Y, float Z, float W, float H);
    void DrawTextureID(uint32_t TexID, float X, float Y, float Z, float W, float H);
    void DrawTextureIDPart(uint32_t TexID, float X, float Y, float Z, float W, float H, float S0, float S1, float T0,
        float T1);
    void DrawTexturePartCentered(const std::string& Name, float X, float Y, float Z, float W, float H, float S0,
        float S1, float T0, float T1);

    // Index of Name ignoring case; -1 when it is not there.
    int IndexOf(const std::string& Name) const;
    size_t Count() const { return FNames.size(); }
    const std::vector<std::string>& Names() const { return FNames; }
    const std::vector<uint32_t>& TexIDs() const { return FTexIDs; }
    const std::vector<TTextureInfo>& Info() const { return FInfo; }

    // Event lines, kept in memory only.
    const std::vector<std::string>& Events() const { return FEvents; }
    void AddEvent(const std::string& Line) { FEvents.push_back(Line); }

private:
    size_t AddName(const std::string& Name);
    void AddEntry(const std::string& Name);
    void TakeLastUpload(bool loaded);
    void Event(const std::string& detail);
    const TTextureInfo* Find(const std::string& Name) const;

    std::vector<uint32_t> FTexIDs;
    std::vector<TTextureInfo> FInfo;
    std::vector<std::string> FNames;
    std::unordered_map<std::string, size_t> FIndex; // lower-cased name -> first index
    std::vector<std::string> FEvents;
};

// The game's main texture manager; null until the game creates it.
extern TTextureManager* TextureManager;

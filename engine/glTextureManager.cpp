/*
 * Loads pictures from files or package entries into OpenGL textures, lists them by name, and draws
 * them as textured quads. FTexIDs, FInfo and FNames run in parallel, so one index names the same
 * texture in all three, and FIndex maps a lower-cased name to that index. A load by file name
 * appends an empty entry first, lets the loader write the texture id into it, then copies the size
 * and format from the shared LastUpload, which must happen before another upload replaces it. The
 * draw and bind calls look the name up, bind the texture and leave their OpenGL state set.
 */
#include "glTextureManager.h"

#include "Error.h"
#include "FileSystem.h"
#include "PackageUnit.h"
#include "Textures.h"
#include "glMisc.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

TTextureManager* TextureManager = nullptr;

namespace {

const std::string Q = "\"";

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string TimeOfDay()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// A name without a dot comes back whole, as find then gives npos; "a.b.tga" gives "a".
std::string UpToFirstDot(const std::string& name) { return name.substr(0, name.find('.')); }

// Takes the last dot, unlike UpToFirstDot: "a.b.TGA" gives ".tga", and a name without a dot gives
// an empty string.
std::string LowerExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : Lower(name.substr(dot));
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The entry a failed load leaves: texture 0, which names no texture.
TTextureInfo EmptyInfo() { return TTextureInfo{GL_RGB, GL_TEXTURE_2D, 0, 0, 0}; }

// Draws one rectangle with t0 along the y1 edge and t1 along the y0 edge, so the first picture row
// lies at the larger y. The corners run (x0,y1), (x0,y0), (x1,y0), (x1,y1), which is
// counter-clockwise when y points up.
void Quad(float s0, float s1, float t0, float t1, float x0, float x1, float y0, float y1, float z)
{
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex3f(x0, y1, z);
    glTexCoord2f(s0, t1);
    glVertex3f(x0, y0, z);
    glTexCoord2f(s1, t1);
    glVertex3f(x1, y0, z);
    glTexCoord2f(s1, t0);
    glVertex3f(x1, y1, z);
    glEnd();
}

} // namespace

TTextureManager::~TTextureManager()
{
    // Entries holding texture 0 need no check, as glDeleteTextures ignores 0.
    for (const GLuint id : FTexIDs)
        glDeleteTextures(1, &id);
}

void TTextureManager::Event(const std::string& detail) { FEvents.push_back(TimeOfDay() + " : TextureManager->" + detail); }

size_t TTextureManager::AddName(const std::string& Name)
{
    FNames.push_back(Name);
    // emplace leaves an existing key alone, so a repeated name keeps answering its first index
    // while the new entry is still listed in FNames.
    FIndex.emplace(Lower(Name), FNames.size() - 1);
    return FNames.size() - 1;
}

// Appends to every parallel list before the load, so that FTexIDs.back() exists for the loader to
// write into and the indexes stay in step even when the load fails.
void TTextureManager::AddEntry(const std::string& Name)
{
    FTexIDs.push_back(0);
    FInfo.push_back(EmptyInfo());
    AddName(Name);
}

void TTextureManager::TakeLastUpload(bool loaded)
{
    if (!loaded)
        return; // the entry keeps its empty info
    FInfo.back() = TTextureInfo{LastUpload.Format, LastUpload.Target, LastUpload.TextureID, LastUpload.Width,
        LastUpload.Height};
}

int TTextureManager::IndexOf(const std::string& Name) const
{
    const auto it = FIndex.find(Lower(Name));
    return it == FIndex.end() ? -1 : static_cast<int>(it->second);
}

// The pointer leads into FInfo, so it holds only until the next texture is added or the list is
// cleared.
const TTextureInfo* TTextureManager::Find(const std::string& Name) const
{
    const int index = IndexOf(Name);
    return index < 0 ? nullptr : &FInfo[static_cast<size_t>(index)];
}

uint16_t TTextureManager::AddTexture(const std::string& FileName, const std::string& Name, bool Compress)
{
    FEvents.push_back(Name);
    // The file is checked before the list, so a missing file answers 0 even when Name is already
    // present.
    if (!Fs::FileExists(FileName)) {
        Event("AddTexture->" + Q + Name + Q + "->File not found");
        return 0;
    }
    // Without the extension the picture is still loaded, just uncompressed. The driver is asked
    // only when compression was wanted.
    Compress = Compress && ExtensionSupported("GL_ARB_texture_compression");
    const int present = IndexOf(Name);
    if (present >= 0) {
        Event("AddTexture->" + Q + Name + Q + "->Already in list");
        return static_cast<uint16_t>(present);
    }
    AddEntry(Name);
    const bool loaded = LoadImageTexture(FileName, FTexIDs.back(), false, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, Compress);
    TakeLastUpload(loaded);
    Event("AddTexture->" + Q + Name + Q);
    return static_cast<uint16_t>(FNames.size() - 1);
}

uint16_t TTextureManager::AddTexture(const std::string& FileName, const std::string& Name, TPackage& Package,
    bool Compress)
{
    Compress = Compress && ExtensionSupported("GL_ARB_texture_compression");
    const int present = IndexOf(Name);
    if (present >= 0) {
        Event("AddTexture->" + Q + Name + Q + "->Already in list");
        return static_cast<uint16_t>(present);
    }
    AddEntry(Name);
    const std::string lowered = Lower(FileName);
    bool loaded = false;
    if (lowered.find(".tga") != std::string::npos) {
        // PackageEntrySize is set just before the TGA load, whose arguments carry no size; the
        // JPEG branch leaves it alone.
        PackageEntrySize = Package.GetEntrySize(FileName);
        Package.SeekToFile(FileName);
        // With no stream, loaded stays false and the entry keeps texture 0, yet its index is still
        // returned.
        if (Package.FStream)
            loaded = NamingFile(FileName, [&] {
                return LoadTgaImageFromStream(*Package.FStream, FTexIDs.back(), GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR,
                    Compress);
            });
    } else if (lowered.find(".jpg") != std::string::npos) {
        Package.SeekToFile(FileName);
        if (Package.FStream)
            loaded = NamingFile(FileName, [&] {
                return LoadJpgImageFromStream(*Package.FStream, FTexIDs.back(), GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR,
                    Compress, FileName);
            });
    } else {
        // AddEntry has already run here, so Name stays listed with texture 0, like other pictures
        // that fail to load.
        throw DworpError("TTextureManager->AddTexture->Only JPG or TGA can be loaded from package!");
    }
    TakeLastUpload(loaded);
    // The event line drops the last four characters, so "title.jpg" is logged as "title". The test
    // keeps the unsigned subtraction from wrapping; a name shorter than four characters is logged
    // as empty.
    Event("AddTexture->" + Q + Name.substr(0, Name.size() < 4 ? 0 : Name.size() - 4) + Q);
    return static_cast<uint16_t>(FNames.size() - 1);
}

// Must directly follow the upload of TexID, since size and format come from LastUpload. The
// upper-cased name shows only in Names() and the event line, as lookups ignore case. There is no
// check for a name already present: a second entry is appended, but lookups go on finding the
// first.
void TTextureManager::AddTextureByID(uint32_t TexID, const std::string& Name)
{
    const std::string name = Upper(Name);
    FTexIDs.push_back(TexID);
    AddName(name);
    FInfo.push_back(TTextureInfo{LastUpload.Format, LastUpload.Target, TexID, LastUpload.Width, LastUpload.Height});
    Event("AddTextureByID->" + Q + name + "(ID=" + std::to_string(TexID) + ")" + Q);
}

void TTextureManager::AddTexturesFromDir(const std::string& Dir, const std::string& Mask, bool Compress,
    const std::string& ExcludePrefix)
{
    const std::string previous = Fs::CurrentDirectory();
    // The search runs on "." and the names found are passed on as they are, so Dir has to stay
    // current until the last one is loaded. Both the normal and the throwing path go back to the
    // previous directory.
    Fs::ChangeDirectory(Dir);
    try {
        for (const std::string& entry : Fs::FindFiles(".", Mask)) {
            const std::string name = UpToFirstDot(entry);
            // The prefix is compared with case, unlike the texture names.
            if (!ExcludePrefix.empty() && StartsWith(name, ExcludePrefix))
                continue;
            // Files that share a short name, such as "a.jpg" and "a.tga", load once: the second is
            // reported as already in the list.
            AddTexture(entry, name, Compress);
        }
    } catch (...) {
        Fs::ChangeDirectory(previous);
        throw;
    }
    Fs::ChangeDirectory(previous);
}

void TTextureManager::AddTexturesFromPackage(TPackage& Package, const std::string& ExcludePrefix,
    const std::string& Group)
{
    // Entries are copied: AddTexture of a bitmap reads the package again.
    const std::vector<TFileInfo> files = Package.Files();
    for (const TFileInfo& file : files) {
        const std::string extension = LowerExtension(file.Name);
        if (extension != ".jpg" && extension != ".tga" && extension != ".bmp")
            continue;
        if (!Group.empty() && file.Group != Group)
            continue;
        const std::string name = UpToFirstDot(file.Name);
        if (!ExcludePrefix.empty() && StartsWith(file.Name, ExcludePrefix))
            continue;
        if (!Package.FStream)
            continue; // a package that failed to load has nothing to read
        Package.SeekToFile(file.Name);
        // Starts at 0 because no entry exists yet; the loader fills this local and AddTextureByID
        // then makes the entry.
        uint32_t texture = 0;
        if (extension == ".jpg" || extension == ".tga") {
            const bool loaded = NamingFile(file.Name, [&] {
                if (extension == ".jpg")
                    return LoadJpgImageFromStream(*Package.FStream, texture, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false,
                        file.Name);
                PackageEntrySize = Package.GetEntrySize(file.Name);
                return LoadTgaImageFromStream(*Package.FStream, texture, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
            });
            AddTextureByID(texture, name);
            if (!loaded)
                FInfo.back() = EmptyInfo(); // not the picture LastUpload still describes
        } else {
            // A bitmap goes through a temporary file in the current directory, because the package
            // overload of AddTexture takes only JPG and TGA.
            const std::string temporary = "_tmp" + extension;
            Package.ExtractToFile(file.Name, temporary);
            try {
                AddTexture(temporary, name, false);
            } catch (...) {
                std::error_code ec;
                // The error_code form does not throw for a file that cannot be removed, so the
                // load's own exception is the one passed on.
                std::filesystem::remove(temporary, ec);
                throw;
            }
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
        }
    }
}

// The signed 64-bit result holds every 32-bit format or id and still leaves -1 free to mean no
// answer.
int64_t TTextureManager::GetTextureInfo(const std::string& Name, uint16_t What) const
{
    const TTextureInfo* info = Find(Name);
    if (!info)
        return -1;
    switch (What) {
    case 1: return info->Format;
    case 2: return info->Width;
    case 3: return info->Height;
    case 4: return info->TexID;
    default: return -1;
    }
}

void TTextureManager::BindTexture(const std::string& Name, uint32_t TextureUnit)
{
    int index = IndexOf(Name);
    // The full name is tried first, so a texture listed with its dot wins over the shortened name.
    if (index < 0 && Name.find('.') != std::string::npos)
        index = IndexOf(UpToFirstDot(Name));
    if (index < 0)
        return;
    const TTextureInfo& info = FInfo[static_cast<size_t>(index)];
    // The unit must be chosen first, as the enable and the bind below act on the active unit.
    glActiveTexture(TextureUnit);
    glEnable(info.Target);
    glBindTexture(info.Target, FTexIDs[static_cast<size_t>(index)]);
    // Fragments with alpha of 0.1 or less are dropped for RGBA. Other formats switch the test off,
    // or it would carry over from an RGBA texture bound earlier.
    if (info.Format == GL_RGBA) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.1f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

void TTextureManager::Clear()
{
    for (const TTextureInfo& info : FInfo) {
        const GLuint id = info.TexID;
        glDeleteTextures(1, &id);
    }
    // The lists and the name map are emptied together because they share indexes; an index a
    // caller kept from before means nothing afterwards.
    FInfo.clear();
    FTexIDs.clear();
    FNames.clear();
    FIndex.clear();
}

void TTextureManager::DrawTexture(const std::string& Name, float X, float Y, float Z)
{
    glActiveTexture(GL_TEXTURE0_ARB);
    const TTextureInfo* info = Find(Name);
    if (!info)
        return;
    glEnable(info->Target);
    glBindTexture(info->Target, info->TexID);
    // One texel covers one unit: a 64 x 32 picture at X = 10, Y = 0 spans x 10 to 74 and y 0 to
    // 32.
    Quad(0, 1, 0, 1, X, X + info->Width, Y, Y + info->Height, Z);
}

void TTextureManager::DrawTextureCentered(const std::string& Name, float X, float Y, float Z, float Scale)
{
    glActiveTexture(GL_TEXTURE0_ARB);
    const TTextureInfo* info = Find(Name);
    if (!info)
        return;
    glEnable(info->Target);
    glBindTexture(info->Target, info->TexID);
    // Half the scaled size lies on each side of the centre: width 64 at Scale 2 gives halfW 64, so
    // 128 units across.
    const float halfW = info->Width * Scale / 2, halfH = info->Height * Scale / 2;
    Quad(0, 1, 0, 1, X - halfW, X + halfW, Y - halfH, Y + halfH, Z);
}

void TTextureManager::DrawTextureSized(const std::string& Name, float X, float Y, float Z, float W, float H)
{
    // Looked up before any OpenGL call, so an unknown name leaves the active unit as it was.
    const TTextureInfo* info = Find(Name);
    if (!info)
        return;
    glActiveTexture(GL_TEXTURE0_ARB);
    glEnable(info->Target);
    glBindTexture(info->Target, info->TexID);
    Quad(0, 1, 0, 1, X, X + W, Y, Y + H, Z);
}

// Draws on whichever unit is active and takes TexID as a 2D texture, without consulting the list.
void TTextureManager::DrawTextureID(uint32_t TexID, float X, float Y, float Z, float W, float H)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TexID);
    Quad(0, 1, 0, 1, X, X + W, Y, Y + H, Z);
}

// Enables nothing, so the caller must already have GL_TEXTURE_2D enabled on the active unit.
void TTextureManager::DrawTextureIDPart(uint32_t TexID, float X, float Y, float Z, float W, float H, float S0, float S1,
    float T0, float T1)
{
    glBindTexture(GL_TEXTURE_2D, TexID);
    Quad(S0, S1, T0, T1, X, X + W, Y, Y + H, Z);
}

// S0 to S1 and T0 to T1 choose the part of the picture, while W and H give its drawn size: X = 50
// with W = 100 spans 0 to 100. The caller must have the texture's target enabled.
void TTextureManager::DrawTexturePartCentered(const std::string& Name, float X, float Y, float Z, float W, float H,
    float S0, float S1, float T0, float T1)
{
    const TTextureInfo* info = Find(Name);
    if (!info)
        return;
    glBindTexture(info->Target, info->TexID);
    Quad(S0, S1, T0, T1, X - W / 2, X + W / 2, Y - H / 2, Y + H / 2, Z);
}

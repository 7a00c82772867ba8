// The line-oriented text model format and the bones it describes.
#include "gl3ds.h"

#include "Streams.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// CR, LF and CR LF each end one line, and blank lines are kept because the reader counts lines by
// position. "a\r\n\nb" gives "a", "" and "b"; a line end at the very end of the text adds no empty
// line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // Steps over the LF of a CR LF pair, which would otherwise count as a second, empty
            // line and shift the lines after it.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',';
}

// Fields split at runs of blanks, tabs and commas; double quotes group a
// field and are removed.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t i = 0;
    while (true) {
        while (i < line.size() && IsSeparator(line[i]))
            ++i;
        if (i >= line.size())
            return fields;
        std::string field;
        bool quoted = false;
        for (; i < line.size() && (quoted || !IsSeparator(line[i])); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                field += line[i];
        }
        fields.push_back(field);
    }
}

std::string WithoutQuotes(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != '"')
            out += c;
    return out;
}

std::string Trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The whole trimmed text has to be a number: " +12 " gives 12, while "12x", an empty string and a
// value beyond 64 bits throw.
int64_t ToInteger(const std::string& text)
{
    const std::string s = Trimmed(text);
    // std::from_chars takes a leading minus but not a plus, so the plus is stepped over first.
    const char* begin = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        throw ConvertError("'" + text + "' is not a valid integer value");
    return value;
}

// "." is the decimal separator whatever the locale, so a file reads the same everywhere.
double ToReal(const std::string& text)
{
    const std::string s = Trimmed(text);
    const char* begin = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        throw ConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

int64_t InRange(int64_t value, int64_t low, int64_t high)
{
    if (value < low || value > high)
        throw RangeError();
    return value;
}

// Walks the lines with one cursor, FLine, which the Read methods share. NextLine advances before
// it reads, so FLine is always the line consumed last, and each Read method must consume exactly
// its own lines or the blocks after it are read out of step.
class TextReader {
public:
    TextReader(TAll3DSMesh& model, std::vector<std::string> lines) : FModel(model), FLines(std::move(lines)) {}

    void ReadAll();

private:
    const std::string& NextLine()
    {
        if (FLine + 1 >= FLines.size())
            throw RangeError("TAll3DSMesh->LoadTextFromStream->Unexpected end of the model text");
        return FLines[++FLine];
    }
    // Splits the next line and insists on at least the needed number of fields, so callers may
    // index below that number without a check. Further fields are ignored. FLine counts from zero,
    // hence the + 1 in the message.
    std::vector<std::string> NextFields(size_t needed)
    {
        std::vector<std::string> fields = SplitFields(NextLine());
        if (fields.size() < needed)
            throw ConvertError("TAll3DSMesh->LoadTextFromStream->Missing field in line " + std::to_string(FLine + 1));
        return fields;
    }
    // A count of blocks or lines; each needs at least one line of what is left.
    size_t NextCount() { return Count(ToInteger(NextLine())); }
    // Keeps a corrupt count from driving a huge resize, by bounding it with the lines from the
    // cursor to the end. This is only an upper limit: with 10 lines and FLine at 3, a count of 8
    // throws here, and a smaller shortage shows when NextLine runs out.
    size_t Count(int64_t n)
    {
        InRange(n, 0, std::numeric_limits<int32_t>::max());
        if (static_cast<size_t>(n) > FLines.size() - FLine)
            throw RangeError("TAll3DSMesh->LoadTextFromStream->Count beyond the end of the model text");
        return static_cast<size_t>(n);
    }
    float Real(const std::string& s) { return static_cast<float>(ToReal(s)); }
    // The range check comes before the cast, which would otherwise wrap 65536 to 0.
    uint16_t Index(const std::string& s) { return static_cast<uint16_t>(InRange(ToInteger(s), 0, 65535)); }
    bool Header(const std::string& header, int64_t& value);

    void ReadMesh(T3DSMesh& mesh);
    void ReadMaterial(T3DSMaterial& material);
    void ReadBone(T3DSBone& bone);
    std::vector<TBoneKey> ReadKeys();

    TAll3DSMesh& FModel;
    std::vector<std::string> FLines;
    size_t FLine = 0;
};

// Tests the current line without moving the cursor. The header must stand at the very start; what
// is left after removing it has to be a whole integer, so "Frames: 30" gives 30 and "Frames: 30 x"
// throws. On false, value is untouched.
bool TextReader::Header(const std::string& header, int64_t& value)
{
    const std::string& line = FLines[FLine];
    if (line.compare(0, header.size(), header) != 0)
        return false;
    std::string rest = line;
    for (size_t at = rest.find(header); at != std::string::npos; at = rest.find(header))
        rest.erase(at, header.size());
    value = ToInteger(rest);
    return true;
}

void TextReader::ReadAll()
{
    // A block reader leaves FLine on the last line it consumed, and the loop's increment then
    // moves to the line after it. Lines that match no header are passed over.
    for (FLine = 0; FLine + 1 < FLines.size(); ++FLine) {
        int64_t n = 0;
        if (Header("Frames: ", n))
            FModel.FFrameCount = static_cast<int32_t>(InRange(n, INT32_MIN, INT32_MAX));
        // "Frames: 30" does not match here, because its sixth character is an s and not the colon.
        if (Header("Frame: ", n))
            FModel.FCurrentFrame = static_cast<int32_t>(InRange(n, INT32_MIN, INT32_MAX));
        if (Header("Meshes: ", n)) {
            const size_t count = Count(n);
            FModel.FMeshCount = static_cast<uint32_t>(count);
            FModel.FMeshes.resize(count);
            for (auto& mesh : FModel.FMeshes) {
                mesh = std::make_unique<T3DSMesh>(&FModel);
                ReadMesh(*mesh);
            }
        }
        if (Header("Materials: ", n)) {
            const size_t count = Count(n);
            FModel.FMaterialCount = static_cast<uint32_t>(count);
            // Materials are numbered from 1, so one extra slot is made and slot 0 is not filled
            // here. ReadMesh relies on this numbering when it stores material + 1, with 0 meaning
            // no material.
            FModel.FMaterials.resize(count + 1);
            for (size_t i = 1; i <= count; ++i) {
                FModel.FMaterials[i] = std::make_unique<T3DSMaterial>(&FModel);
                ReadMaterial(*FModel.FMaterials[i]);
            }
        }
        if (Header("Bones: ", n)) {
            const size_t count = Count(n);
            FModel.FBoneCount = static_cast<uint32_t>(count);
            FModel.FBones.resize(count);
            for (auto& bone : FModel.FBones) {
                bone = std::make_unique<T3DSBone>(&FModel);
                ReadBone(*bone);
            }
        }
    }
}

// Reads one mesh: a header line, then three counted lists, of vertices, normals and triangles. The
// order is fixed, since each count is simply the next line.
void TextReader::ReadMesh(T3DSMesh& mesh)
{
    const std::string header = NextLine();
    // The name ends at the first blank, even one inside quotes. The material number is whatever
    // follows the second blank: "Box" 0 2 gives the name Box and material 2. With fewer than two
    // blanks the empty string goes to ToInteger, which throws.
    mesh.FMeshName = WithoutQuotes(header.substr(0, header.find(' ')));
    const std::string unquoted = WithoutQuotes(header);
    const size_t first = unquoted.find(' ');
    const size_t second = first == std::string::npos ? first : unquoted.find(' ', first + 1);
    // The upper limit is 65534 because material + 1 is stored in 16 bits below; -1 becomes 0 and
    // 65534 becomes 65535.
    const int64_t material =
        InRange(ToInteger(second == std::string::npos ? std::string() : unquoted.substr(second + 1)), -1, 65534);

    const size_t v = NextCount();
    mesh.FVertexCount = static_cast<int32_t>(v);
    mesh.FVertices.resize(v);
    mesh.FTexCoords.resize(v);
    mesh.FBoneIndices.resize(v);
    for (size_t i = 0; i < v; ++i) {
        // Field 0 is required but not used; 1 to 3 are the position, 4 and 5 the texture
        // coordinates and 6 the bone number.
        const auto f = NextFields(7);
        mesh.FVertices[i] = MakeVector(static_cast<float>(double(Real(f[1])) * ModelVertexScale),
            static_cast<float>(double(Real(f[2])) * ModelVertexScale),
            static_cast<float>(double(Real(f[3])) * ModelVertexScale));
        // The second texture coordinate is turned over, so 0.25 in the file is stored as 0.75.
        mesh.FTexCoords[i] = TTexCoord{Real(f[4]), static_cast<float>(1.0 - double(Real(f[5])))};
        mesh.FBoneIndices[i] = static_cast<int32_t>(InRange(ToInteger(f[6]), INT32_MIN, INT32_MAX));
    }
    const size_t m = NextCount();
    mesh.FNormals.resize(m);
    for (TVector3& n : mesh.FNormals) {
        const auto f = NextFields(3);
        n = MakeVector(Real(f[0]), Real(f[1]), Real(f[2]));
    }
    const size_t k = NextCount();
    // Both index arrays hold three entries per triangle, so corner c of triangle i is at 3 * i + c
    // in each; corner 1 of triangle 2 is entry 7.
    mesh.FIndices.resize(3 * k);
    mesh.FNormalIndices.resize(3 * k);
    mesh.FIndexCount = static_cast<uint32_t>(3 * k);
    for (size_t i = 0; i < k; ++i) {
        // Field 0 is required but not used. Fields 1 to 3 index the vertices and 4 to 6 the
        // normals, which lets corners share a vertex and still have different normals.
        const auto f = NextFields(7);
        for (size_t c = 0; c < 3; ++c) {
            mesh.FIndices[3 * i + c] = Index(f[1 + c]);
            mesh.FNormalIndices[3 * i + c] = Index(f[4 + c]);
        }
    }
    if (k > 0) {
        // The format gives one material per mesh, so every triangle gets the same number and there
        // is a single group name, left empty for material -1.
        mesh.FFaceMaterials.assign(k, static_cast<uint16_t>(material + 1));
        mesh.FGroupNames = {material == -1 ? std::string() : std::to_string(material)};
    }
}

void TextReader::ReadMaterial(T3DSMaterial& material)
{
    material.FMaterialName = WithoutQuotes(NextLine());
    float* colours[3] = {material.FAmbient, material.FDiffuse, material.FSpecular};
    for (float* colour : colours) {
        const auto f = NextFields(3);
        for (int c = 0; c < 3; ++c)
            colour[c] = Real(f[c]);
    }
    material.FAmbientTarget = material.FDiffuseTarget = material.FSpecularTarget = true;
    // The format has no opacity; its materials draw opaque rather than invisible.
    material.FOpacity = 1.0f;
    // These three lines are not used but must be consumed, or the texture name would be read from
    // the wrong line. The same goes for the one line after the texture name.
    for (int skipped = 0; skipped < 3; ++skipped)
        NextLine();
    material.FTextureFile = WithoutQuotes(NextLine());
    material.FHasTexture = !material.FTextureFile.empty();
    NextLine();
}

std::vector<TBoneKey> TextReader::ReadKeys()
{
    std::vector<TBoneKey> keys(NextCount());
    for (TBoneKey& key : keys) {
        const auto f = NextFields(4);
        const double time = std::nearbyint(ToReal(f[0])); // halves to even
        // The test is written as a negated range so that not-a-number, which fails every
        // comparison, is rejected along with times that do not fit 32 unsigned bits.
        if (!(time >= 0.0 && time <= 4294967295.0))
            throw RangeError();
        key = TBoneKey{static_cast<uint32_t>(time), Real(f[1]), Real(f[2]), Real(f[3])};
    }
    return keys;
}

// The lines come as name, parent name, pose, position keys and rotation keys. In the pose line
// field 0 is not used, 1 to 3 are the position and 4 to 6 the rotation. The parent is kept by name
// only and looked up later in CalculateAbsolute.
void TextReader::ReadBone(T3DSBone& bone)
{
    bone.FBoneName = WithoutQuotes(NextLine());
    bone.FParentName = WithoutQuotes(NextLine());
    const auto f = NextFields(7);
    for (int i = 0; i < 3; ++i) {
        bone.FPosition[i] = Real(f[1 + i]);
        bone.FRotation[i] = Real(f[4 + i]);
    }
    bone.FPositionKeys = ReadKeys();
    bone.FPositionKeyCount = static_cast<int32_t>(bone.FPositionKeys.size());
    bone.FRotationKeys = ReadKeys();
    bone.FRotationKeyCount = static_cast<int32_t>(bone.FRotationKeys.size());
}

// Reads from the stream's current position to its end, not from its beginning.
std::string ReadWholeStream(TStream& stream)
{
    std::string text(static_cast<size_t>(stream.Remaining()), '\0');
    stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    return text;
}

} // namespace

void TAll3DSMesh::LoadTextFromFile(const std::string& FileName)
{
    FFormat = 2;
    TFileStream stream(FileName, TFileStream::Mode::OpenRead);
    LoadTextFromStream(stream);
}

// The steps depend on each other: bones need their names and poses read, and the vertices need
// finished bone matrices. An exception while reading leaves the model with whatever had been
// stored by then.
void TAll3DSMesh::LoadTextFromStream(TStream& Stream)
{
    TextReader(*this, SplitLines(ReadWholeStream(Stream))).ReadAll();
    for (size_t i = 1; i <= FMaterialCount; ++i) {
        T3DSMaterial& material = Material(i);
        material.FTextureID = -1;
        material.LoadTexture();
    }
    // Bones are worked out in file order, and each one uses its parent's matrix as it is at that
    // moment, so a parent has to come before its children in the file.
    for (size_t i = 0; i < FBoneCount; ++i)
        Bone(i).CalculateAbsolute();
    TransformVerticesToBones();
}

// Rewrites vertices in place, from model space into the space of their bone. It must run once per
// load, after the bone matrices are set; a second run would take the bone's pose out again.
void TAll3DSMesh::TransformVerticesToBones()
{
    for (size_t index = 0; index < FMeshCount; ++index) {
        T3DSMesh& mesh = Mesh(index);
        if (mesh.FIndexCount == 0)
            continue;
        for (size_t j = 0; j < static_cast<size_t>(std::max(mesh.FVertexCount, 0)); ++j) {
            const int32_t b = CheckedAt(mesh.FBoneIndices, j);
            // -1 marks a vertex without a bone, which stays in model space. Other negative numbers
            // throw before the cast to size_t could turn them into huge indices.
            if (b == -1)
                continue;
            if (b < 0)
                throw RangeError();
            const clsMatrix& m = Bone(static_cast<size_t>(b)).FAbsolute;
            TVector3& v = CheckedAt(mesh.FVertices, j);
            float xyz[3] = {v.x, v.y, v.z};
            // The translation is undone before the rotation, the reverse of placing a point by
            // rotating and then translating it; the other order gives a different point.
            m.ApplyInverseTranslation(xyz);
            m.ApplyInverseRotation(xyz);
            v = MakeVector(xyz[0], xyz[1], xyz[2]);
        }
    }
}

// Returns the first bone whose name matches, with only the letters a to z compared without case,
// or null when there is none. With duplicate names the later bones cannot be found this way.
T3DSBone* FindBone(const TAll3DSMesh& Model, const std::string& Name)
{
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    const std::string wanted = upper(Name);
    for (const auto& bone : Model.FBones)
        if (bone && upper(bone->FBoneName) == wanted)
            return bone.get();
    return nullptr;
}

void T3DSBone::CalculateAbsolute()
{
    // A parent name that matches no bone gives null, just like an empty name, so such a bone is
    // treated as a root.
    FParent = FParentName.empty() ? nullptr : FindBone(*FOwner, FParentName);
    clsMatrix r;
    r.SetRotation(FRotation);
    r.SetTranslation(FPosition);
    if (!FParent) {
        FAbsolute.SetValues(r.FElements);
        return;
    }
    // Starts from the parent's matrix and multiplies the bone's own pose onto it. Matrix products
    // depend on order, so the two cannot be exchanged.
    FAbsolute.SetValues(FParent->FAbsolute.FElements);
    FAbsolute.MultiplyBy(r);
}

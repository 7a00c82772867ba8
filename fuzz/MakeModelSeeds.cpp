// Writes seed inputs for the model fuzz targets into <dir>/model_3ds and
// <dir>/model_text.
#include "ModelTestFiles.h"

#include <filesystem>
#include <fstream>

namespace {
// The stream is a temporary, so the file is flushed and closed when the statement ends. Binary
// mode keeps each byte as given, line ends included.
void Put(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::filesystem::path root = argv[1];
    // Both directories must exist before the first Put, as an output stream creates a file but not
    // its directory.
    std::filesystem::create_directories(root / "model_3ds");
    std::filesystem::create_directories(root / "model_text");
    using namespace ModelFiles;
    Put(root / "model_3ds" / "square", RedSquare());
    Put(root / "model_3ds" / "sphere", RedSphere(3, 4));
    const TChunk keyframer{0xB000, {}, {TChunk{0xB002, {}, {TChunk{0xB013, F32(1) + F32(2) + F32(3), {}}}}}};
    // The keyframer bytes are appended to File3DS's result, so they follow what it wrote and are
    // not nested in it.
    Put(root / "model_3ds" / "textured",
        File3DS({Material("m", {TextureMap("skin.jpg"), ColourBytes(0xA020, 1, 2, 3), Transparency(30),
                                   TChunk{0xA081, {}, {}}})},
            {Object("o", {Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), TexCoords({{0, 0}, {1, 0}, {0, 1}}),
                             Faces({{0, 1, 2}}, {Group({"m", {0}})})})})
            + Write(keyframer));
    // Each list is led by its count, such as 3 before the three lines that start with 0, so the
    // two must change together. "ROOT" differs from the first bone's "Root" only in case.
    Put(root / "model_text" / "boned",
        "Frames: 10\nFrame: 1\nMeshes: 1\n\"body\" 0 0\n3\n0 1 2 3 0.25 0.75 0\n0 4 5 6 0 0 1\n0 7 8 9 1 1 -1\n"
        "2\n0 0 1\n0 1 0\n1\n0 0 1 2 1 0 1 9\n"
        "Materials: 1\n\"skin\"\n0.1 0.2 0.3\n0.4 0.5 0.6\n0.7 0.8 0.9\nx\nx\nx\n\"skin.tga\"\nx\n"
        "Bones: 2\n\"Root\"\n\"\"\n0 1 0 0 0 0 0\n1\n0.5 1 2 3\n1\n1.5 0 0 0\n"
        "\"arm\"\n\"ROOT\"\n0 0 1 0 0 0 1.57\n0\n0\nend\n");
    return 0;
}

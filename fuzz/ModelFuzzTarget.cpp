// libFuzzer programs for the two model readers. DWORP_MODEL_FORMAT 1 feeds
// the bytes to the 3DS stream reader, 2 to the text reader; the loaded model
// then goes through everything that walks its indices. Drawing runs without a
// GL context, where every GL call does nothing.
#include "Error.h"
#include "MessageBox.h"
#include "Streams.h"
#include "gl3ds.h"
#include "glTextureManager.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("DWORP_NO_DIALOGS", "1", 1);
    MessageBox::SetHook(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TTextureManager textures; // fresh, so its event lines do not pile up
    ModelTextureManager = &textures;
    TAll3DSMesh model;
    model.FTextureDir = "/nonexistent-dworp-fuzz/"; // no texture file is ever found
    model.FFormat = DWORP_MODEL_FORMAT;
    TMemoryStream stream(data, size);
    try {
        model.LoadFromStream(stream);
        model.FHasTangents = true;
        model.CalculateTangents();
        model.Draw();
        model.DrawNormals();
        model.GenerateVBO();
        model.DrawBuffers();
    } catch (const DworpError&) {
        // Refusals are answers, not faults.
    }
    ModelTextureManager = nullptr;
    LoadMessages.clear();
    return 0;
}

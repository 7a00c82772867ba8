#pragma once

#include "DworpImpostors.h"
#include "WellsPicture.h"
#include "SceneryPicture.h"
#include "WellSpace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TDworpScenarioSet;

// Everything the cached pictures depend on; when any of it changes, they
// are drawn anew.
struct TFrameCacheKey {
    const TDworpScenarioSet* Set = nullptr;
    uint32_t Generation = 0; // of the set's scenery
    std::string Detail;
    std::string Language;
    int Width = 0, Height = 0; // of a well's viewport
    double Aspect = 1.0;
    bool FullScreen = false;
    bool ColourMarks = false;
    bool operator==(const TFrameCacheKey&) const = default;
};

// The GL state the scenery leaves behind; the reference frame draws its
// effects in it, so the fast frame puts it back after the cached scenery.
struct TSceneryAfterState {
    bool AlphaTest = false, Blend = false, Texture2D = false, CullFace = true, Lighting = true, DepthWrite = true;
    int AlphaFunc = 0, BlendSource = 0, BlendDestination = 0, CullMode = 0, BoundTexture = 0;
    float AlphaRef = 0.0f;
    float Colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    void Record();
    void Apply() const;
};

// The fast drawing path's caches for one well view: the scenery picture
// and the dworp pictures. Needs a current OpenGL context.
class TFrameCaches {
public:
    // Draws the scenery of the well in the current model-view and projection.
    using DrawSceneryFunction = std::function<void()>;

    // Makes the caches fit `key`, drawing the scenery anew when it changed;
    // false when this context cannot hold them (then nothing is cached).
    // `slotBoxes` tells the pixels a dworp covers at each slot.
    bool Prepare(const TFrameCacheKey& key,
        const std::function<std::vector<TDworpImpostors::TPixelBox>()>& slotBoxes,
        const DrawSceneryFunction& drawScenery);
    // Forgets the pictures; the next Prepare draws them anew. What a change
    // of the window's size or mode calls. The pictures' storage is kept for
    // them while the view keeps its size.
    void Invalidate();
    // Puts the scenery picture (only `part` of it when given) into the
    // framebuffer bound for drawing at (x, y); false (and the caches
    // unusable from then on) when OpenGL refuses the copy.
    bool CopyScenery(int x, int y, const TPixelRect* part = nullptr);

    TDworpImpostors& Impostors() { return FImpostors; }
    // The wells kept from frame to frame on large screens.
    TWellsPicture& Kept() { return FKept; }
    const TSceneryAfterState& AfterScenery() const { return FAfterScenery; }
    // How often the caches were drawn anew: pictures made from them are
    // stale when it changed.
    int Builds() const { return FBuilds; }
    // Whether the next scenery copy is the first since the pictures were
    // made, the one that shows whether the frame's framebuffer takes it.
    bool CopyUnchecked() const { return FCheckCopy; }
    bool Usable() const { return !FBroken; }

private:
    bool FBroken = false;
    bool FChecked = false;
    bool FValid = false;
    bool FCheckCopy = false;
    int FBuilds = 0;
    TFrameCacheKey FKey;
    std::unique_ptr<TSceneryPicture> FScenery;
    TDworpImpostors FImpostors;
    TSceneryAfterState FAfterScenery;
    TWellsPicture FKept;
};

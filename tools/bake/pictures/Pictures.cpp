/*
 * Runs the picture bakers one after another, handing each the same context.
 */
#include "Pictures.h"

void BakePictures(const BakeContext& ctx)
{
    BakeTitle(ctx);
    BakeIcons(ctx);
    BakeStoryEnd(ctx);
    BakeRefmaps(ctx);
    BakeLanguages(ctx);
    BakeScreenPreviews(ctx);
}

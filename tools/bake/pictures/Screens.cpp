// Preview only: the menu pages and game overlays put together the way the
// game places the pictures, to judge their sizes and legibility.
#include "Pictures.h"

#include "Output.h"
#include "Text.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Takes the centre of the picture instead of its top-left corner: one 100 pixels wide placed at x
// = 242 starts at 192. Language pictures of different widths therefore line up on a common axis.
void Centered(Canvas& screen, const Canvas& picture, float x, float y)
{
    screen.Draw(picture, static_cast<int>(std::lround(x - picture.Width() / 2.0f)),
        static_cast<int>(std::lround(y - picture.Height() / 2.0f)));
}

// The additive band of the menu's chosen row with its two black lines.
void HighlightBar(Canvas& screen, float y, float height, float width, float x)
{
    for (int py = static_cast<int>(y - height / 2); py < static_cast<int>(y + height / 2); ++py) {
        // The added light is weakest along the middle of the band and rises to 0.3 at its edges.
        // For a 40-pixel band around 500, row 480 gets 19.5 / 20 * 0.3, about 0.29.
        const float k = std::fabs(py + 0.5f - y) / (height / 2) * 0.3f;
        for (int px = static_cast<int>(x); px < static_cast<int>(x + width); ++px)
            screen.AddLight(px, py, Color{1, 1, 1, 1}, k);
    }
    // The lines lie inside the band and are filled after the light, which would otherwise turn
    // them grey.
    screen.FillRect(x, y - height / 2, x + width, y - height / 2 + 2, Color{0, 0, 0, 1});
    screen.FillRect(x, y + height / 2 - 2, x + width, y + height / 2, Color{0, 0, 0, 1});
}

// The game's main font is drawn with a plain shadow; close enough for a preview.
void GameText(Canvas& screen, const std::string& text, float x, float y, float scale)
{
    TextStyle style;
    style.size = 12.5f * scale;
    style.shadow = Color{0, 0, 0, 0.5f};
    // Rounded to whole pixels: scale 1 and 1.5 both give 2, scale 2 gives 3 and scale 3 gives 5.
    style.shadowDx = style.shadowDy = static_cast<int>(std::lround(1.5f * scale));
    // The text is drawn 11 * scale below the given y, so a line asked for at 685 with scale 2 goes
    // to 707.
    DrawText(screen, text, x, y + 11 * scale, style);
}

// Starts from the title picture and draws the rows over it. Each y in the table is the middle of a
// row, and one row is shown as the chosen one.
Canvas MainMenu(bool german)
{
    Canvas screen = TitlePicture();
    const struct {
        const char* name;
        float y;
    } rows[] = {{"continue", 350}, {"ngame", 450}, {"storymode", 500}, {"splitscreen", 550}, {"hiscore", 600},
        {"quit", 700}};
    for (const auto& row : rows) {
        // The name is wrapped in a string because comparing two char pointers would compare
        // addresses. The bar comes before the label, so that neither its light nor its black lines
        // cover the text.
        if (std::string(row.name) == "storymode") {
            HighlightBar(screen, row.y, 40, 1024, 0);
            Centered(screen, IconPicture("menuarrows"), 800, row.y);
        }
        Centered(screen, LanguagePicture(row.name, german), 242, row.y);
    }
    return screen;
}

// Works like MainMenu, but adds the caption, a 256 x 256 square with the scenario's name on it,
// and a second column with the current values.
Canvas NewGameMenu(bool german)
{
    Canvas screen = TitlePicture();
    screen.Draw(LanguagePicture("caption_freeplay", german), 10, 10);
    screen.FillRect(124, 165, 380, 421, Color{0.2f, 0.35f, 0.2f, 1});
    GameText(screen, "Forest", 215, 350, 1.5f);
    const struct {
        const char* name;
        float y;
    } rows[] = {{"choosescenario", 450}, {"difficulty", 500}, {"startlevel", 550}, {"startgame", 650}, {"back", 700}};
    for (const auto& row : rows) {
        if (std::string(row.name) == "difficulty") {
            HighlightBar(screen, row.y, 40, 1024, 0);
            Centered(screen, IconPicture("menuarrows"), 800, row.y);
        }
        Centered(screen, LanguagePicture(row.name, german), 242, row.y);
    }
    // The values repeat the y of the rows they belong to, 500 for "difficulty" and 550 for
    // "startlevel". Moving a row in the table means moving its value here as well.
    Centered(screen, LanguagePicture("middle", german), 600, 500);
    Centered(screen, LanguagePicture("number_3", german), 600, 550);
    return screen;
}

// The new-game page of a match against the computer, its "Player 2" row marked.
Canvas MatchMenu(bool german)
{
    Canvas screen = TitlePicture();
    screen.Draw(LanguagePicture("caption_splitscreen", german), 10, 10);
    screen.FillRect(124, 165, 380, 421, Color{0.2f, 0.35f, 0.2f, 1});
    GameText(screen, "Forest", 215, 350, 1.5f);
    const struct {
        const char* name;
        float y;
    } rows[] = {{"choosescenario", 450}, {"difficulty", 500}, {"startlevel", 550}, {"player2", 600}, {"startgame", 650},
        {"back", 700}};
    for (const auto& row : rows) {
        if (std::string(row.name) == "player2") {
            HighlightBar(screen, row.y, 40, 1024, 0);
            Centered(screen, IconPicture("menuarrows"), 800, row.y);
        }
        Centered(screen, LanguagePicture(row.name, german), 242, row.y);
    }
    // As in NewGameMenu these follow the rows by hand: 500, 550 and, for "player2", 600.
    Centered(screen, LanguagePicture("easy", german), 600, 500);
    Centered(screen, LanguagePicture("number_0", german), 600, 550);
    Centered(screen, LanguagePicture("opponent_normal", german), 560, 600);
    return screen;
}

// Lays two lists side by side, each with a header strip and a body 440 pixels wide, and fills both
// in one loop because their rows share the same heights.
Canvas HighScores(bool german)
{
    Canvas screen = TitlePicture();
    screen.Draw(LanguagePicture("hiscoretitle", german), 30, 30);
    for (const float x : {50.0f, 520.0f}) {
        screen.FillRect(x, 105, x + 440, 145, Color{0, 0, 0, 0.5f});
        screen.FillRect(x, 155, x + 440, 620, Color{0, 0, 0, 0.5f});
    }
    screen.Draw(LanguagePicture("hiscore_title1", german), 52, 102);
    screen.Draw(LanguagePicture("hiscore_title2", german), 522, 102);
    const Canvas dworp = IconPicture("dworp").Resized(16, 16);
    for (int i = 0; i < 20; ++i) {
        // Twenty rows of 22 pixels run from 165 to 583, which stays within the body's lower edge
        // at 620.
        const float y = 165 + 22.0f * i;
        // The third row is marked as the player's entry. Its bar is centred on 222 and ends at x =
        // 490, so it covers the left list only, and it is drawn before the row's text.
        if (i == 2) {
            screen.Draw(dworp, 30, static_cast<int>(170 + 22 * i));
            HighlightBar(screen, 178 + 22.0f * i, 24, 490, 0);
        }
        GameText(screen, std::to_string(i + 1), 60, y, 1.5f);
        GameText(screen, "Herr von Dworpel", 110, y, 1.5f);
        // Falls from 1900 in the first row to 0 in the last, so the sample list is in ranked
        // order.
        GameText(screen, std::to_string((19 - i) * 100), 370, y, 1.5f);
        GameText(screen, std::to_string(i + 1), 530, y, 1.5f);
        GameText(screen, "Herr von Dworpel", 580, y, 1.5f);
        GameText(screen, "16:40", 850, y, 1.5f);
    }
    return screen;
}

// The entry flag picks between the two endings: a prompt with a half-typed name below it, or a
// single message centred on the 768-pixel height.
Canvas StoryEnd(bool german, bool entry)
{
    Canvas screen = StoryEndPicture();
    screen.Draw(LanguagePicture("storyend_caption", german), 20, 20);
    if (entry) {
        Centered(screen, LanguagePicture("storyend_entry", german), 512, 320);
        GameText(screen, "Dworpel_", 250, 420, 3);
    } else {
        Centered(screen, LanguagePicture("storyend_noentry", german), 512, 384);
    }
    return screen;
}

// The caption is a language picture, while the progress line is plain game text and so needs its
// own choice of language here.
Canvas Loading(bool german)
{
    Canvas screen = TitlePicture();
    screen.Draw(LanguagePicture("loading", german), 10, 620);
    GameText(screen, german ? "Lade Texturen" : "Loading textures", 40, 685, 2);
    return screen;
}

// The start page of a story level.
Canvas StoryLevel(bool german)
{
    Canvas screen = TitlePicture();
    screen.FillRect(80, 240, 336, 496, Color{0.2f, 0.35f, 0.2f, 1});
    // Scaled once and drawn twice, beside the level's time and beside the total.
    const Canvas watch = IconPicture("stopwatch").Resized(16, 16);
    screen.Draw(watch, 60, 640);
    GameText(screen, "2:0'0", 80, 640, 1);
    screen.Draw(IconPicture("dworp").Resized(16, 16), 60, 660);
    GameText(screen, "40", 80, 660, 1);
    screen.Draw(watch, 300, 640);
    GameText(screen, "Total = ", 320, 640, 1);
    GameText(screen, "3:12'480", 380, 640, 1);
    GameText(screen, german ? "Szenario 1 : Wald" : "Scenario 1 : Forest", 40, 600, 2);
    GameText(screen, german ? "RETURN druecken um den Level zu starten!" : "Press ENTER to start the level!", 40, 685, 2);
    return screen;
}

// The 640 x 480 game screen with a stand-in for the 3-D scene.
Canvas GameScreen()
{
    Canvas screen(640, 480, Color{0, 0, 0, 1});
    screen.VerticalGradient({{0, Hex(0x3A5A8A)}, {1, Hex(0x2A4A2A)}});
    screen.FillRect(250, 40, 390, 440, Color{0.1f, 0.1f, 0.15f, 0.6f});
    return screen;
}

// Uses the smaller game screen, so its centre line is x = 320 instead of the 512 of the
// title-sized pages.
Canvas GameOver(bool german)
{
    Canvas screen = GameScreen();
    Centered(screen, LanguagePicture("gameover", german), 320, 200);
    Centered(screen, LanguagePicture("entername", german), 320, 250);
    GameText(screen, "Dworpel_", 220, 280, 2);
    return screen;
}

// Gathers overlays with different purposes on one screen, spaced vertically so that each can be
// judged without covering the next.
Canvas Overlays(bool german)
{
    Canvas screen = GameScreen();
    Centered(screen, LanguagePicture("pause", german), 320, 100);
    Centered(screen, LanguagePicture("levelup", german), 320, 240);
    Centered(screen, LanguagePicture("nohiscore", german), 320, 330);
    // Both halves of "playerwin" as the two-player frame stretches them.
    const Canvas win = LanguagePicture("playerwin", german);
    // The lower half of the picture goes on top. Each half shrinks to half its width but only to
    // about two thirds of its height, and with centres 45 pixels apart the 43-pixel strips do not
    // touch.
    Centered(screen, win.Cropped(0, 64, 1024, 64).Resized(512, 43), 320, 400);
    Centered(screen, win.Cropped(0, 0, 1024, 64).Resized(512, 43), 320, 445);
    return screen;
}

} // namespace

// Saves ten screens for each language. The same flag chooses the folder and the pictures, so the
// two cannot disagree.
void BakeScreenPreviews(const BakeContext& ctx)
{
    // Without a preview folder nothing is composed at all, which spares a normal bake the work.
    if (ctx.previewDir.empty())
        return;
    for (const bool german : {false, true}) {
        const std::string dir = std::string("screens/") + (german ? "Deutsch" : "English") + "/";
        SavePreview(ctx, dir + "menu_main", MainMenu(german));
        SavePreview(ctx, dir + "menu_newgame", NewGameMenu(german));
        SavePreview(ctx, dir + "menu_newgame_match", MatchMenu(german));
        SavePreview(ctx, dir + "menu_hiscores", HighScores(german));
        SavePreview(ctx, dir + "storyend_entry", StoryEnd(german, true));
        SavePreview(ctx, dir + "storyend_noentry", StoryEnd(german, false));
        SavePreview(ctx, dir + "loading", Loading(german));
        SavePreview(ctx, dir + "story_level", StoryLevel(german));
        SavePreview(ctx, dir + "game_over", GameOver(german));
        SavePreview(ctx, dir + "game_overlays", Overlays(german));
    }
}

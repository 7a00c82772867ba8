// The pictures with text, one set per language. Each is sized for the way
// the game draws it: menu rows at their native size on the 1024 x 768 menu
// (rows 50 units apart), overlays at their native size on the 640 x 480
// game screen, "playerwin" squeezed into 512 x 42.5 per half.
#include "Pictures.h"

#include "Output.h"
#include "Package.h"
#include "Text.h"

#include <string>
#include <vector>

namespace {

// Paints the lettering of the menus, overlays and messages in English and German and writes it
// out. Most pictures are rows of one table: a row's look becomes a TextStyle in StyleOf, Render
// applies the row's own size, and PlaceText shrinks the lines to fit and centres them in a band.
// Pictures that mix two styles or hold two results are composed by their own functions, outside
// the table. BakeLanguages then writes English as loose TGA files and collects German into one
// package, while LanguagePicture paints a single picture by name.
enum class Look { Menu, Value, Caption, Info, LevelUp, GameOver, Pause, Winner, Heading };

// Returns the style by value, so a caller can change the size or outline of its copy without
// touching other pictures. The sizes here are upper limits, since PlaceText may shrink them.
TextStyle StyleOf(Look look)
{
    TextStyle s;
    // Shadow and gloss start from these shared values, and a look that doesn't set them keeps
    // them: Menu ends up with shadow 2, 3, blur 4 and gloss 0.3. Changing one here changes each
    // look that inherits it.
    s.shadowDx = 2;
    s.shadowDy = 3;
    s.shadowBlur = 4;
    s.gloss = 0.3f;
    switch (look) {
    case Look::Menu:
        s.size = 40;
        s.fill = {{0, Hex(0xFFF7B8)}, {0.5f, Hex(0xFFC62A)}, {1, Hex(0xF07212)}};
        s.outline = Hex(0x3A1A06);
        s.outlineWidth = 3;
        break;
    case Look::Value:
        s.size = 38;
        s.fill = {{0, Hex(0xFFFFFF)}, {0.5f, Hex(0xA8E6FF)}, {1, Hex(0x3A8AE8)}};
        s.outline = Hex(0x0A1C44);
        s.outlineWidth = 3;
        break;
    case Look::Caption:
        s.size = 72;
        s.fill = {{0, Hex(0xFFFBD0)}, {0.45f, Hex(0xFFD23A)}, {1, Hex(0xFF5E1A)}};
        s.outline = Hex(0x3B1202);
        s.outlineWidth = 5;
        s.shadowDx = 4;
        s.shadowDy = 5;
        s.shadowBlur = 6;
        s.gloss = 0.35f;
        break;
    case Look::Heading:
        s.size = 27;
        s.fill = {{0, Hex(0xFFFFFF)}, {0.6f, Hex(0xFFE9A0)}, {1, Hex(0xFFB53A)}};
        s.outline = Hex(0x2A1606);
        s.outlineWidth = 2.5f;
        s.shadowDx = 2;
        s.shadowDy = 2;
        s.shadowBlur = 3;
        s.gloss = 0.2f;
        break;
    case Look::Info:
        s.size = 30;
        s.fill = {{0, Hex(0xFFFFFF)}, {1, Hex(0xCFDCF2)}};
        s.outline = Hex(0x0E1626);
        s.outlineWidth = 2.5f;
        // Has to be set explicitly, or the shared 0.3 from above would stay.
        s.gloss = 0;
        break;
    case Look::LevelUp:
        s.size = 68;
        s.fill = {{0, Hex(0xF6FFB8)}, {0.5f, Hex(0x9CFF3A)}, {1, Hex(0x18A83A)}};
        s.outline = Hex(0x0A3210);
        s.outlineWidth = 5;
        s.shadowDx = 4;
        s.shadowDy = 5;
        s.shadowBlur = 6;
        break;
    case Look::GameOver:
        s.size = 60;
        s.fill = {{0, Hex(0xFFE4D4)}, {0.5f, Hex(0xFF5A3A)}, {1, Hex(0xA80E22)}};
        s.outline = Hex(0x360408);
        s.outlineWidth = 5;
        s.shadowDx = 4;
        s.shadowDy = 5;
        s.shadowBlur = 6;
        break;
    case Look::Pause:
        s.size = 68;
        s.fill = {{0, Hex(0xEAFFFF)}, {0.5f, Hex(0x70E2FF)}, {1, Hex(0x1C76DE)}};
        s.outline = Hex(0x06204A);
        s.outlineWidth = 5;
        s.shadowDx = 4;
        s.shadowDy = 5;
        s.shadowBlur = 6;
        break;
    case Look::Winner:
        // Both users of this look replace the size: "online_win" with 72 and PlayerWin with 58.
        s.size = 92;
        s.fill = {{0, Hex(0xFFFBD0)}, {0.45f, Hex(0xFFD23A)}, {1, Hex(0xFF7A1A)}};
        s.outline = Hex(0x3B1202);
        s.outlineWidth = 7;
        s.shadowDx = 5;
        s.shadowDy = 6;
        s.shadowBlur = 7;
        s.gloss = 0.35f;
        break;
    }
    return s;
}

// Where the text goes in its picture.
struct Placement {
    // A Left placement should give x as well, because the default x would anchor the text at the
    // picture's middle.
    Align align = Align::Center;
    // Only negative values mean the centre; 0 is a real position at the left edge.
    float x = -1;            // anchor x; -1: the picture's centre
    float bandTop = 0;       // the text is centred vertically in this band;
    float bandBottom = -1;   // -1: the picture's bottom
    // Tested with > 0, so 0 counts as not given too. The width limits the text but doesn't move
    // the anchor: a Left text may reach x + maxWidth.
    float maxWidth = -1;     // -1: the picture's width less a margin
};

// One picture with a single text style. The two trailing fields have defaults, so a row can stop
// after its German text. A row that wants only its own size still has to write {} for the
// placement first, as "replay_keys" does.
struct TextPicture {
    // Serves both as the key for LanguagePicture and as the file name without its extension, so it
    // must be unique and must not be "playerwin", "pause" or "replay_watching", which are handled
    // before the table.
    const char* name;
    int width, height;
    Look look;
    const char* english; // UTF-8; "\n" starts a second line
    const char* german;
    Placement place = {};
    // Replaces the look's size and scales the outline with it; shadow and gloss stay as the look
    // has them.
    float size = 0; // pixels per em; 0: the look's size
};

// The table is built on the first call and lives until the program ends, so callers may keep
// references to its rows.
const std::vector<TextPicture>& Pictures()
{
    // Centred on x 218 and at most 420 wide, the text stays between x 8 and 428. The band from 3
    // to 43 puts its middle at y 23, above the picture's own middle at 32.
    static const Placement headingBand{Align::Center, 218, 3, 43, 420};
    // Drawn centred at x 560 beside "Player 2": the text stays clear of
    // the row's name on the left and of the arrows on the right.
    static const Placement opponentValue{Align::Center, -1, 0, -1, 360};
    // Starts at x 4 and ends by x 194 at the latest, inside the 200 pixel wide pictures that use
    // it.
    static const Placement modeBand{Align::Left, 4, 0, -1, 190};
    // Both texts of a row share its look, placement and size, but each is fitted to the width by
    // itself. A longer German word can therefore come out smaller than the English one.
    static const std::vector<TextPicture> table = {
        {"loading", 512, 64, Look::Caption, "Loading...", "Lade...", {Align::Left, 30, 0, -1, 470}, 44},
        {"continue", 512, 64, Look::Menu, "Continue", "Weiterspielen"},
        {"ngame", 512, 64, Look::Menu, "New Game", "Neues Spiel"},
        {"storymode", 512, 64, Look::Menu, "Story Mode", "Storymodus"},
        {"splitscreen", 512, 64, Look::Menu, "Two Players", "Zwei Spieler"},
        {"hiscore", 512, 64, Look::Menu, "High Scores", "Bestenliste"},
        {"quit", 512, 64, Look::Menu, "Quit", "Beenden"},
        {"choosescenario", 512, 64, Look::Menu, "Choose Scenario", "Szenario wählen"},
        {"difficulty", 512, 64, Look::Menu, "Difficulty", "Schwierigkeit"},
        {"startlevel", 512, 64, Look::Menu, "Start Level", "Startlevel"},
        {"startgame", 512, 64, Look::Menu, "Start Game", "Spiel starten"},
        {"back", 512, 64, Look::Menu, "Back", "Zurück"},
        {"abandon_question", 1024, 64, Look::Menu, "Abandon the game in progress?", "Das laufende Spiel aufgeben?"},
        {"yes", 256, 64, Look::Menu, "Yes", "Ja"},
        {"no", 256, 64, Look::Menu, "No", "Nein"},
        {"easy", 256, 64, Look::Value, "Easy", "Leicht"},
        {"middle", 256, 64, Look::Value, "Medium", "Mittel"},
        {"hard", 256, 64, Look::Value, "Hard", "Schwer"},
        {"number_0", 256, 64, Look::Value, "0", "0"},
        {"number_1", 256, 64, Look::Value, "1", "1"},
        {"number_2", 256, 64, Look::Value, "2", "2"},
        {"number_3", 256, 64, Look::Value, "3", "3"},
        {"number_4", 256, 64, Look::Value, "4", "4"},
        {"number_5", 256, 64, Look::Value, "5", "5"},
        {"player2", 512, 64, Look::Menu, "Player 2", "Spieler 2"},
        {"opponent_person", 512, 64, Look::Value, "Person", "Mensch", opponentValue},
        {"opponent_easy", 512, 64, Look::Value, "Computer (easy)", "Computer (leicht)", opponentValue},
        {"opponent_normal", 512, 64, Look::Value, "Computer (normal)", "Computer (normal)", opponentValue},
        {"opponent_hard", 512, 64, Look::Value, "Computer (hard)", "Computer (schwer)", opponentValue},
        {"caption_freeplay", 512, 128, Look::Caption, "Free Play", "Freies Spiel", {Align::Left, 16, 0, -1, 410}},
        {"caption_splitscreen", 512, 128, Look::Caption, "Two Players", "Zwei Spieler", {Align::Left, 16, 0, -1, 410}},
        {"levelup", 512, 128, Look::LevelUp, "Level Up!", "Neuer Level!"},
        {"gameover", 512, 128, Look::GameOver, "Game Over", "Spiel vorbei"},
        {"entername", 512, 64, Look::Info, "Enter your name:", "Gib deinen Namen ein:"},
        {"nohiscore", 512, 64, Look::Info, "No high score this time", "Leider kein Highscore"},
        {"screenshotsaved", 512, 64, Look::Info, "Screenshot saved", "Bildschirmfoto gespeichert"},
        {"screenshotfailed", 512, 64, Look::Info, "Screenshot could not be saved",
            "Bildschirmfoto nicht gespeichert"},
        {"hiscoretitle", 512, 64, Look::Caption, "High Scores", "Bestenliste", {Align::Left, 8, 0, -1, 490}, 52},
        {"hiscore_title1", 512, 64, Look::Heading, "Free Play", "Freies Spiel", headingBand},
        {"hiscore_title2", 512, 64, Look::Heading, "Story Mode", "Storymodus", headingBand},
        {"storyend_caption", 1024, 128, Look::Caption, "Story Complete!", "Geschichte geschafft!",
            {Align::Center, 492, 0, -1, 960}},
        {"storyend_entry", 1024, 128, Look::Info,
            "Congratulations! Your time makes the list.\nType your name and press ENTER:",
            "Glückwunsch! Deine Zeit kommt in die Liste.\nGib deinen Namen ein und drücke RETURN:"},
        {"storyend_noentry", 1024, 128, Look::Info,
            "Well done! But your time is too slow\nfor the high score list. Press ENTER.",
            "Gut gemacht! Für die Bestenliste reicht\ndie Zeit leider nicht. Weiter mit RETURN."},
        {"replays", 512, 64, Look::Menu, "Replays", "Wiederholungen"},
        // Narrower than the high score caption: the longer German word must
        // stop short of the title's lettering.
        {"replaytitle", 512, 64, Look::Caption, "Replays", "Wiederholungen", {Align::Left, 8, 0, -1, 400}, 52},
        {"replay_none", 1024, 64, Look::Info, "No games recorded yet", "Noch keine Spiele aufgezeichnet"},
        {"replay_keys", 1024, 48, Look::Info, "ENTER watch     ESC back", "RETURN ansehen     ESC zurück", {}, 24},
        // The kinds of game in the list of recordings, at their own size.
        {"replay_single", 200, 32, Look::Heading, "Free Play", "Freies Spiel", modeBand, 22},
        {"replay_story", 200, 32, Look::Heading, "Story Mode", "Storymodus", modeBand, 22},
        {"replay_twoplayer", 200, 32, Look::Heading, "Two Players", "Zwei Spieler", modeBand, 22},
        {"replay_computer", 200, 32, Look::Heading, "Vs. Computer", "Gegen Computer", modeBand, 22},
        // The online match: its values of the "Player 2" row, its pages, the
        // question on Escape and the result.
        {"online_host", 512, 64, Look::Value, "Online: host", "Online: Gastgeber", opponentValue},
        {"online_join", 512, 64, Look::Value, "Online: join", "Online: beitreten", opponentValue},
        {"caption_online", 512, 128, Look::Caption, "Online Match", "Online-Spiel", {Align::Left, 16, 0, -1, 410}},
        {"online_address", 1024, 128, Look::Info,
            "Type the match code or the host's address (name or number, :port)\nand press ENTER. ESC goes back.",
            "Gib den Spielcode oder die Adresse des Gastgebers ein (Name oder\nNummer, :Port) und drücke RETURN. ESC geht zurück."},
        {"online_waiting", 1024, 64, Look::Menu, "Waiting for an opponent on port", "Warte auf einen Gegner an Port"},
        {"online_connecting", 1024, 64, Look::Menu, "Connecting to the host at", "Verbinde mit dem Gastgeber unter"},
        {"online_cancel", 512, 64, Look::Info, "ESC cancels", "ESC bricht ab"},
        // The match code on the host's waiting page and how the match is reached.
        {"online_code", 1024, 64, Look::Menu, "Match code for your opponent", "Spielcode für deinen Gegner"},
        {"online_mapping", 1024, 64, Look::Info, "Asking the router to forward the port ...",
            "Frage den Router nach einer Portweiterleitung ..."},
        {"online_mapped", 1024, 64, Look::Info, "Reached through the port the router forwards",
            "Erreichbar über den vom Router weitergeleiteten Port"},
        {"online_unmapped", 1024, 64, Look::Info, "No port mapping: forward the UDP port on the router",
            "Keine Portweiterleitung: UDP-Port am Router freigeben"},
        {"online_meeting", 1024, 64, Look::Info, "Directly, found through the meeting service",
            "Direkt, gefunden über den Treffpunkt-Dienst"},
        {"online_relayed", 1024, 64, Look::Info, "Relayed by the meeting service",
            "Weitergeleitet über den Treffpunkt-Dienst"},
        {"online_lookup", 1024, 64, Look::Info, "Looking up …", "Schlage nach …"},
        {"online_lost", 1024, 128, Look::Info, "Online match: connection lost.\nPress ENTER.",
            "Online-Spiel: Verbindung verloren.\nWeiter mit RETURN."},
        {"online_mismatch", 1024, 128, Look::Info,
            "Online match: version mismatch. The other computer runs\nanother version of the game. Press ENTER.",
            "Online-Spiel: Die Versionen passen nicht. Der andere Rechner\nhat eine andere Version des Spiels. Weiter mit RETURN."},
        {"online_busy", 1024, 128, Look::Info, "The host is already playing a match.\nPress ENTER.",
            "Der Gastgeber spielt schon gegen jemanden.\nWeiter mit RETURN."},
        {"online_noanswer", 1024, 128, Look::Info, "No host answered at this address.\nPress ENTER.",
            "Unter dieser Adresse antwortet kein Gastgeber.\nWeiter mit RETURN."},
        {"online_left", 1024, 128, Look::Info, "Your opponent ended the match.\nPress ENTER.",
            "Dein Gegner hat das Spiel beendet.\nWeiter mit RETURN."},
        {"online_portinuse", 1024, 128, Look::Info, "This port is in use; choose another one in DworpSetup.\nPress ENTER.",
            "Dieser Port ist belegt; wähle in DworpSetup einen anderen.\nWeiter mit RETURN."},
        {"online_badaddress", 1024, 128, Look::Info, "There is no computer at this address.\nPress ENTER.",
            "Unter dieser Adresse gibt es keinen Rechner.\nWeiter mit RETURN."},
        {"online_notlocal", 1024, 128, Look::Info, "This address is not one of this computer's.\nPress ENTER.",
            "Diese Adresse gehört nicht zu diesem Rechner.\nWeiter mit RETURN."},
        // Over the opponent's well while nothing arrives from there.
        {"online_trouble", 512, 128, Look::GameOver, "connection\nproblems", "Verbindungs-\nprobleme", {}, 44},
        {"online_leave", 512, 128, Look::Info, "End the match for both players?\nENTER: yes     ESC: no",
            "Spiel für beide beenden?\nRETURN: ja     ESC: nein"},
        // The end of a two-player match: R plays it again.
        {"rematch_hint", 512, 48, Look::Info, "R: play again     ENTER: menu", "R: noch einmal     RETURN: Menü", {}, 24},
        // Online both players press R: who waits, who is asked, and when the other has gone.
        {"rematch_wait", 512, 96, Look::Info, "Waiting for your opponent to agree\nENTER: menu",
            "Warte, bis dein Gegner zustimmt\nRETURN: Menü", {}, 24},
        {"rematch_offered", 512, 96, Look::Info, "Your opponent wants a rematch\nR: play again     ENTER: menu",
            "Dein Gegner will ein Rückspiel\nR: noch einmal     RETURN: Menü", {}, 24},
        {"rematch_gone", 512, 96, Look::Info, "No rematch: your opponent has gone\nENTER: menu",
            "Kein Rückspiel: dein Gegner ist fort\nRETURN: Menü", {}, 24},
        // The options page of the main menu.
        {"options", 512, 64, Look::Menu, "Options", "Optionen"},
        {"caption_options", 512, 128, Look::Caption, "Options", "Optionen", {Align::Left, 16, 0, -1, 410}},
        {"option_music", 512, 64, Look::Menu, "Music", "Musik"},
        {"option_musicvolume", 512, 64, Look::Menu, "Music Volume", "Musiklautstärke"},
        {"option_effectsvolume", 512, 64, Look::Menu, "Effects Volume", "Effektlautstärke"},
        {"option_fullscreen", 512, 64, Look::Menu, "Full Screen", "Vollbild"},
        {"option_fastdraw", 512, 64, Look::Menu, "Fast Drawing", "Schnelles Zeichnen"},
        {"option_colourmarks", 512, 64, Look::Menu, "Colour Marks", "Farbzeichen"},
        {"value_on", 256, 64, Look::Value, "On", "An"},
        {"value_off", 256, 64, Look::Value, "Off", "Aus"},
        {"online_win", 512, 128, Look::Winner, "You win!", "Du gewinnst!", {}, 72},
        {"online_lose", 512, 128, Look::GameOver, "You lose!", "Du verlierst!"},
    };
    return table;
}

// Gives one line more than the text has breaks. An empty text still yields one empty line, and
// PlaceText relies on that: with no lines its unsigned lines.size() - 1 would wrap around to a
// huge number.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Each step cuts up to the next break and continues behind it. For "ab\ncd" the break is at 2,
    // "ab" is stored and start becomes 3; no further break is found, and "cd" is left for the line
    // after the loop.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    // When the text ends in a break, start equals its length; substr allows that and returns an
    // empty last line.
    lines.push_back(text.substr(start));
    return lines;
}

// Draws the lines of text centred in a band of the canvas.
void PlaceText(Canvas& canvas, const std::string& text, TextStyle style, const Placement& p)
{
    // The style arrives as a copy, so the shrinking below doesn't reach the caller. Here the
    // negative defaults of the placement are replaced by values taken from the canvas.
    const float x = p.x >= 0 ? p.x : canvas.Width() / 2.0f;
    const float bottom = p.bandBottom >= 0 ? p.bandBottom : static_cast<float>(canvas.Height());
    // The default margin is 24 pixels in all, 12 on each side of centred text: a 512 pixel wide
    // picture leaves 488 for the line.
    const float maxWidth = p.maxWidth > 0 ? p.maxWidth : canvas.Width() - 24.0f;
    const std::vector<std::string> lines = Lines(text);
    for (const std::string& line : lines) { // one size for all lines: the smallest fit
        // Fits against the style as reduced by the lines before, so the size can only go down from
        // line to line and the last value suits the widest line.
        const TextStyle fitted = FitWidth(line, style, maxWidth);
        // A line that already fits leaves the style as it is; taking its result regardless could
        // undo nothing smaller, but this keeps the rule explicit that only a smaller size wins.
        if (fitted.size < style.size)
            style = fitted;
    }
    // Measured after the fitting loop, because the capital height depends on the final size.
    const float cap = CapHeight(style);
    // Distance between two baselines, also taken from the final size: 39 pixels at size 30.
    const float gap = style.size * 1.3f;
    const float centre = (p.bandTop + bottom) / 2;
    // y grows downwards. Half a capital height below the centre puts the capitals of a single line
    // in the middle of the band; descenders don't count. More lines move the first baseline up by
    // half the distance between first and last. For "online_lost", 128 high at size 30 with no
    // shrinking, the centre is 64 and the gap 39, so the baselines lie 19.5 above and below 64 +
    // cap / 2.
    float baseline = centre + cap / 2 - gap * (lines.size() - 1) / 2.0f;
    for (const std::string& line : lines) {
        DrawText(canvas, line, x, baseline, style, p.align);
        baseline += gap;
    }
}

// Paints one table row on a new canvas. PlayerWin, Pause and ReplayWatching call PlaceText
// directly instead, so they set size and outline themselves.
Canvas Render(const TextPicture& picture, bool german)
{
    Canvas canvas(picture.width, picture.height);
    TextStyle style = StyleOf(picture.look);
    if (picture.size > 0) {
        // Must come before the size is replaced, or the ratio would be 1. "loading" asks for 44
        // where Caption has 72, so its outline goes from 5 to about 3.1 and keeps its weight
        // relative to the letters.
        style.outlineWidth *= picture.size / style.size;
        style.size = picture.size;
    }
    PlaceText(canvas, german ? picture.german : picture.english, style, picture.place);
    return canvas;
}

// Both results one above the other, drawn at twice the height they are shown
// with and squeezed, so that each half stretched to 512 x 42.5 looks upright.
// The top half reads "player 1 wins" and the bottom half "player 2 wins":
// rows are stored bottom first, so the bottom half is texture t 0..0.5, the
// half the game shows when player 1's well filled up.
Canvas PlayerWin(bool german)
{
    // The picture's 1024 pixels are shown across 512 units, 2 pixels per unit, so 42.5 units of
    // height need 85 pixels to have the same scale both ways.
    const int band = 85; // 1024 / (512 / 42.5)
    Canvas tall(1024, 2 * band);
    for (int player = 1; player <= 2; ++player) {
        const std::string n = std::to_string(player);
        const std::string text = german ? "Spieler " + n + " gewinnt!" : "Player " + n + " wins!";
        Placement p;
        // Raised a little in its band so that descenders and shadow stay inside it.
        p.bandTop = static_cast<float>((player - 1) * band);
        // Ends 14 pixels above the band's edge, which lifts the centre by 7: player 2's band runs
        // from 85 to 170, but the text is centred between 85 and 156, at 120.5.
        p.bandBottom = static_cast<float>(player * band - 14);
        // Leaves 22 pixels free on each side of the centred text.
        p.maxWidth = 980;
        TextStyle style = StyleOf(Look::Winner);
        // The look's own 92 would be taller than the 85 pixel band. Outline and shadow are reduced
        // by hand below, since Render's scaling isn't involved here.
        style.size = 58;
        style.outlineWidth = 5;
        style.shadowDx = 3;
        style.shadowDy = 3;
        style.shadowBlur = 4;
        PlaceText(tall, text, style, p);
    }
    // Squeezes 170 rows into 128, so each result fills exactly 64 rows, half of the texture. The
    // letters look too flat in the file and get their proportions back when the game draws them.
    return tall.Resized(1024, 128);
}

// The pause banner with a line telling how to go on.
Canvas Pause(bool german)
{
    Canvas canvas(512, 128);
    Placement title;
    // The title has rows 0 to 92 and the hint 92 to 122, so their centres are at 46 and 107. If
    // one band is moved, the other must follow to keep the lines apart.
    title.bandBottom = 92;
    // The word is the same in both languages; only the hint depends on the flag.
    PlaceText(canvas, "Pause", StyleOf(Look::Pause), title);
    Placement hint;
    hint.bandTop = 92;
    hint.bandBottom = 122;
    TextStyle info = StyleOf(Look::Info);
    // Smaller than the look's 30 to suit a band of 30 rows, with a thinner outline to match.
    info.size = 22;
    info.outlineWidth = 2;
    PlaceText(canvas, german ? "Weiter mit P" : "Press P to continue", info, hint);
    return canvas;
}

// The sign in the corner while a recording plays, with its keys below;
// drawn 320 x 40 on the 640 x 480 game screen.
Canvas ReplayWatching(bool german)
{
    // Shown at 0.625 of its size in both directions, so the heading's 30 pixels become 18.75 on
    // the game screen and the hint's 18 become 11.25. Much smaller text here would be hard to read
    // there.
    Canvas canvas(512, 64);
    Placement title;
    title.align = Align::Left;
    // Title and hint share this left anchor so that they line up. Neither sets maxWidth, so each
    // may take 488 pixels and end at x 496 at the latest, still inside the picture.
    title.x = 8;
    title.bandBottom = 38;
    TextStyle heading = StyleOf(Look::Heading);
    heading.size = 30;
    PlaceText(canvas, german ? "Wiederholung" : "Replay", heading, title);
    Placement hint;
    hint.align = Align::Left;
    hint.x = 8;
    // Starts where the title's band ends; the two centres are at y 19 and 50.
    hint.bandTop = 38;
    hint.bandBottom = 62;
    TextStyle info = StyleOf(Look::Info);
    info.size = 18;
    info.outlineWidth = 1.5f;
    PlaceText(canvas, german ? "P Pause   \u2192 schneller   \u2190 langsamer   ESC Menü" : "P pause   \u2192 faster   \u2190 slower   ESC menu",
        info, hint);
    return canvas;
}

} // namespace

// Paints the picture anew on each call. The three composed pictures are tested by name first, then
// the table is searched from the top. A new composed picture needs a test here and a line in
// BakeLanguages, while a new table row is picked up by both without further changes.
Canvas LanguagePicture(const std::string& name, bool german)
{
    if (name == "playerwin")
        return PlayerWin(german);
    if (name == "pause")
        return Pause(german);
    if (name == "replay_watching")
        return ReplayWatching(german);
    for (const TextPicture& picture : Pictures())
        if (name == picture.name)
            return Render(picture, german);
    // An unknown name is no error: the caller gets a default-constructed canvas.
    return {};
}

void BakeLanguages(const BakeContext& ctx)
{
    // Lives outside the loop because the package is written after it; only the German pass adds
    // entries.
    std::vector<PackageEntry> german;
    for (const bool isGerman : {false, true}) {
        const std::string dir = std::string("language/") + (isGerman ? "Deutsch" : "English") + "/";
        std::vector<std::pair<std::string, Canvas>> pictures;
        // Paints the whole set for this language before anything of it is written, so the table
        // rows and the composed pictures can share the output loop below.
        for (const TextPicture& picture : Pictures())
            pictures.emplace_back(picture.name, Render(picture, isGerman));
        pictures.emplace_back("playerwin", PlayerWin(isGerman));
        pictures.emplace_back("pause", Pause(isGerman));
        pictures.emplace_back("replay_watching", ReplayWatching(isGerman));
        for (const auto& [name, canvas] : pictures) {
            const std::string file = name + ".tga";
            if (!isGerman) {
                // English ends here: its pictures become loose files and get no preview. The rest
                // of the loop body runs for German only.
                WriteTga(ctx, dir + file, canvas);
                continue;
            }
            // The entry carries the bare file name, such as "quit.tga", without the language
            // directory. The 32 asks for the alpha channel that the lettering needs around its
            // edges.
            german.push_back({file, EncodeTga(canvas, 32), ""});
            // Passes the name without an extension, and lays the picture on a checker pattern so
            // that its transparent parts can be seen.
            SavePreview(ctx, dir + name, OnChecker(canvas));
            // The start-up reads "loading" from the directory before the package is open.
            if (name == "loading")
                WriteData(ctx, dir + file, german.back().data);
        }
    }
    // Goes to the top of the data directory, not into language/Deutsch/. "loading" is in the
    // package as well as in its loose file.
    WriteData(ctx, "Deutsch.dat", EncodePackage(german));
}

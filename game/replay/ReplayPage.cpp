/*
 * Shows the finished recordings as a scrolling list and passes the chosen one on to be watched.
 * Open reads the directory anew and fits the old choice to the new list, HandleKey moves the
 * choice or calls OnWatch with its path, and Draw paints the rows from top_ on. HandleKey keeps
 * selected_ within the window that starts at top_, which Draw relies on to show the highlighted
 * row.
 */
#include "ReplayPage.h"

#include "Dworpatron_Global.h"
#include "ScenarioSet.h"
#include "VirtualKeys.h"
#include "glFont.h"
#include "glTextureManager.h"

#include <GL/gl.h>

#include <algorithm>

namespace Replay {
namespace {

// The last of 15 rows starts at 158 + 14 * 29 = 564, inside the panel that Draw ends at 600.
constexpr int VisibleRows = 15;
constexpr float FirstRowY = 158;
constexpr float RowHeight = 29;
const float White[] = {1, 1, 1};

void Text(const std::string& text, float x, float y)
{
    if (MainFont != nullptr)
        MainFont->DrawText(text, {x, y, 0.1f}, White, 1.0f, 1.5f, true);
}

// The name a scenario shows in the menu, or its file name.
std::string ScenarioTitle(const std::string& file)
{
    if (Game != nullptr)
        for (const auto& set : Game->FScenarioSets)
            if (set->ScenarioName == file && !set->DisplayName.empty())
                return set->DisplayName;
    return file;
}

// "2024-05-18 21:34:55" without its seconds.
std::string ShortDate(const std::string& date) { return date.size() > 16 ? date.substr(0, 16) : date; }

// "12300 4500" as the two-player pages show a match: "12300 : 4500".
std::string Scores(const Listed& entry)
{
    if (!entry.Story.empty())
        return entry.Story;
    std::string text = entry.Score;
    // Only the first blank is replaced; a single score has none and stays as it is.
    const size_t blank = text.find(' ');
    if (blank != std::string::npos)
        text.replace(blank, 1, " : ");
    return text;
}

void Panel(float x0, float x1, float y0, float y1)
{
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Dark enough that the title picture's dworps behind it stay out of the way of the text.
    glColor4f(0, 0, 0, 0.78f);
    glBegin(GL_QUADS);
    // Wound like the pictures, so the page's front-face culling keeps it.
    glVertex3f(x0, y1, 0.04f);
    glVertex3f(x0, y0, 0.04f);
    glVertex3f(x1, y0, 0.04f);
    glVertex3f(x1, y1, 0.04f);
    glEnd();
    // The current colour outlasts the quad, so without this the dark one would carry over to what
    // is drawn next.
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
}

} // namespace

void ListPage::Open()
{
    entries_ = ListRecordings(directory_);
    // An empty list gives 0, not -1. With row 9 chosen and five recordings left, the choice moves
    // to row 4.
    selected_ = std::clamp(selected_, 0, std::max(0, static_cast<int>(entries_.size()) - 1));
    top_ = std::clamp(top_, 0, std::max(0, selected_));
}

void ListPage::HandleKey(uint16_t key, bool repeated)
{
    const int count = static_cast<int>(entries_.size());
    if (key == VirtualKeys::Escape) {
        Menu->FScreen = 2;
    } else if (key == VirtualKeys::Up && count > 0) {
        // Adding count keeps the remainder from going negative: from row 0 of 5, (0 + 5 - 1) % 5
        // is 4, the last row.
        selected_ = (selected_ + count - 1) % count;
    } else if (key == VirtualKeys::Down && count > 0) {
        selected_ = (selected_ + 1) % count;
    } else if (key == VirtualKeys::Return && !repeated && count > 0 && OnWatch) {
        OnWatch(entries_[static_cast<size_t>(selected_)].Path);
    }
    // Scrolls just far enough: going down from row 14 to 15 moves top_ from 0 to 1, and wrapping
    // up to row 39 of 40 moves it to 25.
    if (selected_ < top_)
        top_ = selected_;
    if (selected_ >= top_ + VisibleRows)
        top_ = selected_ - VisibleRows + 1;
}

void ListPage::DrawRow(const Listed& entry, float y) const
{
    Text(ShortDate(entry.Date), 66, y);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The mode picks the picture, so each mode needs a texture of that name: "single" draws
    // "replay_single".
    TextureManager->DrawTexture("replay_" + entry.Mode, 290, y - 6, 0.1f);
    Text(ScenarioTitle(entry.Scenario), 490, y);
    Text(entry.Player, 680, y);
    Text(Scores(entry), 840, y);
}

void ListPage::Draw()
{
    glCullFace(GL_FRONT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.1f);
    TextureManager->DrawTexture("replaytitle", 30, 30, 0);
    glDisable(GL_ALPHA_TEST);
    Panel(50, 975, 140, 600);
    if (entries_.empty()) {
        glEnable(GL_BLEND);
        TextureManager->DrawTextureCentered("replay_none", 512, 360, 0.1f, 1);
    }
    const int last = std::min(static_cast<int>(entries_.size()), top_ + VisibleRows);
    for (int i = top_; i < last; ++i) {
        const float y = FirstRowY + RowHeight * static_cast<float>(i - top_);
        if (i == selected_) {
            TDworpMenu::DrawHighlightBar(y + 10, 28, 925, 50, 0.05f);
            // The row's picture and text follow, and they need texturing on after the bar.
            glEnable(GL_TEXTURE_2D);
        }
        DrawRow(entries_[static_cast<size_t>(i)], y);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glEnable(GL_BLEND);
    TextureManager->DrawTextureCentered("replay_keys", 512, 660, 0.1f, 1);
    glDisable(GL_BLEND);
}

} // namespace Replay

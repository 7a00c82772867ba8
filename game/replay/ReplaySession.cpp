/*
 * Ties recording and playback to the running game: the constructor makes one recorder and one
 * player on the same Game and puts its own handlers between the window, the pads and the game.
 * While the player is active, key presses go to it, typed characters are dropped and pad changes
 * interrupt it; otherwise the game's former handlers run. A path to watch waits in wanted_ until
 * an idle pass finds the game ready and no playback running. Teardown stops the player before the
 * recorder shuts down.
 */
#include "ReplaySession.h"

#include "Application.h"
#include "GamePads.h"
#include "Dworpatron_Global.h"
#include "Dworpatron_MainForm.h"
#include "GamePaths.h"
#include "Menu.h"
#include "MessageBox.h"
#include "Window.h"
#include "htmlLogger.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

std::string BaseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

void ShowProblem(const std::string& text)
{
    MessageBox::Show(Application::Title(), text, MessageBox::Kind::Error);
}

} // namespace

ReplaySession::ReplaySession(TGLForm& form, std::string replayFile)
    : form_(form)
    , sink_(GamePaths::ReplayDirectory())
    , page_(GamePaths::ReplayDirectory())
{
    if (const char* dir = std::getenv("DWORP_FINAL_PICTURES"))
        pictureDirectory_ = dir;
    // What a crash or a full disk left of the last games.
    Replay::FinishUnfinished(GamePaths::ReplayDirectory());
    // Made after the leftovers are finished, so that no recording of this run can be open while
    // they are dealt with.
    recorder_ = std::make_unique<Replay::Recorder>(*Game, sink_, [] { return std::time(nullptr); });
    player_ = std::make_unique<Replay::Player>(*Game, form_.Window());
    Game->FObserver = recorder_.get();

    // The tests compare the last picture of a game with that of its replay.
    if (!pictureDirectory_.empty()) {
        form_.Window().SetBeforeSwap([this] {
            if (Game->FReady && !Menu->FVisible && !player_->Active())
                lastGamePicture_ = Replay::ReadPicture(form_.Window());
        });
        // Copied at the close because the file is written later, when frames of the next game may
        // already have replaced lastGamePicture_.
        recorder_->OnClosed = [this] { closedPicture_ = lastGamePicture_; };
        sink_.OnWritten = [this](const std::string& path) { KeepPicture(BaseName(path) + ".ppm", closedPicture_); };
        player_->OnEnd = [this](const std::string& path, const Replay::Picture& picture) {
            KeepPicture(BaseName(path) + "-replay.ppm", picture);
        };
    }
    page_.OnWatch = [this](const std::string& path) { wanted_ = path; };
    ReplaysPage = &page_;

    // While a recording plays, the keys steer the playback and type nothing.
    const GLWindow::Handlers game = form_.Window().GetHandlers();
    // Starts as a copy, so the handlers not replaced below stay the game's own.
    GLWindow::Handlers watching = game;
    watching.keyDown = [this, game](uint16_t key, bool repeated) {
        if (player_->Active())
            player_->KeyDown(key, repeated);
        else if (game.keyDown)
            game.keyDown(key, repeated);
    };
    watching.keyPress = [this, game](uint8_t ch) {
        if (!player_->Active() && game.keyPress)
            game.keyPress(ch);
    };
    watching.focusLost = [this, game] {
        if (!player_->Active()) {
            if (game.focusLost)
                game.focusLost();
        } else if (Game->FSettings.PauseOnFocusLoss) {
            player_->Interrupt();
        }
    };
    form_.Window().SetHandlers(std::move(watching));
    padHandlers_ = Application::Pads().GetHandlers();
    GamePads::Handlers pads = padHandlers_;
    pads.changed = [this, changed = pads.changed] {
        if (player_->Active())
            player_->Interrupt();
        else if (changed)
            changed();
    };
    Application::Pads().SetHandlers(std::move(pads));
    // Nothing plays yet, as the game may not be ready; Idle picks the path up.
    wanted_ = std::move(replayFile);
}

ReplaySession::~ReplaySession()
{
    // The pad and swap callbacks hold this, so they are withdrawn before the player and the
    // recorder go.
    Application::Pads().SetHandlers(padHandlers_);
    form_.Window().SetBeforeSwap({});
    player_->Stop();
    recorder_->Shutdown();
    // Cleared only while it is still this recorder, so an observer set since then stays.
    if (Game && Game->FObserver == recorder_.get())
        Game->FObserver = nullptr;
    if (ReplaysPage == &page_)
        ReplaysPage = nullptr;
}

void ReplaySession::EndWithoutDisplay()
{
    player_->Stop(false);
    recorder_->Shutdown();
}

bool ReplaySession::Idle()
{
    if (!Game || !Game->FReady)
        return form_.ApplicationEvents1Idle();
    if (!wanted_.empty() && !player_->Active()) {
        // Copied and cleared first, so a recording that cannot be played is reported once and not
        // tried again at the next pass.
        const std::string path = wanted_;
        wanted_.clear();
        Watch(path);
    }
    if (player_->Active())
        return player_->Idle();
    return form_.ApplicationEvents1Idle();
}

void ReplaySession::Watch(const std::string& path)
{
    try {
        player_->Start(path);
        if (Log)
            Log->LogMessage("Watching " + path);
    } catch (const std::exception& error) {
        // Nothing has changed: the menu the player came from stays.
        ShowProblem("The recording " + path + " cannot be played:\n" + error.what());
    }
}

void ReplaySession::KeepPicture(const std::string& name, const Replay::Picture& picture)
{
    // An empty picture, as before the first frame is read, leaves no file.
    if (picture.Rgba.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(pictureDirectory_, error);
    Replay::WritePpm(pictureDirectory_ + "/" + name, picture);
}

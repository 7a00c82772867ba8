#pragma once

#include "GamePads.h"
#include "ReplayFiles.h"
#include "ReplayPage.h"
#include "ReplayPlayer.h"
#include "ReplayRecorder.h"

#include <memory>
#include <string>

class TGLForm;

// The recordings in the running game: every game recorded into the replays
// folder, the replays page of the menu, and playback from that page or from
// "--replay FILE". Made right after the main window and its game object,
// gone before them.
class ReplaySession {
public:
    // replayFile: a recording to watch at once (absolute), or empty.
    ReplaySession(TGLForm& form, std::string replayFile);
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // The main loop's idle pass: a playback's frames while one runs,
    // otherwise the game's.
    bool Idle();
    // The display is gone: the game is given back from a playback and the
    // recording finished, without drawing anything.
    void EndWithoutDisplay();

private:
    void Watch(const std::string& path);
    void KeepPicture(const std::string& name, const Replay::Picture& picture);

    TGLForm& form_;
    Replay::FileSink sink_;
    std::unique_ptr<Replay::Recorder> recorder_;
    std::unique_ptr<Replay::Player> player_;
    Replay::ListPage page_;
    std::string wanted_; // a recording to watch at the next idle pass
    Replay::Picture lastGamePicture_;
    Replay::Picture closedPicture_;
    std::string pictureDirectory_; // DWORP_FINAL_PICTURES, for the tests
    GamePads::Handlers padHandlers_;   // the game's, given back at the end
};

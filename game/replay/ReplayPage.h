#pragma once

#include "Menu.h"
#include "ReplayFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace Replay {

// The menu's replays page: the recorded games, newest first; Up and Down
// choose one, Enter watches it, Escape goes back to the high scores.
class ListPage : public TMenuPage {
public:
    explicit ListPage(std::string directory) : directory_(std::move(directory)) {}

    // Asked to watch a recording.
    std::function<void(const std::string& path)> OnWatch;

    void Open() override;
    void HandleKey(uint16_t key, bool repeated) override;
    void Draw() override;

    const std::vector<Listed>& Entries() const { return entries_; }
    int Selected() const { return selected_; }

private:
    void DrawRow(const Listed& entry, float y) const;

    std::string directory_;
    std::vector<Listed> entries_;
    int selected_ = 0;
    int top_ = 0;
};

} // namespace Replay

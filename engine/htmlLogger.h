#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Colour values as the log takes them: red in the low byte, blue in the high byte.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;

// The diagnostic log, an HTML page rewritten on disk after every message so
// that it is complete even when the program stops abnormally.
// Write failures throw InOutError to the caller.
class THTMLLog {
public:
    // An empty FileName keeps the page in memory only.
    THTMLLog(const std::string& FileName, const std::string& Title, const std::string& BGColor);
    ~THTMLLog();
    THTMLLog(const THTMLLog&) = delete;
    THTMLLog& operator=(const THTMLLog&) = delete;

    void LogMessage(const std::string& Msg);
    void LogStyled(const std::string& Msg, TColor Color, bool Italic, bool Bold);

    const std::vector<std::string>& Lines() const { return FLines; }

    bool TimeStamps = false;

private:
    std::string TimePrefix() const;
    void Write() const;

    std::vector<std::string> FLines;
    std::string FFileName;
};

// The game's one log; null until the game object creates it (and in the tools).
extern THTMLLog* Log;

// Logs through Log when there is one.
void LogMessage(const std::string& Msg);

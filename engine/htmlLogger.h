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

// The diagnostic log, an HTML page. The file is created at the first
// message and each line is appended and flushed as it is logged, so the page
// is complete up to the last message even when the program stops abnormally.
// A file that cannot be written costs the page, never the caller: logging
// does not throw, and the lines stay in memory.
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
    void Add(std::string line);
    void Put(const std::string& line);
    void Fail(const std::string& what, int error);

    std::vector<std::string> FLines;
    std::string FFileName;
    int FFile = -1;
    bool FFailed = false;
};

// The game's one log; null until the game object creates it (and in the tools).
extern THTMLLog* Log;

// Logs through Log when there is one.
void LogMessage(const std::string& Msg);

#include "htmlLogger.h"

#include "Error.h"
#include "FileSystem.h"

#include <ctime>
#include <fstream>

THTMLLog* Log = nullptr;

void LogMessage(const std::string& Msg)
{
    if (Log)
        Log->LogMessage(Msg);
}

namespace {

std::string HtmlColour(TColor color)
{
    switch (color) {
    case clBlack: return "#000000";
    case clRed: return "#FF0000";
    case clGreen: return "#00792B";
    case clBlue: return "#0000FF";
    default: return "";
    }
}

} // namespace

THTMLLog::THTMLLog(const std::string& FileName, const std::string& Title, const std::string& BGColor) : FFileName(FileName)
{
    FLines.push_back("<html><head><title>" + Title + "</title><meta name=\"author\" content=\"Dworpatron developers\">");
    FLines.push_back("</head><body bgcolor=" + BGColor + ">");
    FLines.push_back("<pre>");
}

THTMLLog::~THTMLLog()
{
    // A destructor must not throw; a log that cannot be written at the end is lost.
    try {
        LogMessage("Log closed");
        FLines.push_back("</pre></body></html>");
        Write();
    } catch (const DworpError&) {
    }
}

std::string THTMLLog::TimePrefix() const
{
    if (!TimeStamps)
        return {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return std::string("<font color=#070066>[") + text + "]&nbsp&nbsp</font>";
}

void THTMLLog::LogMessage(const std::string& Msg)
{
    FLines.push_back(TimePrefix() + "<font color=#000000>" + Msg);
    Write();
}

void THTMLLog::LogStyled(const std::string& Msg, TColor Color, bool Italic, bool Bold)
{
    std::string open, close;
    if (Italic) {
        open = "<i>";
        close = "</i>";
    }
    if (Bold) {
        open += "<b>";
        close = "</b>" + close;
    }
    FLines.push_back(TimePrefix() + "<font color=" + HtmlColour(Color) + ">" + open + Msg + close);
    Write();
}

void THTMLLog::Write() const
{
    if (FFileName.empty())
        return; // kept in memory only
    std::ofstream out(Fs::ResolvePath(FFileName), std::ios::binary | std::ios::trunc);
    for (const std::string& line : FLines)
        out << line << "\r\n";
    out.flush();
    if (!out)
        throw InOutError("Could not write the log file " + FFileName);
}

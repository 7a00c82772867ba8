/*
 * Turns messages into HTML lines, keeps them in memory and appends them to a file. The constructor
 * only queues the page header; the first Add opens the file and writes the queued lines before its
 * own. Put does the writing, and after its first failure Fail leaves the log in memory only for
 * the rest of its life.
 */
#include "htmlLogger.h"

#include "FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

THTMLLog* Log = nullptr;

void LogMessage(const std::string& Msg)
{
    if (Log)
        Log->LogMessage(Msg);
}

namespace {

// TColor keeps red in the low byte while HTML writes it first, so clRed, 0x0000FF, becomes
// "#FF0000". A colour outside these four gives an empty value.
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
    // Both lines go through Add, so a log that never got a message still creates its file here.
    LogMessage("Log closed");
    Add("</pre></body></html>");
    if (FFile >= 0)
        close(FFile);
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

void THTMLLog::LogMessage(const std::string& Msg) { Add(TimePrefix() + "<font color=#000000>" + Msg); }

void THTMLLog::LogStyled(const std::string& Msg, TColor Color, bool Italic, bool Bold)
{
    std::string open, close;
    if (Italic) {
        open = "<i>";
        close = "</i>";
    }
    if (Bold) {
        // Bold nests inside italic, giving "<i><b>Msg</b></i>" when both are set.
        open += "<b>";
        close = "</b>" + close;
    }
    Add(TimePrefix() + "<font color=" + HtmlColour(Color) + ">" + open + Msg + close);
}

void THTMLLog::Add(std::string line)
{
    FLines.push_back(std::move(line));
    if (FFailed || FFileName.empty())
        return; // kept in memory only
    if (FFile < 0) {
        // The page of this run replaces the last run's, header first.
        FFile = open(Fs::ResolvePath(FFileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
        if (FFile < 0) {
            Fail("created", errno);
            return;
        }
        // Stops one short, as the newest line is written below: with three header lines and a
        // first message, this writes the three.
        for (size_t i = 0; i + 1 < FLines.size() && !FFailed; ++i)
            Put(FLines[i]);
    }
    if (!FFailed)
        Put(FLines.back());
}

void THTMLLog::Put(const std::string& line)
{
    // One write per line: nothing is held back in a buffer, so nothing is
    // lost when the program ends abnormally.
    const std::string text = line + "\r\n";
    // write may take only part of the text, so the loop resumes after the bytes already taken.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(FFile, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so it is reported as EIO.
        if (n <= 0) {
            Fail("written", n < 0 ? errno : EIO);
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void THTMLLog::Fail(const std::string& what, int error)
{
    FFailed = true;
    if (FFile >= 0)
        close(FFile);
    // Marks the file as closed, so the destructor does not close it again.
    FFile = -1;
    // Said once; the program goes on without its page.
    std::fprintf(stderr, "The log file %s could not be %s: %s\n", FFileName.c_str(), what.c_str(), std::strerror(error));
}

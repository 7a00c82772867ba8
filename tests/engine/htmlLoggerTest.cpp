/*
 * Checks the exact text an HTML log produces: a header, one line per message and the closing
 * lines. Each case writes through THTMLLog and compares either the file on disk or the lines the
 * log keeps in memory. The file appears with the first message or, if there was none, when the log
 * is destroyed, so the lifetime of the log object decides what a test can read.
 */
#include "Error.h"
#include "htmlLogger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class HtmlLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side from sharing a file. A leftover
        // is removed because one test expects no file to exist before the first message.
        path = fs::temp_directory_path() / ("dworp_log_" + std::to_string(::getpid()) + ".html");
        fs::remove(path);
    }
    // The logs are locals of the test bodies, so their closing lines are already written when this
    // runs.
    void TearDown() override { fs::remove(path); }

    std::string FileText() const
    {
        // Binary mode leaves \r\n untouched on every platform, as the comparisons need.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path path;
};

// The header is three lines, so the first message is at index 3 of Lines().
const std::string header = "<html><head><title>T</title><meta name=\"author\" content=\"Dworpatron developers\">\r\n"
                           "</head><body bgcolor=#FFFFFF>\r\n"
                           "<pre>\r\n";

TEST_F(HtmlLogTest, EmptyLogHoldsHeaderAndClosingLines)
{
    { THTMLLog log(path.string(), "T", "#FFFFFF"); }
    EXPECT_EQ(FileText(), header + "<font color=#000000>Log closed\r\n</pre></body></html>\r\n");
}

TEST_F(HtmlLogTest, NothingIsWrittenBeforeTheFirstMessage)
{
    THTMLLog log(path.string(), "T", "#FFFFFF");
    EXPECT_FALSE(fs::exists(path));
    // The characters < and & come out unchanged: the log does not escape HTML.
    log.LogMessage("a < b & c");
    EXPECT_EQ(FileText(), header + "<font color=#000000>a < b & c\r\n");
}

struct StyleCase {
    TColor color;
    bool italic;
    bool bold;
    const char* line;
};

class HtmlLogStyleTest : public HtmlLogTest, public testing::WithParamInterface<StyleCase> {};

TEST_P(HtmlLogStyleTest, ColourAndStyleTags)
{
    const StyleCase& c = GetParam();
    THTMLLog log(path.string(), "T", "#FFFFFF");
    log.LogStyled("m", c.color, c.italic, c.bold);
    EXPECT_EQ(log.Lines().back(), c.line);
}

// Italic tags go outside bold ones. 0x123456 is none of the named colours and yields an empty
// colour value.
INSTANTIATE_TEST_SUITE_P(Styles, HtmlLogStyleTest,
    testing::Values(StyleCase{clBlack, true, true, "<font color=#000000><i><b>m</b></i>"},
        StyleCase{clRed, true, false, "<font color=#FF0000><i>m</i>"},
        StyleCase{clGreen, false, true, "<font color=#00792B><b>m</b>"},
        StyleCase{clBlue, false, false, "<font color=#0000FF>m"},
        StyleCase{0x123456, false, false, "<font color=>m"}));

TEST_F(HtmlLogTest, TimeStampsPrefixEveryMessage)
{
    THTMLLog log(path.string(), "T", "#FFFFFF");
    log.TimeStamps = true;
    log.LogMessage("hello");
    log.LogStyled("styled", clRed, true, true);
    // The time varies, so its shape is matched by a search, while ends_with pins the rest of the
    // line.
    const std::regex stamp(R"(<font color=#070066>\[\d\d:\d\d:\d\d\]&nbsp&nbsp</font>)");
    EXPECT_TRUE(std::regex_search(log.Lines()[3], stamp));
    EXPECT_TRUE(log.Lines()[3].ends_with("<font color=#000000>hello"));
    EXPECT_TRUE(std::regex_search(log.Lines()[4], stamp));
    EXPECT_TRUE(log.Lines()[4].ends_with("<font color=#FF0000><i><b>styled</b></i>"));
}

TEST_F(HtmlLogTest, EachLineIsOnDiskAsSoonAsItIsLogged)
{
    // The log stays alive during both reads, so text held back until destruction would be missing.
    THTMLLog log(path.string(), "T", "#FFFFFF");
    log.LogMessage("one");
    EXPECT_EQ(FileText(), header + "<font color=#000000>one\r\n");
    // Appended to the open file, not rewritten: a line put in by someone
    // else stays where it was.
    std::ofstream(path, std::ios::binary | std::ios::app) << "x\r\n";
    log.LogStyled("two", clRed, false, false);
    EXPECT_EQ(FileText(), header + "<font color=#000000>one\r\nx\r\n<font color=#FF0000>two\r\n");
}

TEST_F(HtmlLogTest, ALogThatCannotBeWrittenNeverFailsTheCaller)
{
    // The parent directories do not exist, so the file cannot be opened whatever rights the user
    // has.
    const fs::path unwritable = path / "no" / "such" / "dir.html";
    {
        THTMLLog log(unwritable.string(), "T", "#FFFFFF");
        EXPECT_NO_THROW(log.LogMessage("x"));
        EXPECT_NO_THROW(log.LogStyled("y", clRed, true, true));
        // Three header lines plus the two messages.
        EXPECT_EQ(log.Lines().size(), 5u) << "the lines stay in memory";
    }
    EXPECT_FALSE(fs::exists(unwritable));
}

} // namespace

// Files that several programs save and that players keep as links: reading
// that never trusts a file's size, saving through links, the lock that
// keeps two savers apart, and what an interrupted save leaves behind.
#include "Error.h"
#include "FileLock.h"
#include "FileSystem.h"
#include "IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The most memory this process has held so far, in kilobytes.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string Refusal(const std::function<void()>& body)
{
    try {
        body();
    } catch (const InOutError& error) {
        return error.what();
    }
    return "(nothing refused)";
}

class Saving : public testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("dworp_saving_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "home");
        fs::create_directories(root / "dotfiles");
    }
    void TearDown() override { fs::remove_all(root); }
    std::string At(const std::string& name) const { return (root / name).string(); }

    fs::path root;
};

TEST_F(Saving, ReadingRefusesWhatNoPlayerFileIsWithoutReadingIt)
{
    Write(root / "small", "twenty bytes of text");
    fs::create_directories(root / "folder");
    fs::create_symlink(root / "dotfiles" / "gone", root / "dangling");
    // A sparse file: a gigabyte that takes no room on the disk.
    Write(root / "huge", "");
    fs::resize_file(root / "huge", uintmax_t{1} << 30);

    EXPECT_EQ(Fs::ReadFileLimited(At("small"), 20), "twenty bytes of text");
    const struct {
        std::string path;
        std::string message;
    } refused[] = {
        {At("small"), At("small") + " is larger than 19 bytes"},
        {At("missing"), At("missing") + " not found"},
        {At("folder"), At("folder") + " is not a file"},
        {At("dangling"), At("dangling") + " is a symbolic link to " + (root / "dotfiles" / "gone").string() +
                ", which does not exist"},
        {"/dev/zero", "/dev/zero is not a file"},
        {At("huge"), At("huge") + " is larger than 65536 bytes"},
    };
    const long before = PeakKilobytes();
    for (const auto& c : refused)
        EXPECT_EQ(Refusal([&] { Fs::ReadFileLimited(c.path, c.path == At("small") ? 19 : 65536); }), c.message);
    EXPECT_LT(PeakKilobytes() - before, 16 * 1024) << "the gigabyte was read";
}

// A dotfile manager keeps the file in its own folder and a link where the
// game looks: a save changes the file behind the link and leaves the link.
TEST_F(Saving, SavesGoThroughLinksAndLeaveThemLinks)
{
    const fs::path target = root / "dotfiles" / "dworpatron.ini";
    Write(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // A chain: home/dworp.ini -> home/link2 -> ../dotfiles/dworpatron.ini (relative).
    fs::create_symlink("../dotfiles/dworpatron.ini", root / "home" / "link2");
    fs::create_symlink(root / "home" / "link2", root / "home" / "dworp.ini");

    Fs::WriteFileAtomic(At("home/dworp.ini"), "new");
    EXPECT_TRUE(fs::is_symlink(root / "home" / "dworp.ini"));
    EXPECT_TRUE(fs::is_symlink(root / "home" / "link2"));
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Fs::SaveTarget(At("home/dworp.ini")), target.string());
    // Nothing else appears in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "dotfiles"), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "home"), fs::directory_iterator()), 2);
}

TEST_F(Saving, ALinkToNothingIsNamedAndNotMadeToPointSomewhere)
{
    fs::create_symlink(root / "dotfiles" / "gone.ini", root / "home" / "dworp.ini");
    const std::string expected = "Could not write " + At("home/dworp.ini") + ": it is a symbolic link to " +
        (root / "dotfiles" / "gone.ini").string() + ", which does not exist";
    EXPECT_EQ(Refusal([&] { Fs::WriteFileAtomic(At("home/dworp.ini"), "x"); }), expected);
    EXPECT_EQ(Refusal([&] { IniFile::Update(At("home/dworp.ini"), [](IniFile& ini) { ini.WriteString("a", "b", "c"); }); }),
        expected);
    EXPECT_FALSE(fs::exists(root / "dotfiles" / "gone.ini"));
    EXPECT_TRUE(fs::is_symlink(root / "home" / "dworp.ini"));
}

TEST_F(Saving, LeftoversOfInterruptedSavesGoAndNothingElse)
{
    fs::create_symlink(root / "dotfiles" / "scores.dat", root / "home" / "hiscore.dat");
    Write(root / "dotfiles" / "scores.dat", "list");
    const std::vector<std::string> leftovers = {"home/.hiscore.dat.a1B2c3", "dotfiles/.scores.dat.Zz9Yy8"};
    const std::vector<std::string> kept = {"home/.hiscore.dat.a1B2c", "home/.hiscore.dat.a1B2c3d", "home/hiscore.dat.a1B2c3",
        "home/.hiscore.dat.a1-2c3", "home/.storyscore.dat.a1B2c3", "dotfiles/scores.dat"};
    for (const auto& name : leftovers)
        Write(root / name, "half a list");
    for (const auto& name : kept)
        if (!fs::exists(root / name))
            Write(root / name, "someone else's");

    Fs::RemoveSaveLeftovers(At("home/hiscore.dat"));
    for (const auto& name : leftovers)
        EXPECT_FALSE(fs::exists(root / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(root / name)) << name;
    EXPECT_TRUE(fs::is_symlink(root / "home" / "hiscore.dat"));

    // A save under way elsewhere holds the lock: its temporary file stays.
    Write(root / leftovers[0], "being written");
    const Fs::FileLock saving(At("home/hiscore.dat"));
    ASSERT_TRUE(saving.Held());
    Fs::RemoveSaveLeftovers(At("home/hiscore.dat"));
    EXPECT_TRUE(fs::exists(root / leftovers[0]));
}

// The lock keeps a second program out until the first lets go, whenever the
// second one comes.
TEST_F(Saving, TheLockKeepsAnotherProgramOutUntilItIsLetGo)
{
    const std::string file = At("home/hiscore.dat");
    const fs::path holding = root / "holding";
    const fs::path released = root / "released";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            const Fs::FileLock lock(file);
            Write(holding, "");
            usleep(300 * 1000);
            Write(released, "");
        }
        _exit(0);
    }
    while (!fs::exists(holding))
        usleep(1000);
    {
        const Fs::FileLock lock(file);
        EXPECT_TRUE(lock.Held());
        EXPECT_TRUE(fs::exists(released)) << "the lock was had while the other program held it";
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Held in this very program, it is not had again; a short wait gives up.
    const Fs::FileLock first(file);
    const Fs::FileLock second(file, std::chrono::milliseconds(20));
    EXPECT_TRUE(first.Held());
    EXPECT_FALSE(second.Held());
}

// DworpSetup's OK while the game saved keys of its own: a key goes over
// the file unless the game changed it and the dialog did not.
TEST(IniChanges, OnlyTheKeysOneProgramChangedGoOverTheOther)
{
    const IniFile opened = IniFile::FromText("[display]\nwidth=800\nheight=600\nfastdraw=7\n[player2]\nopponent=person\n"
                                             "[game]\nlanguage=english\n");
    // What the dialog showed: the file's values as it reads them, defaults for the keys missing.
    IniFile shown = opened;
    shown.WriteInteger("display", "fastdraw", 1);
    shown.WriteString("game", "language", "English");
    shown.WriteString("online", "address", "");
    shown.WriteInteger("audio", "musicvolume", 80);
    IniFile wanted = shown;
    wanted.WriteInteger("display", "width", 1024);
    wanted.WriteString("game", "language", "Deutsch");
    // Meanwhile the game saved another opponent and the address last joined.
    IniFile onDisk = IniFile::FromText("[display]\nwidth=800\nheight=600\nfastdraw=7\n[player2]\nopponent=hard\n"
                                       "[game]\nlanguage=english\n[online]\naddress=a\n");
    onDisk.TakeChanges(opened, shown, wanted);
    EXPECT_EQ(onDisk.Text(), "[display]\nwidth=1024\nheight=600\nfastdraw=1\n[player2]\nopponent=hard\n"
                             "[game]\nlanguage=Deutsch\n[online]\naddress=a\n[audio]\nmusicvolume=80\n");
}

TEST_F(Saving, IniUpdatesKeepWhatAnotherProgramSavedAndGoThroughLinks)
{
    const fs::path target = root / "dotfiles" / "dworp.ini";
    Write(target, "");
    fs::create_symlink(target, root / "home" / "dworp.ini");
    const std::string path = At("home/dworp.ini");
    IniFile::Update(path, [](IniFile& ini) { ini.WriteString("player2", "opponent", "hard"); });
    IniFile::Update(path, [](IniFile& ini) { ini.WriteString("online", "address", "example"); });
    EXPECT_TRUE(fs::is_symlink(root / "home" / "dworp.ini"));
    EXPECT_EQ(Contents(target), "[player2]\nopponent=hard\n[online]\naddress=example\n");

    // A file that is no settings file is neither read nor written over.
    fs::remove(target);
    Write(target, "");
    fs::resize_file(target, IniFile::MaxFileSize + 1);
    EXPECT_EQ(IniFile::Load(path).Text(), "");
    EXPECT_NE(Refusal([&] { IniFile::Update(path, [](IniFile& ini) { ini.WriteString("a", "b", "c"); }); })
                  .find("is larger than"),
        std::string::npos);
    EXPECT_EQ(fs::file_size(target), IniFile::MaxFileSize + 1);
}

} // namespace

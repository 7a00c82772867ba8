#include "Dworpatron_Global.h"

#include "Application.h"
#include "DisplayModes.h"
#include "Dworpatron_FX.h"
#include "Dworpatron_MainForm.h"
#include "Error.h"
#include "FileSystem.h"
#include "BackBuffer.h"
#include "FrameCaches.h"
#include "GamePaths.h"
#include "HighScores.h"
#include "IniFile.h"
#include "IntroKeys.h"
#include "LoadingText.h"
#include "Menu.h"
#include "MessageBox.h"
#include "PackageUnit.h"
#include "Player2Choices.h"
#include "ScenarioSet.h"
#include "Services.h"
#include "SoundSystem.h"
#include "Timer.h"
#include "Window.h"
#include "gl3ds.h"
#include "glFont.h"
#include "glModelManager.h"
#include "glTextureManager.h"
#include "htmlLogger.h"

#include <GL/gl.h>

#include <algorithm>

#ifndef GL_RESCALE_NORMAL
#define GL_RESCALE_NORMAL 0x803A
#endif

namespace {

// A game path below "data", where the data really is.
std::string Data(const std::string& gamePath) { return GamePaths::DataFile(gamePath); }

// The log is the first thing the game creates and the last it frees.
std::unique_ptr<THTMLLog> gameLog;

void OpenLog()
{
    // A log that cannot be written is kept in memory; the player has been told.
    const std::string fileName = GamePaths::LogWritable() ? GamePaths::LogFileName() : std::string();
    gameLog = std::make_unique<THTMLLog>(fileName, "Dworpatron - Log", "#FFFFFF");
    Log = gameLog.get();
    Log->TimeStamps = true;
    // Errors shown to the player are kept in the log as well.
    MessageBox::SetHook([](const std::string& text) {
        if (Log)
            Log->LogMessage(text);
    });
}

// The long-lived services a windowed game loads and frees; the globals
// point into them. Headless games get theirs from CreateServices instead.
struct GameResources {
    std::unique_ptr<TTextureManager> textures;
    std::unique_ptr<TTextureManager> scenarioTextures;
    std::unique_ptr<TTexFont> mainFont;
    std::unique_ptr<TTexFont> secondFont;
    std::unique_ptr<TModelManager> models;
    std::unique_ptr<THighScoreList> highScores;
    std::unique_ptr<THighScoreList> storyScores;
    // Owned by the window in spirit: freed with the game, before the context goes.
    std::unique_ptr<TDworpMenu> menu;
    std::unique_ptr<TfmodSoundSystem> sound;
    std::unique_ptr<TTextParticleSystem> texts[2];
    std::unique_ptr<TStarParticleSystem> stars[2];
};

GameResources resources;

template <typename T>
void Release(std::unique_ptr<T>& slot, T*& global)
{
    if (global == slot.get())
        global = nullptr;
    slot.reset();
}

std::string HighScoreFile() { return GamePaths::HighScoreFile(); }
std::string StoryScoreFile() { return GamePaths::StoryScoreFile(); }

// A list is written back only when it holds a whole list and the player's
// score directory can take it, so a file that failed to read is left as it
// was rather than overwritten with blanks. Its new entries go into the list
// on disk, so another copy of the game running on the same files keeps
// its entries too; a reset replaces the list whole. A failure is shown with
// the file and the system's reason, and the old file stays as it was. False
// when it failed.
bool WriteList(THighScoreList& list, const std::string& fileName, bool replace = false)
{
    if (list.EntryScores.size() != 20 || !GamePaths::ScoresWritable())
        return true;
    try {
        if (replace)
            list.SaveToFile(fileName);
        else
            list.MergeIntoFile(fileName);
        return true;
    } catch (const std::exception& error) {
        MessageBox::Show(Application::Title(), error.what(), MessageBox::Kind::Error);
        return false;
    }
}

// At close, and only after a finished start-up, so a start that failed
// leaves the player's files as they were.
void SaveList(std::unique_ptr<THighScoreList>& slot, THighScoreList*& global, const std::string& fileName, bool save)
{
    if (save && slot && !WriteList(*slot, fileName))
        ScoreSaveFailed = true;
    Release(slot, global);
}

// Reads a list. With -resetscore a missing or damaged file is no reason to
// stop: the list is left empty here and gets its defaults like any other.
void LoadList(THighScoreList& list, const std::string& fileName, bool reset)
{
    try {
        list.LoadFromFile(fileName);
    } catch (const DworpError& error) {
        if (!reset)
            throw DworpError(std::string(error.what()) +
                "\nTo start both high score lists afresh, start the game once with -resetscore (dworpatron -resetscore).");
        LogMessage(std::string(error.what()) + " (-resetscore: the list starts from its defaults)");
    }
}

// A language the data has: its package "data\<name>.dat" or its folder
// "data\language\<name>". Only a plain name, as the paths take it.
bool LanguageInstalled(const std::string& language)
{
    const bool plain = !language.empty() && language.find_first_of("/\\.") == std::string::npos;
    return plain &&
        (Fs::FileExists(Data("data\\" + language + ".dat")) || Fs::DirectoryExists(Data("data\\language\\" + language)));
}

// The red line of a start that cannot go on.
void LogStartUpFailed()
{
    Log->LogStyled("Start-up failed, the game ends", clRed, true, true);
}

// The game plays on; the player learns what is not kept.
void ReportUnwritable(const std::vector<GamePaths::Problem>& problems)
{
    for (const GamePaths::Problem& problem : problems)
        MessageBox::Show(Application::Title(), problem.Text(), MessageBox::Kind::Warning);
}

void CloseLog()
{
    MessageBox::SetHook({});
    Log = nullptr;
    gameLog.reset();
}

std::string GLString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

} // namespace

namespace {

// The window game's part of the game object: its end, and the score files.
class WindowGame final : public TWindowSide {
public:
    explicit WindowGame(TDworpatron& game) : game_(game) {}
    void Close() override { game_.CloseWindowGame(); }

    bool FullScreenShown() const override { return game_.FForm->Window().IsFullScreen(); }
    void ToggleFullScreen() override { game_.ToggleFullScreen(); }

    void SaveScoreList(THighScoreList& list) override
    {
        // Only the lists read from the files go back to them; a stand-in (a
        // recording's while it plays) never reaches the player's files.
        if (&list == resources.highScores.get())
            WriteList(list, HighScoreFile());
        else if (&list == resources.storyScores.get())
            WriteList(list, StoryScoreFile());
    }

    void RefreshScoreLists() override
    {
        // Another copy of the game may have entered scores since.
        if (HighScores && HighScores == resources.highScores.get())
            HighScores->Refresh(HighScoreFile());
        if (StoryScores && StoryScores == resources.storyScores.get())
            StoryScores->Refresh(StoryScoreFile());
    }

    void ShowScenarioScreen(bool loading) override { Menu->ShowScenarioScreen(loading); }

private:
    TDworpatron& game_;
};

} // namespace

TDworpatron::TDworpatron(TGLForm* owner) : FForm(owner)
{
    const std::vector<GamePaths::Problem> problems = GamePaths::PrepareUserFiles();
    OpenLog();
    ReportUnwritable(problems);
    try {
        Log->LogStyled("Starting Dworpatron (version = 1.0 [beta])", clBlack, true, true);
        FForm->Window().HideCursor();
        Fs::ChangeDirectory(GamePaths::HomeDirectory());
        GamePaths::RemoveSaveLeftovers();
        ReadSettings();
        Log->LogMessage("Creating OpenGL rendering context (Colordepth=32 Bit, Z-Depth=24 Bit)");
        CreateRenderingContext();
        ApplySwapInterval();
        LogOpenGLInfo();
        FLoadTimer = std::make_unique<Timer>(75, true, [this] { StartUp(); });
        FReady = false;
        LoadLoadingScreen();
        // Last, so that a failed start closes only what it opened.
        FWindow = std::make_unique<WindowGame>(*this);
    } catch (const std::exception& error) {
        // The object never comes into being, so close what it opened.
        Log->LogMessage(error.what());
        LogStartUpFailed();
        FLoadTimer.reset();
        ReleaseResources();
        ReleaseRenderingContext();
        CloseLog();
        throw;
    }
}

void TDworpatron::LoadLoadingScreen()
{
    resources.textures = std::make_unique<TTextureManager>();
    TextureManager = resources.textures.get();
    TextureManager->AddTexture(Data("data\\textures\\title.jpg"), "title", false);
    TextureManager->AddTexture(Data("data\\language\\" + Language + "\\loading.tga"), "loading", false);
    resources.mainFont = std::make_unique<TTexFont>(Data("data\\font.tga"), Data("data\\font.fnt"), 1.95f);
    MainFont = resources.mainFont.get();
    resources.menu = std::make_unique<TDworpMenu>();
    Menu = resources.menu.get();
    Menu->Show(0);
    Menu->FPlayer2 = static_cast<int8_t>(FPlayer2Setting);
}

void TDworpatron::ReleaseResources()
{
    FGravityTimer.reset();
    ReleaseDrawCaches();
    SavePlayer2Choice();
    SaveList(resources.highScores, HighScores, HighScoreFile(), FReady);
    SaveList(resources.storyScores, StoryScores, StoryScoreFile(), FReady);
    Release(resources.mainFont, MainFont);
    Release(resources.secondFont, SecondFont);
    Release(resources.models, ModelManager);
    Release(resources.textures, TextureManager);
    Release(resources.scenarioTextures, ScenarioTextures);
    // The window's components go while the context still holds their textures.
    FScenarioSets.clear();
    for (int p = 0; p < 2; ++p) {
        Release(resources.texts[p], TextParticles[p]);
        Release(resources.stars[p], StarParticles[p]);
    }
    Release(resources.sound, SoundSystem);
    Release(resources.menu, Menu);
}

void TDworpatron::CloseWindowGame()
{
    Log->LogMessage("Closing game");
    FLoadTimer.reset();
    if (FReady)
        KeepEntryAtClose();
    ReleaseResources();
    ReleaseRenderingContext();
    if (FullScreen) {
        Log->LogMessage("Restoring display mode");
        FForm->Window().RestoreDisplayMode();
    }
    Log->LogStyled("Dworpatron closed", clBlack, true, true);
    CloseLog();
}

int TDworpatron::CloseWithoutDisplay()
{
    Log->LogMessage("The desktop session ended (lost the connection to the display): the game closes");
    if (FReady) {
        KeepEntryAtClose();
        SavePlayer2Choice();
        for (const auto& [list, file] : {std::pair{resources.highScores.get(), HighScoreFile()},
                 std::pair{resources.storyScores.get(), StoryScoreFile()}})
            if (list && !WriteList(*list, file))
                ScoreSaveFailed = true;
    }
    Log->LogStyled("Dworpatron closed", clBlack, true, true);
    CloseLog();
    return ScoreSaveFailed ? 1 : 0;
}

void TDworpatron::ReadSettings()
{
    GameSettings settings = ReadGameSettings(IniFile::Load(GamePaths::SettingsFile()));
    uint32_t maxWidth = 0, maxHeight = 0;
    for (const Displays::Mode& mode : Displays::PrimaryDisplayModes()) {
        maxWidth = std::max(maxWidth, mode.Width);
        maxHeight = std::max(maxHeight, mode.Height);
    }
    CheckDisplaySize(settings, maxWidth, maxHeight);
    if (LaunchOptions.windowed || LaunchOptions.fullscreen)
        settings.FullScreen = LaunchOptions.fullscreen;
    if (!LanguageInstalled(settings.Language)) {
        Log->LogMessage("The language " + settings.Language + " of dworp.ini is not installed: English is used");
        settings.Language = "English";
    }
    ApplySettings(settings);
    if (FullScreen && settings.DesktopFullScreen) {
        // The window keeps its size for when full screen is left.
        FForm->Window().SetClientSize(settings.Width, settings.Height);
        SetDesktopFullScreen(true);
    } else if (FullScreen) {
        SetFullScreen(settings.Width, settings.Height, settings.Bpp, settings.Freq);
    } else {
        FForm->Window().SetClientSize(settings.Width, settings.Height);
    }
}

void TDworpatron::SetDesktopFullScreen(bool on)
{
    Log->LogMessage(on ? "Changing to full screen at the desktop's resolution" : "Changing to a window");
    if (!FForm->Window().SetDesktopFullScreen(on))
        Log->LogMessage("The window system refused the change");
    // No display mode was changed, so none is restored at the end.
    FullScreen = false;
}

void TDworpatron::ToggleFullScreen()
{
    const bool toFullScreen = !FForm->Window().IsFullScreen();
    if (FullScreen) {
        // Out of the full-screen mode the settings asked for, back to the desktop's.
        Log->LogMessage("Restoring display mode");
        FForm->Window().RestoreDisplayMode();
        FullScreen = false;
        FForm->Window().SetClientSize(FSettings.Width, FSettings.Height);
    } else {
        SetDesktopFullScreen(toFullScreen);
    }
    RememberFullScreen(toFullScreen);
}

void TDworpatron::RememberFullScreen(bool on)
{
    try {
        IniFile::Update(GamePaths::SettingsFile(), [on](IniFile& ini) {
            SettingsSchema::Write(ini, SettingsSchema::FullScreen, on ? 1 : 0);
            // The full screen of F11 is the desktop's: so it comes back next time.
            if (on)
                SettingsSchema::Write(ini, SettingsSchema::DesktopFullScreen, 1);
        });
    } catch (const std::exception& error) {
        Log->LogMessage(std::string("Could not remember the full-screen choice: ") + error.what());
    }
}

void TDworpatron::ApplySwapInterval()
{
    if (!FForm->Window().SetSwapInterval(FSettings.Vsync) && FSettings.Vsync)
        Log->LogMessage("Vertical sync is not available; frames are not synchronised");
}

void TDworpatron::SavePlayer2Choice()
{
    const auto choices = Player2Choices();
    if (!Menu || !Menu->FPlayer2Chosen || Menu->FPlayer2 == FPlayer2Setting || Menu->FPlayer2 < 0 ||
        Menu->FPlayer2 >= static_cast<int>(choices.size()))
        return;
    const std::string value = choices[static_cast<size_t>(Menu->FPlayer2)].IniValue;
    try {
        IniFile::Update(GamePaths::SettingsFile(),
            [&value](IniFile& ini) { SettingsSchema::Write(ini, SettingsSchema::Opponent, value); });
        FPlayer2Setting = Menu->FPlayer2;
    } catch (const std::exception& error) {
        if (Log)
            Log->LogMessage(std::string("Could not keep the choice of player 2: ") + error.what());
    }
}

void TDworpatron::SetFullScreen(uint16_t width, uint16_t height, uint16_t depth, uint16_t frequency)
{
    Log->LogMessage("Changing to full screen (width=" + std::to_string(width) + " height=" + std::to_string(height) +
        " colordepth=" + std::to_string(depth) + " frequency=" + std::to_string(frequency) + ")");
    if (FForm->Window().ChangeToFullScreen(width, height, depth, frequency) == GLWindow::ModeChange::Failed) {
        const std::string text = "Could not change to requested full screen mode (game halted)";
        Log->LogStyled(text, clRed, true, true);
        // Nothing was changed, so there is no display mode to restore.
        FullScreen = false;
        throw DworpError(text);
    }
}

void TDworpatron::CreateRenderingContext() { FForm->Window().CreateRenderingContext(); }

void TDworpatron::LogOpenGLInfo()
{
    Log->LogMessage("OpenGL info :");
    Log->LogMessage(" Vendor   : " + GLString(GL_VENDOR));
    Log->LogMessage(" Renderer : " + GLString(GL_RENDERER));
    Log->LogMessage(" Version  : " + GLString(GL_VERSION));
}

void TDworpatron::ReleaseRenderingContext()
{
    if (!FForm->Window().HasRenderingContext())
        return;
    FForm->Window().MakeNoContextCurrent();
    Log->LogMessage("Releasing rendering context");
    FForm->Window().DeleteRenderingContext();
    Log->LogMessage("Releasing device context");
}

void SetStartUpGLState()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_NORMALIZE);
    glEnable(GL_RESCALE_NORMAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

void TDworpatron::StartUp()
{
    try {
        LoadResources();
    } catch (const std::exception& error) {
        // Nothing of a half-loaded game may be reached: the program ends
        // once the player has seen the message.
        FLoadTimer->SetEnabled(false);
        MessageBox::Show(Application::Title(), error.what(), MessageBox::Kind::Error);
        LogStartUpFailed();
        Application::Terminate(1);
    }
}

void TDworpatron::LoadResources()
{
    ShowLoadingText("Initialisiere OpenGL", "Initializing OpenGL", 0);
    // One pass only, even when a step fails.
    FLoadTimer->SetEnabled(false);

    SetStartUpGLState();

    LoadStoryMode(Data("data\\storymode.txt"));

    ShowLoadingText("Lade Hiscore", "Loading hiscore", 0);
    Log->LogMessage("Loading HiScore list...");
    const auto& arguments = Application::Arguments();
    const bool reset = !arguments.empty() && arguments[0] == "-resetscore";
    resources.highScores = std::make_unique<THighScoreList>();
    HighScores = resources.highScores.get();
    LoadList(*HighScores, HighScoreFile(), reset);
    HighScores->HighlightIndex = -1;
    resources.storyScores = std::make_unique<THighScoreList>();
    StoryScores = resources.storyScores.get();
    LoadList(*StoryScores, StoryScoreFile(), reset);
    StoryScores->HighlightIndex = -1;
    StoryScores->Order = 1;

    if (reset) {
        // Lists kept in memory only are reset all the same; a list that
        // cannot be written now is tried again at close.
        HighScores->SetDefaults();
        WriteList(*HighScores, HighScoreFile(), true);
        StoryScores->SetDefaults();
        WriteList(*StoryScores, StoryScoreFile(), true);
    }

    Log->LogMessage("Loading textures...");
    ShowLoadingText("Lade Texturen", "Loading textures", 0);
    TextureManager->AddTexturesFromDir(Data("data\\textures"), "*.jpg", false, "");
    TextureManager->AddTexturesFromDir(Data("data\\textures"), "*.tga", false, "");
    const std::string languagePackage = Data("data\\" + Language + ".dat");
    if (Fs::FileExists(languagePackage)) {
        NamingFile(languagePackage, [&] {
            TPackage package;
            package.LoadFromFile(languagePackage);
            TextureManager->AddTexturesFromPackage(package, "", "");
        });
    } else {
        TextureManager->AddTexturesFromDir(Data("data\\language\\" + Language), "*.tga", false, "");
        TextureManager->AddTexturesFromDir(Data("data\\language\\" + Language), "*.jpg", false, "");
    }

    resources.scenarioTextures = std::make_unique<TTextureManager>();
    ScenarioTextures = resources.scenarioTextures.get();

    Log->LogMessage("Loading 3D models...");
    ShowLoadingText("Lade 3D-Modelle", "Loading 3D models", 0);
    resources.models = std::make_unique<TModelManager>(1);
    ModelManager = resources.models.get();
    ModelManager->TextureDir = Data("data\\textures");
    UseModelMaterials = false;
    ModelManager->AddFromFile(Data("data\\models\\high_dworp_body.3ds"));
    ModelManager->AddFromFile(Data("data\\models\\low_dworp_body.3ds"));
    UseModelMaterials = true;
    for (const char* name : {"high_dworp_eyes", "low_dworp_eyes", "high_dworp_eyesc", "low_dworp_eyesc", "dworp_black"})
        ModelManager->AddFromFile(Data(std::string("data\\models\\") + name + ".3ds"));

    Log->LogMessage("Loading sounds...");
    ShowLoadingText("Lade Sounds", "Loading sounds", 0);
    resources.sound = std::make_unique<TfmodSoundSystem>(false);
    SoundSystem = resources.sound.get();
    SoundSystem->SetVolumes(FSettings.MusicVolume, FSettings.EffectsVolume);
    SoundSystem->LoadSamplesFromDir(Data("data\\sounds"), "*.wav");
    const std::string theme = Data("data\\sounds\\dworp_theme.mp3");
    if (FMusic && Fs::FileExists(theme)) {
        SoundSystem->OpenStream(theme);
        SoundSystem->PlayStream();
    }

    Log->LogMessage("Generating fonts...");
    ShowLoadingText("Erstelle Schriftarten", "Creating fonts", 0);
    resources.secondFont = std::make_unique<TTexFont>(Data("data\\font2.tga"), Data("data\\font2.fnt"), 2.3f);
    SecondFont = resources.secondFont.get();

    for (int p = 0; p < 2; ++p) {
        resources.texts[p] = std::make_unique<TTextParticleSystem>();
        resources.texts[p]->FFont = MainFont;
        TextParticles[p] = resources.texts[p].get();
    }
    for (int p = 0; p < 2; ++p) {
        resources.stars[p] = std::make_unique<TStarParticleSystem>();
        StarParticles[p] = resources.stars[p].get();
    }

    FGravityTimer = std::make_unique<Timer>(125, true, [this] { GravityTimerTick(); });
    SetUpPlayState();
    FIntroKeyPoller = KeyboardIntroPoller();

    Log->LogMessage("Enumerating scenarios...");
    ShowLoadingText("Enumeriere Szenarios", "Enumerating scenarios", 0);
    const std::vector<std::string> scenarioFiles = Fs::FindFiles(Data("data\\scenarios"), "*.ini");
    if (scenarioFiles.empty())
        throw DworpError("TDworpatron->Create->There were no scenarios found!Please reinstall the game!");
    const std::vector<std::string> skipped = LoadScenarioSets(scenarioFiles);

    FScenarioIndex = 0;
    Log->LogStyled("Startup finished", clBlack, true, true);
    ShowLoadingText("Alle Daten geladen!", "All data loaded", 0);
    FReady = true;
    if (!skipped.empty()) {
        std::string text = "These scenarios could not be loaded and are left out:";
        for (const std::string& line : skipped)
            text += "\n" + line;
        MessageBox::Show(Application::Title(), text, MessageBox::Kind::Warning);
    }
}

std::vector<std::string> TDworpatron::LoadScenarioSets(const std::vector<std::string>& files)
{
    // One broken add-on costs only itself, unless there is nothing else to play.
    std::vector<std::string> skipped;
    for (const std::string& file : files) {
        auto set = std::make_unique<TDworpScenarioSet>();
        try {
            set->LoadFromFile(Data("data\\scenarios\\" + file));
        } catch (const DworpError& error) {
            if (files.size() == 1)
                throw;
            Log->LogMessage("Scenario skipped : " + file + " (" + error.what() + ")");
            skipped.push_back(file + ": " + error.what());
            continue;
        }
        set->ScenarioName = file;
        FScenarioSets.push_back(std::move(set));
        Log->LogMessage("Scenario found and added : " + file);
    }
    if (FScenarioSets.empty())
        throw DworpError("TDworpatron->Create->No scenario could be loaded!Please reinstall the game!");
    return skipped;
}

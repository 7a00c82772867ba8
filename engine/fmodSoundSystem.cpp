/*
 * Plays samples and one music stream through a sound library opened at run time. TLibraries opens
 * the library, resolves its calls into a TSoundLibrary table and keeps that until the program
 * ends; TfmodSoundSystem makes its calls through the table. With sound off or no library found,
 * FDisabled is set and methods return before using the table. Sample names and handles lie in two
 * parallel vectors, matched by index. A stream is opened, played, then closed.
 */
#include "fmodSoundSystem.h"

#include "Error.h"
#include "FileSystem.h"
#include "fsound.h"
#include "htmlLogger.h"

#include <dlfcn.h>
#include <fenv.h>

#include <algorithm>
#include <map>
#include <memory>
#include <strings.h>

std::string SoundLibraryName = "libfsound.so";

namespace {
// Serves both as sample slot and as channel, leaving the choice of a free one to the library.
constexpr int AnyFree = -1;
constexpr int AllChannels = -3;
constexpr unsigned LoopNormal = 2;
} // namespace

int LibraryVolume(int percent)
{
    const int p = std::clamp(percent, 0, 100);
    // The volume follows the square of the percentage, rounded by the added 5000: 100 gives 255
    // and 50 gives 64. The lower bound of 1 keeps small settings audible: 1 percent would
    // otherwise round to 0, which is kept for silence.
    return p == 0 ? 0 : std::max(1, (255 * p * p + 5000) / 10000);
}

// The calls of the sound library, resolved one by one when it is loaded.
// Their types come from the library's own declarations: a call through a
// pointer of another type is undefined, however alike the two look.
struct TSoundLibrary {
    void* Handle = nullptr;
    decltype(&FSOUND_Init) Init = nullptr;
    decltype(&FSOUND_Sample_Load) SampleLoad = nullptr;
    decltype(&FSOUND_PlaySound) PlaySound = nullptr;
    decltype(&FSOUND_SetLoopMode) SetLoopMode = nullptr;
    decltype(&FSOUND_Stream_Open) StreamOpen = nullptr;
    decltype(&FSOUND_Stream_Play) StreamPlay = nullptr;
    decltype(&FSOUND_Stream_Stop) StreamStop = nullptr;
    decltype(&FSOUND_Stream_Close) StreamClose = nullptr;
    decltype(&FSOUND_Close) Close = nullptr;
    // Optional: a library without them plays at full volume.
    decltype(&FSOUND_SetSFXMasterVolume) SetSFXMasterVolume = nullptr;
    decltype(&FSOUND_SetMusicVolume) SetMusicVolume = nullptr;
    decltype(&FSOUND_SetMute) SetMute = nullptr;
};

namespace {

std::string FilePart(const std::string& path)
{
    // "sound/libx.so" gives "libx.so"; a name without a slash comes back whole. The result is used
    // in error messages.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

template <typename Call>
void Resolve(const TSoundLibrary& library, Call& call, const char* name, const std::string& fileName)
{
    // The pointer type is deduced from the table's field, so the cast matches the library's
    // declaration. A missing call ends the load with an exception naming it.
    void* address = dlsym(library.Handle, name);
    if (!address)
        throw DworpError(std::string("Failed to find ") + name + " in " + fileName);
    call = reinterpret_cast<Call>(address);
}

template <typename Call>
void ResolveOptional(const TSoundLibrary& library, Call& call, const char* name)
{
    // Leaves the pointer null when the library lacks the call, so test it before calling.
    call = reinterpret_cast<Call>(dlsym(library.Handle, name));
}

// Loaded libraries, kept until the program ends; floating-point exceptions
// stay masked all that time and the previous setting comes back at the end.
class TLibraries {
public:
    // The enabled exceptions are saved in the initializer, before the body masks them; the other
    // way round there would be nothing to restore.
    TLibraries() : FExceptions(fegetexcept()) { fedisableexcept(FE_ALL_EXCEPT); }
    ~TLibraries()
    {
        // Slots of failed loads are null and are skipped.
        for (auto& [name, library] : FLoaded)
            if (library && library->Handle)
                dlclose(library->Handle);
        feenableexcept(FExceptions);
    }

    // Null when the library can't be loaded at all.
    const TSoundLibrary* Load(const std::string& name)
    {
        // Looking up a new name creates an empty slot. It is filled only once every required call
        // is resolved, so a half-filled table is never handed out, and after a failure the next
        // Load tries again. Later loads of the same name share one table.
        auto& slot = FLoaded[name];
        if (!slot) {
            auto library = std::make_unique<TSoundLibrary>();
            library->Handle = Open(name);
            if (!library->Handle)
                return nullptr;
            ResolveAll(*library, FilePart(name));
            slot = std::move(library);
        }
        return slot.get();
    }

private:
    static void* Open(const std::string& name)
    {
        // Never unmapped, not even by the dlclose at the end: what the library
        // and the libraries below it leave behind stays attributable to them.
        const int mode = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
        // A name with a slash is a path and is opened as it stands. A bare name that is not found
        // beside the program falls through to the system's library search.
        if (name.find('/') == std::string::npos) {
            // Next to the program first, as the game's own libraries are.
            if (void* handle = dlopen((Fs::ExecutableDirectory() + "/" + name).c_str(), mode))
                return handle;
        }
        return dlopen(name.c_str(), mode);
    }

    static void ResolveAll(TSoundLibrary& library, const std::string& fileName)
    {
        try {
            Resolve(library, library.Init, "FSOUND_Init", fileName);
            Resolve(library, library.SampleLoad, "FSOUND_Sample_Load", fileName);
            Resolve(library, library.PlaySound, "FSOUND_PlaySound", fileName);
            Resolve(library, library.SetLoopMode, "FSOUND_SetLoopMode", fileName);
            Resolve(library, library.StreamOpen, "FSOUND_Stream_Open", fileName);
            Resolve(library, library.StreamPlay, "FSOUND_Stream_Play", fileName);
            Resolve(library, library.StreamStop, "FSOUND_Stream_Stop", fileName);
            Resolve(library, library.StreamClose, "FSOUND_Stream_Close", fileName);
            Resolve(library, library.Close, "FSOUND_Close", fileName);
            ResolveOptional(library, library.SetSFXMasterVolume, "FSOUND_SetSFXMasterVolume");
            ResolveOptional(library, library.SetMusicVolume, "FSOUND_SetMusicVolume");
            ResolveOptional(library, library.SetMute, "FSOUND_SetMute");
        } catch (...) {
            // A library lacking a required call is closed here, since its table never reaches
            // FLoaded and the destructor would not see it. The exception travels on through the
            // constructor of TfmodSoundSystem, whereas a library that cannot be opened merely
            // disables sound.
            dlclose(library.Handle);
            library.Handle = nullptr;
            throw;
        }
    }

    int FExceptions;
    std::map<std::string, std::unique_ptr<TSoundLibrary>> FLoaded;
};

TLibraries& Libraries()
{
    // Built on the first call, so a static object elsewhere can ask for it during program start.
    static TLibraries libraries;
    return libraries;
}

// Masks the floating-point exceptions from program start, not first use.
const bool librariesReady = (Libraries(), true);

} // namespace

TfmodSoundSystem::TfmodSoundSystem(bool NoSound)
{
    if (NoSound) {
        FDisabled = true;
        return;
    }
    // The table belongs to TLibraries; FLibrary merely points to it and must not be freed here.
    FLibrary = Libraries().Load(SoundLibraryName);
    if (!FLibrary) {
        FDisabled = true;
        FEvents.push_back("TfmodSoundSystem->" + SoundLibraryName + " not found, sound disabled");
        LogMessage(FEvents.back());
        return;
    }
    FEvents.push_back("TfmodSoundSystem->Initializing...");
    if (FLibrary->Init(44100, 32, 0))
        FEvents.push_back("TfmodSoundSystem->FMOD initialized");
    else
        FEvents.push_back("TfmodSoundSystem->Initialized failed!");
}

TfmodSoundSystem::~TfmodSoundSystem()
{
    if (FDisabled)
        return;
    // The stream goes before Close shuts down the library it belongs to. The library itself stays
    // loaded for a later sound system.
    FLibrary->StreamStop(FStream);
    FLibrary->StreamClose(FStream);
    FEvents.push_back("TfmodSoundSystem->Shutting down...");
    FSampleNames.clear();
    FLibrary->Close();
}

void TfmodSoundSystem::LoadSample(const std::string& FileName, const std::string& Name)
{
    if (FDisabled)
        return;
    // Name and handle are added together, even when loading fails, because PlaySample uses the
    // index of one vector in the other. Skipping a failed sample in just one of them would shift
    // all later sounds.
    FSampleNames.push_back(Name);
    FSamples.push_back(FLibrary->SampleLoad(AnyFree, Fs::ResolvePath(FileName).c_str(), 0, 0, 0));
    // The sample then plays nothing; the game goes on without it.
    if (!FSamples.back()) {
        FEvents.push_back("TfmodSoundSystem->Could not load sample " + FileName);
        LogMessage(FEvents.back());
    }
}

void TfmodSoundSystem::LoadSamplesFromDir(const std::string& Dir, const std::string& Mask)
{
    if (FDisabled)
        return;
    const std::string previous = Fs::CurrentDirectory();
    // The directory is changed so that the entries load by their bare names, and changed back for
    // later relative paths. A sample is called by its file name up to the first dot: "shot.wav"
    // becomes "shot".
    Fs::ChangeDirectory(Dir);
    for (const std::string& entry : Fs::FindFiles(".", Mask))
        LoadSample(entry, entry.substr(0, entry.find('.')));
    Fs::ChangeDirectory(previous);
}

void TfmodSoundSystem::PlaySample(const std::string& Name, bool Loop)
{
    // Called before any check, so the hook also hears of requests made with sound off or for
    // unknown names.
    if (OnPlaySample)
        OnPlaySample(Name, Loop);
    if (FDisabled)
        return;
    // Case is ignored and the first match wins, so a second sample loaded under the same name is
    // not reached.
    const auto it = std::find_if(FSampleNames.begin(), FSampleNames.end(),
        [&](const std::string& name) { return strcasecmp(name.c_str(), Name.c_str()) == 0; });
    if (it == FSampleNames.end())
        return;
    const int channel = FLibrary->PlaySound(AnyFree, FSamples[static_cast<size_t>(it - FSampleNames.begin())]);
    // Looping is set on the channel just started, not on the sample, so other plays of that sample
    // are unaffected.
    if (Loop)
        FLibrary->SetLoopMode(channel, LoopNormal);
}

void TfmodSoundSystem::OpenStream(const std::string& FileName)
{
    if (FDisabled)
        return;
    // Replaces the held pointer, so call CloseStream before opening another. If opening fails the
    // pointer is null, and PlayStream and CloseStream then do nothing.
    FStream = FLibrary->StreamOpen(Fs::ResolvePath(FileName).c_str(), LoopNormal, 0, 0);
}

void TfmodSoundSystem::PlayStream()
{
    if (FDisabled || !FStream)
        return;
    FLibrary->StreamPlay(AnyFree, FStream);
}

void TfmodSoundSystem::CloseStream()
{
    if (FDisabled || !FStream)
        return;
    FLibrary->StreamStop(FStream);
    FLibrary->StreamClose(FStream);
    // Cleared so that a second CloseStream, or a later PlayStream, does not use the closed stream.
    FStream = nullptr;
}

void TfmodSoundSystem::SetVolumes(int MusicPercent, int EffectsPercent)
{
    if (FDisabled)
        return;
    // The two calls are tested separately, so a library with just one of them still gets that
    // volume.
    if (FLibrary->SetMusicVolume)
        FLibrary->SetMusicVolume(LibraryVolume(MusicPercent));
    if (FLibrary->SetSFXMasterVolume)
        FLibrary->SetSFXMasterVolume(LibraryVolume(EffectsPercent));
}

void TfmodSoundSystem::SetMuted(bool Muted)
{
    // Recorded even when sound is off or the library cannot mute.
    FMuted = Muted;
    if (!FDisabled && FLibrary->SetMute)
        FLibrary->SetMute(AllChannels, Muted ? 1 : 0);
}

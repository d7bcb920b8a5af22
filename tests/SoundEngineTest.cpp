// The sound engine in the running program: opening recordings, playing them to their end over the disk
// audio driver in real time, the notification messages through the window procedure, stopping, two streams
// at once, a lost sound buffer, shutting down while playing, and running without a sound device.
#include "platform/resources/ModuleResources.h"
#include "platform/resources/ResourceNames.h"
#include "support/HeadlessProgram.h"

#include "platform/audio/DirectSound.h"
#include "platform/resources/EmbeddedResources.h"
#include "sound/CSoundSource.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kOutputRate = 44100.0;

fs::path Fixture(const char* name)
{
    return fs::path(DORVELIN_TEST_DATA) / "sound" / name;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::wstring Wide(const fs::path& path)
{
    const std::string text = path.string();
    return std::wstring(text.begin(), text.end());
}

// The handlers' view of the notifications: which stream's signal fired, in order.
struct Notifications {
    std::vector<std::uint32_t> started;
    std::vector<std::uint32_t> ended;
};

class SoundEngine : public HeadlessProgram {
protected:
    void BeforeWindow() override
    {
        const fs::path dir = DORVELIN_TEST_OUTPUT;
        fs::create_directories(dir);
        output = dir / (std::string("sound-engine-") + testing::UnitTest::GetInstance()->current_test_info()->name() +
                        "-" + std::to_string(getpid()) + ".raw");
        fs::remove(output);
        // Read by the audio output when the engine opens it; the headless backend unsets it again.
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    void TearDown() override
    {
        HeadlessProgram::TearDown();
        std::error_code ignored;
        fs::remove(output, ignored);
    }

    std::uint32_t OpenFixture(const char* name)
    {
        fixtures.push_back(ReadBytes(Fixture(name)));
        const std::vector<std::uint8_t>& bytes = fixtures.back();
        const std::wstring wideName(name, name + std::char_traits<char>::length(name));
        return g_engine->Sound().OpenSoundFromMemory(wideName, bytes.data(), bytes.size());
    }

    void Record(std::uint32_t id, Notifications& into)
    {
        CSoundStream* stream = g_engine->Sound().FindStream(id);
        ASSERT_NE(stream, nullptr);
        stream->sigStarted.connect([&into](std::uint32_t value) {
            into.started.push_back(value);
            return 0L;
        });
        g_engine->Sound().ConnectSoundEnd(id, [&into](std::uint32_t value) {
            into.ended.push_back(value);
            return 0L;
        });
    }

    // Runs loop passes, dispatching what the workers post, until `done` holds or `timeout` of real time
    // has passed.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s)
    {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            Pass();
            if (done())
                return true;
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(2ms);
        }
    }
    void RunForReal(std::chrono::milliseconds time)
    {
        RunUntil([] { return false; }, time);
    }

    // Seconds between the first and the last loud sample of the audio output, once the output has gone on
    // for a while after it; nothing when no tone reached the output.
    std::optional<double> ToneSeconds()
    {
        std::optional<double> seconds;
        RunUntil([&] {
            const std::vector<std::uint8_t> bytes = ReadBytes(output);
            std::size_t first = SIZE_MAX;
            std::size_t last = 0;
            const std::size_t frames = bytes.size() / 4;
            for (std::size_t i = 0; i < frames; ++i) {
                const auto left = static_cast<std::int16_t>(bytes[4 * i] | (bytes[4 * i + 1] << 8));
                if (left > 4000 || left < -4000) {
                    first = std::min(first, i);
                    last = i;
                }
            }
            // The output is written in real time; wait until a fifth of a second of it follows the tone.
            if (first == SIZE_MAX || frames < last + 8820)
                return false;
            seconds = static_cast<double>(last - first) / kOutputRate;
            return true;
        });
        return seconds;
    }

    fs::path output;
    std::vector<std::vector<std::uint8_t>> fixtures;
};

// Puts the test resource library where the program looks for "Animations.dll", for one test: a folder
// of this process's own, so tests running side by side never see each other's library.
class LibraryBesideProgram {
public:
    LibraryBesideProgram()
    {
        folder = fs::temp_directory_path() / ("dorvelin-sound-library-" + std::to_string(getpid()));
        fs::create_directories(folder);
        path = folder / "Animations.dll";
        fs::copy_file(Fixture("Animations.dll"), path, fs::copy_options::overwrite_existing);
        platform::SetLibraryDirectory(folder.string());
    }
    ~LibraryBesideProgram()
    {
        platform::SetLibraryDirectory("");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
private:
    fs::path folder;
    fs::path path;
};

}

TEST_F(SoundEngine, OpensRecordingsByNameAndPathAndRefusesWhatItCannotPlay)
{
    ASSERT_TRUE(g_engine->Sound().HasSoundDevice());
    const std::uint32_t memory = OpenFixture("tone44000mono.ogg");
    EXPECT_EQ(memory, 1u);
    const std::uint32_t file = g_engine->Sound().OpenSound(Wide(Fixture("tone44100stereo.ogg")));
    EXPECT_EQ(file, 2u);
    ASSERT_NE(g_engine->Sound().FindStream(file), nullptr);
    const CSoundSource& stereo = g_engine->Sound().FindStream(file)->Source();
    EXPECT_EQ(stereo.Channels(), 2);
    EXPECT_EQ(stereo.Rate(), 44100);
    EXPECT_EQ(stereo.TotalFrames(), 13230);   // files are not shortened
    // One second of sound in two halves.
    EXPECT_EQ(g_engine->Sound().FindStream(memory)->BufferBytes(), 88000u);
    EXPECT_EQ(g_engine->Sound().FindStream(memory)->HalfBytes(), 44000u);

    // The program's own recordings: by name, and by resource number, which shortens them.
    EXPECT_NE(g_engine->Sound().OpenBuiltInSound(L"bravo_sound"), 0u);
    const std::span<const std::uint8_t> builtIn = platform::FindEmbeddedResource(kInstructionNarration);
    ASSERT_FALSE(builtIn.empty());
    const std::uint32_t asData = g_engine->Sound().OpenSoundFromMemory(L"118 as data", builtIn.data(), builtIn.size());
    const std::uint32_t asResource = g_engine->Sound().OpenSound(kInstructionNarration);
    ASSERT_NE(asData, 0u);
    ASSERT_NE(asResource, 0u);
    const CSoundSource& data = g_engine->Sound().FindStream(asData)->Source();
    EXPECT_EQ(g_engine->Sound().FindStream(asResource)->Source().TotalFrames(),
              data.TotalFrames() - CSoundSource::ShortenedFrames(data.Rate(), data.Channels()));

    // Opening a known name again gives its stream and drops the handlers of its end.
    g_engine->Sound().ConnectSoundEnd(memory, [](std::uint32_t) { return 0L; });
    EXPECT_EQ(g_engine->Sound().FindStream(memory)->sigEnded.num_slots(), 1u);
    EXPECT_EQ(OpenFixture("tone44000mono.ogg"), memory);
    EXPECT_EQ(g_engine->Sound().FindStream(memory)->sigEnded.num_slots(), 0u);

    const std::vector<std::uint8_t> notVorbis = ReadBytes(fs::path(DORVELIN_TEST_DATA) / "pe" / "resources64.dll");
    struct Refused {
        const char* what;
        std::function<std::uint32_t()> open;
    };
    const Refused refused[] = {
        {"built-in name that is not there", [] { return g_engine->Sound().OpenBuiltInSound(L"no_such_sound"); }},
        {"missing file", [] { return g_engine->Sound().OpenSound(Wide(Fixture("missing.ogg"))); }},
        {"file that is no Ogg Vorbis",
         [] { return g_engine->Sound().OpenSound(Wide(fs::path(DORVELIN_TEST_DATA) / "pe" / "resources32.dll")); }},
        {"data that is no Ogg Vorbis",
         [&] { return g_engine->Sound().OpenSoundFromMemory(L"junk", notVorbis.data(), notVorbis.size()); }},
        {"empty data", [] { return g_engine->Sound().OpenSoundFromMemory(L"empty", nullptr, 0); }},
        {"resource number found nowhere", [] { return g_engine->Sound().OpenSound(L"60999"); }},
        {"three channels, which the device cannot play",
         [] { return g_engine->Sound().OpenSound(Wide(Fixture("tone3ch.ogg"))); }},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(r.open(), 0u) << r.what;
    EXPECT_FALSE(g_engine->Sound().PlaySound(0));
    EXPECT_FALSE(g_engine->Sound().StopSound(0));
    EXPECT_FALSE(g_engine->Sound().ConnectSoundEnd(99, [](std::uint32_t) { return 0L; }).connected());

    // A buffer the device could not make fails the open; the next open of that name tries again.
    platform::FailSoundBufferCreation(1);
    EXPECT_EQ(g_engine->Sound().OpenSound(Wide(Fixture("tone44000mono.ogg"))), 0u);
    const std::uint32_t retried = g_engine->Sound().OpenSound(Wide(Fixture("tone44000mono.ogg")));
    EXPECT_NE(retried, 0u);
    EXPECT_TRUE(g_engine->Sound().PlaySound(retried));
    EXPECT_TRUE(g_engine->Sound().StopSound(retried));
}

TEST_F(SoundEngine, ResourceNumbersComeFromTheLibraryShortenedAndPlayForTheirShortenedLength)
{
    const LibraryBesideProgram library;
    // 20 ms of bytes per second, taken as frames: 1760 for 44000 Hz mono, 3528 for 44100 Hz stereo.
    EXPECT_EQ(CSoundSource::ShortenedFrames(44000, 1), 1760);
    EXPECT_EQ(CSoundSource::ShortenedFrames(44000, 2), 3520);
    struct Case {
        const wchar_t* name;
        std::int64_t frames;
    };
    const Case cases[] = {
        {L"60001", 44000 - 1760},
        {L"60002", 13230 - 3528},
        {L"125537", 44000 - 1760},   // 60001 + 65536: the low 16 bits count
        {L"+60002", 13230 - 3528},
    };
    for (const Case& c : cases) {
        const std::uint32_t id = g_engine->Sound().OpenSound(c.name);
        ASSERT_NE(id, 0u) << c.name;
        EXPECT_EQ(g_engine->Sound().FindStream(id)->Source().TotalFrames(), c.frames) << c.name;
    }

    const std::uint32_t id = g_engine->Sound().OpenSound(L"60001");
    Notifications seen;
    Record(id, seen);
    ASSERT_TRUE(g_engine->Sound().PlaySound(id));
    ASSERT_TRUE(RunUntil([&] { return !seen.ended.empty(); }));
    const std::optional<double> heard = ToneSeconds();
    ASSERT_TRUE(heard);
    EXPECT_NEAR(*heard, (44000 - 1760) / 44000.0, 0.01);
}

TEST_F(SoundEngine, PlaysToTheEndWithOneStartAndOneEndNotification)
{
    const std::uint32_t id = OpenFixture("tone44000mono.ogg");
    ASSERT_NE(id, 0u);
    Notifications seen;
    Record(id, seen);

    const auto start = Clock::now();
    ASSERT_TRUE(g_engine->Sound().PlaySound(id));
    EXPECT_FALSE(g_engine->Sound().PlaySound(id));   // a playing stream is not restarted
    EXPECT_TRUE(g_engine->Sound().FindStream(id)->IsPlaying());
    Pass();
    EXPECT_EQ(seen.started, std::vector<std::uint32_t>{id});
    EXPECT_TRUE(seen.ended.empty());

    ASSERT_TRUE(RunUntil([&] { return !seen.ended.empty(); }));
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // The half after the one holding the end is silent; the end comes when it has begun to play.
    EXPECT_GT(elapsed, 1.0);
    EXPECT_LT(elapsed, 3.0);
    EXPECT_FALSE(g_engine->Sound().FindStream(id)->IsPlaying());
    RunForReal(300ms);
    EXPECT_EQ(seen.started, std::vector<std::uint32_t>{id});
    EXPECT_EQ(seen.ended, std::vector<std::uint32_t>{id});

    // A recording at 44000 Hz lasts its own length at the output's 44100 Hz.
    const std::optional<double> heard = ToneSeconds();
    ASSERT_TRUE(heard);
    EXPECT_NEAR(*heard, 1.0, 0.01);

    // An ended stream plays again from the beginning.
    ASSERT_TRUE(g_engine->Sound().PlaySound(id));
    ASSERT_TRUE(RunUntil([&] { return seen.ended.size() == 2; }));
    EXPECT_EQ(seen.started.size(), 2u);
}

TEST_F(SoundEngine, StopSoundReturnsWhenTheWorkerHasEndedAndTheEndIsHandledOnceAfterwards)
{
    const std::uint32_t id = OpenFixture("tone44000mono.ogg");
    Notifications seen;
    Record(id, seen);
    ASSERT_TRUE(g_engine->Sound().PlaySound(id));
    ASSERT_TRUE(RunUntil([&] { return !seen.started.empty(); }));
    RunForReal(200ms);

    ASSERT_TRUE(g_engine->Sound().StopSound(id));
    EXPECT_FALSE(g_engine->Sound().FindStream(id)->IsPlaying());
    DWORD status = DSBSTATUS_PLAYING;
    ASSERT_EQ(g_engine->Sound().FindStream(id)->Buffer()->GetStatus(&status), DS_OK);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
    EXPECT_FALSE(g_engine->Sound().StopSound(id));
    EXPECT_TRUE(seen.ended.empty());   // the end message is handled by the loop, after StopSound
    Pass();
    EXPECT_EQ(seen.ended, std::vector<std::uint32_t>{id});
    RunForReal(300ms);
    EXPECT_EQ(seen.ended, std::vector<std::uint32_t>{id});

    // Stopping at any moment, also while the worker fills or posts, never hangs and always gives exactly
    // one end.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(g_engine->Sound().PlaySound(id));
        std::this_thread::sleep_for(std::chrono::milliseconds(i * 3));
        ASSERT_TRUE(g_engine->Sound().StopSound(id));
        Pass();
        ASSERT_EQ(seen.ended.size(), static_cast<std::size_t>(i + 2));
    }
}

TEST_F(SoundEngine, TwoStreamsPlayAtOnceAndEachEndsOnItsOwn)
{
    const std::uint32_t longer = OpenFixture("tone44000mono.ogg");
    const std::uint32_t shorter = OpenFixture("tone44100stereo.ogg");
    Notifications seen;
    Record(longer, seen);
    Record(shorter, seen);

    const auto start = Clock::now();
    ASSERT_TRUE(g_engine->Sound().PlaySound(longer));
    ASSERT_TRUE(g_engine->Sound().PlaySound(shorter));
    EXPECT_TRUE(g_engine->Sound().FindStream(longer)->IsPlaying());
    EXPECT_TRUE(g_engine->Sound().FindStream(shorter)->IsPlaying());

    ASSERT_TRUE(RunUntil([&] { return !seen.ended.empty(); }));
    // A recording that fits into the prefilled half ends when the buffer has gone round once.
    const double shortEnd = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(seen.ended, std::vector<std::uint32_t>{shorter});
    EXPECT_GT(shortEnd, 0.7);
    EXPECT_LT(shortEnd, 2.0);
    EXPECT_TRUE(g_engine->Sound().FindStream(longer)->IsPlaying());

    ASSERT_TRUE(RunUntil([&] { return seen.ended.size() == 2; }));
    RunForReal(200ms);
    EXPECT_EQ(seen.started, (std::vector<std::uint32_t>{longer, shorter}));
    EXPECT_EQ(seen.ended, (std::vector<std::uint32_t>{shorter, longer}));
}

TEST_F(SoundEngine, StreamWhoseBufferIsLostWhilePlayingIsPlayedAgainAndStillEnds)
{
    const std::uint32_t id = OpenFixture("tone44000mono.ogg");
    Notifications seen;
    Record(id, seen);
    ASSERT_TRUE(g_engine->Sound().PlaySound(id));
    IDirectSoundBuffer8* buffer = g_engine->Sound().FindStream(id)->Buffer();
    const auto playing = [&] {
        DWORD status = 0;
        return buffer->GetStatus(&status) == DS_OK && (status & DSBSTATUS_PLAYING) && !(status & DSBSTATUS_BUFFERLOST);
    };
    ASSERT_TRUE(RunUntil(playing));
    RunForReal(300ms);

    platform::LoseSoundBuffers();
    DWORD status = 0;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_NE(status & DSBSTATUS_BUFFERLOST, 0u);
    EXPECT_TRUE(RunUntil(playing, 2s)) << "the restored buffer was not played again";
    ASSERT_TRUE(RunUntil([&] { return !seen.ended.empty(); }, 10s)) << "the stream never ended";
    RunForReal(200ms);
    EXPECT_EQ(seen.ended, std::vector<std::uint32_t>{id});

    // Lost while idle: the next play restores it.
    platform::LoseSoundBuffers();
    ASSERT_TRUE(g_engine->Sound().PlaySound(id));
    ASSERT_TRUE(RunUntil([&] { return seen.ended.size() == 2; }));
}

TEST_F(SoundEngine, RegisteredMessagesFireTheSignalsOfTheStreamTheyName)
{
    const std::uint32_t id = OpenFixture("tone44100stereo.ogg");
    CSoundStream* stream = g_engine->Sound().FindStream(id);
    std::vector<std::pair<std::string, std::uint32_t>> fired;
    const auto record = [&](std::string what) {
        return [&fired, what](std::uint32_t value) {
            fired.emplace_back(what, value);
            return 0L;
        };
    };
    stream->sigStarted.connect(record("started"));
    stream->sigStopped.connect(record("stopped"));
    stream->sigEnded.connect(record("ended"));
    stream->labelHandlers[7].connect(record("label 7"));

    const auto post = [](const wchar_t* name, WPARAM wParam, LPARAM lParam) {
        PostMessageW(g_mainWindowHandle, RegisterWindowMessageW(name), wParam, lParam);
    };
    post(L"WM_IM_ONSOUNDPLAY", id, 0);
    post(L"WM_IM_ONSOUNDSTOP", id, 0);
    post(L"WM_IM_ONSOUNDPOUSE", id, 0);
    post(L"WM_IM_ONLABEL", id, 7);
    // Unknown streams and labels are ignored.
    post(L"WM_IM_ONLABEL", id, 8);
    post(L"WM_IM_ONSOUNDPOUSE", id + 1, 0);
    post(L"WM_IM_ONLABEL", id + 1, 7);
    post(L"WM_IM_ONSOUNDPLAY", 0, 0);
    Pass();
    const std::vector<std::pair<std::string, std::uint32_t>> expected{
        {"started", id}, {"stopped", id}, {"ended", id}, {"label 7", id}};
    EXPECT_EQ(fired, expected);
    EXPECT_FALSE(g_engine->Sound().HandleSoundMessage(WM_PAINT, id, 0));
}

TEST_F(SoundEngine, ShuttingDownWhilePlayingEndsEveryWorkerFirst)
{
    const auto threads = [] {
        return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
    };
    const auto before = threads();
    const std::uint32_t first = OpenFixture("tone44000mono.ogg");
    const std::uint32_t second = OpenFixture("tone44100stereo.ogg");
    ASSERT_TRUE(g_engine->Sound().PlaySound(first));
    ASSERT_TRUE(g_engine->Sound().PlaySound(second));
    // Two workers, and the output's own thread if its device was resting.
    EXPECT_GE(threads(), before + 2);

    delete g_mainWindow;   // shuts the engine down
    EXPECT_EQ(g_engine, nullptr);
    // The workers are gone, and with the device the audio output's own thread.
    EXPECT_LT(threads(), before);
}

// Nothing playing, the output closes its device (a paused one would still wake 43 times a second); the next
// sound opens it again and is heard from its first sample, and the device rests only once silence has played.
TEST_F(SoundEngine, TheOutputRestsWhileNothingPlaysAndTheNextSoundIsHeardWhole)
{
    const auto size = [this] {
        std::error_code ignored;
        return fs::file_size(output, ignored);
    };
    // The disk driver writes in real time while its device is open.
    const auto rests = [&] {
        const auto before = size();
        RunForReal(250ms);
        return size() == before;
    };
    ASSERT_TRUE(RunUntil([&] { return rests(); }, 5s)) << "the output went on with nothing playing";
    EXPECT_TRUE(rests());

    const std::uint32_t id = OpenFixture("tone44000mono.ogg");
    ASSERT_NE(id, 0u);
    Notifications seen;
    Record(id, seen);
    ASSERT_TRUE(g_engine->Sound().PlaySound(id));
    ASSERT_TRUE(RunUntil([&] { return !seen.ended.empty(); }));
    // Opening the device again started its file anew; the whole second of the tone is in it.
    const std::optional<double> heard = ToneSeconds();
    ASSERT_TRUE(heard);
    EXPECT_NEAR(*heard, 1.0, 0.01);

    ASSERT_TRUE(RunUntil([&] { return rests(); }, 5s)) << "the output did not rest after the sound";
    // What the device played last before resting was silence, so closing it cannot click.
    const std::vector<std::uint8_t> bytes = ReadBytes(output);
    ASSERT_GT(bytes.size(), 44100u * 4);
    EXPECT_TRUE(std::all_of(bytes.end() - 22050 * 4, bytes.end(), [](std::uint8_t b) { return b == 0; }));

    // And it wakes again for the next play.
    ASSERT_TRUE(g_engine->Sound().PlaySound(id));
    ASSERT_TRUE(RunUntil([&] { return size() > 44100u; }, 3s)) << "the output did not wake for the sound";
    ASSERT_TRUE(RunUntil([&] { return seen.ended.size() == 2; }));
}

class SoundEngineWithoutDevice : public SoundEngine {
protected:
    // The headless backend puts the previous driver back when it is switched off.
    void BeforeWindow() override
    {
        SoundEngine::BeforeWindow();
        setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    }
};

TEST_F(SoundEngineWithoutDevice, EveryOperationFailsCleanlyAndTheProgramRuns)
{
    EXPECT_FALSE(g_engine->Sound().HasSoundDevice());
    EXPECT_EQ(OpenFixture("tone44000mono.ogg"), 0u);
    EXPECT_EQ(g_engine->Sound().OpenSound(Wide(Fixture("tone44100stereo.ogg"))), 0u);
    EXPECT_EQ(g_engine->Sound().FindStream(1), nullptr);
    EXPECT_FALSE(g_engine->Sound().PlaySound(1));
    EXPECT_FALSE(g_engine->Sound().StopSound(1));
    EXPECT_FALSE(g_engine->Sound().ConnectSoundEnd(1, [](std::uint32_t) { return 0L; }).connected());
    PostMessageW(g_mainWindowHandle, RegisterWindowMessageW(L"WM_IM_ONSOUNDPOUSE"), 1, 0);
    EXPECT_TRUE(Pass());
}

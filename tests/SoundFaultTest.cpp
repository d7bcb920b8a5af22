// The exercise without a sound device and with one that goes away while a voice plays: the program goes
// on silently, every voice still ends, and a voice after the device came back is heard.
#include "platform/resources/ResourceNames.h"
#include "support/ExercisePlay.h"

#include "platform/headless/Headless.h"
#include "sound/CSoundSystem.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Loud 16-bit samples in raw output bytes.
std::size_t LoudSamples(const std::vector<char>& bytes)
{
    std::size_t loud = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
        loud += sample > 2000 || sample < -2000;
    }
    return loud;
}

std::vector<char> ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SoundFault : public ExercisePlay {
protected:
    // The first task solved as a child would, up to its praise and the second task.
    void SolveTheFirstTask()
    {
        ArrangeTheFirstTask();
        DoneAndPraise("sound-fault-praise");
    }
    // Loop passes in real time, for the audio output's own pace, until `done` or `timeout`.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            clock->AdvanceMs(5);
            Pass();
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    CSoundStream* ErrorVoice() { return g_engine->Sound().FindStream(g_engine->Sound().OpenSound(kNotDoneSound)); }
};

class SoundFaultWithoutDevice : public SoundFault {
protected:
    void BeforeProgram() override { setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1); }
};

TEST_F(SoundFaultWithoutDevice, TheExerciseRunsSilently)
{
    EXPECT_FALSE(g_engine->Sound().HasSoundDevice());
    Type("Мила");
    Press(VK_RETURN);
    ASSERT_TRUE(app->instructionShowing);
    Wait(1000);
    Press(VK_ESCAPE);
    ASSERT_NE(Explorer(), nullptr);
    IMDialogBase<IMEmptyView>* first = TaskScreen();
    Click(Button(kDoneButton));
    EXPECT_EQ(TaskScreen(), first) << "a wrong tree keeps the task, without its voice";
    EXPECT_FALSE(ErrorSoundPlaying());
    SolveTheFirstTask();
    EXPECT_NE(Explorer(), nullptr) << "the second task came after the silent praise";
}

// The disk driver writes into a pipe that this test reads; closing the reading end makes the driver's
// writes fail, on which SDL itself reports the device removed, as for a headset pulled out.
class SoundFaultDeviceGoesAway : public SoundFault {
protected:
    void BeforeProgram() override
    {
        const fs::path dir = fs::path(DORVELIN_TEST_OUTPUT) / "sound-fault";
        fs::create_directories(dir);
        pipePath = dir / ("pipe-" + std::to_string(getpid()));
        afterPath = dir / ("after-" + std::to_string(getpid()) + ".raw");
        fs::remove(pipePath);
        fs::remove(afterPath);
        ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
        // A reader first, so that the driver's opening for writing does not wait.
        reader = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        readerThread = std::thread([this] {
            char chunk[4096];
            while (!stopReading) {
                pollfd p{reader, POLLIN, 0};
                if (poll(&p, 1, 10) <= 0)
                    continue;
                const ssize_t n = read(reader, chunk, sizeof chunk);
                if (n > 0)
                    loudHeard += LoudSamples(std::vector<char>(chunk, chunk + n));
            }
            close(reader);
        });
        // A write into a pipe nobody reads must fail, not end the process.
        previousSigpipe = std::signal(SIGPIPE, SIG_IGN);
        setenv("SDL_DISKAUDIOFILE", pipePath.c_str(), 1);
    }
    void TearDown() override
    {
        PullOut();
        SoundFault::TearDown();
        std::signal(SIGPIPE, previousSigpipe);
        std::error_code ignored;
        fs::remove(pipePath, ignored);
        fs::remove(afterPath, ignored);
    }
    // The device goes away: nobody reads the pipe any more.
    void PullOut()
    {
        stopReading = true;
        if (readerThread.joinable())
            readerThread.join();
    }

    fs::path pipePath, afterPath;
    int reader = -1;
    std::thread readerThread;
    std::atomic<bool> stopReading{false};
    std::atomic<std::size_t> loudHeard{0};
    void (*previousSigpipe)(int) = SIG_DFL;
};

TEST_F(SoundFaultDeviceGoesAway, TheProgramGoesOnSilentlyAndAVoiceAfterTheDeviceReturnsIsHeard)
{
    ASSERT_TRUE(g_engine->Sound().HasSoundDevice());
    Type("Мила");
    Press(VK_RETURN);
    ASSERT_TRUE(app->instructionShowing);
    // The narration reaches the device.
    ASSERT_TRUE(RunUntil([&] { return loudHeard > 1000; }, 10s)) << "the narration was not heard";

    testing::internal::CaptureStderr();
    PullOut();
    // SDL finds out at its next write and reports it through the event queue.
    RunUntil([] { return false; }, 500ms);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("the audio output went away"), std::string::npos) << messages;

    // Skipping the narration stops it at once, and the task's wrong-tree voice runs its time silently.
    Press(VK_ESCAPE);
    ASSERT_NE(Explorer(), nullptr);
    Click(Button(kDoneButton));
    ASSERT_NE(ErrorVoice(), nullptr);
    EXPECT_TRUE(ErrorVoice()->IsPlaying());
    EXPECT_TRUE(RunUntil([&] { return !ErrorVoice()->IsPlaying(); }, 10s)) << "the voice never ended";

    // The device comes back, now writing to a plain file; the next voice is heard there.
    setenv("SDL_DISKAUDIOFILE", afterPath.c_str(), 1);
    testing::internal::CaptureStderr();
    platform::headless::PushAudioDeviceAdded();
    Pass();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the audio output is back"), std::string::npos);
    Click(Button(kDoneButton));
    EXPECT_TRUE(ErrorVoice()->IsPlaying());
    EXPECT_TRUE(RunUntil([&] { return LoudSamples(ReadAll(afterPath)) > 1000; }, 5s))
        << "the voice after the device came back was not heard";
    EXPECT_TRUE(RunUntil([&] { return !ErrorVoice()->IsPlaying(); }, 10s));
}

}

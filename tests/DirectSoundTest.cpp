// The sound device over SDL's disk audio driver, which writes the mixed output to a file in real time:
// opening and failing to open, cooperative levels and the primary buffer, and sound reaching the output.
#include "platform/audio/DirectSound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives the DirectSound interfaces against an output that lands in a raw file, so a test can
// check both return codes and the samples that were mixed. The fixture chooses the driver and a
// file per test through environment variables, which have to be set before Open creates the
// device. Interfaces are held in owning references whose release order matters: the output file is
// complete only after the last one is gone. The failure hooks in platform make a chosen call fail,
// and the same call is then repeated to show that it recovers.
template <typename Interface>
struct Releaser {
    // Gives back one COM reference instead of deleting, since the object destroys itself when its
    // count reaches zero. unique_ptr skips the deleter for null, so a failed creation can be held
    // in a Ref too.
    void operator()(Interface* object) const { object->Release(); }
};
template <typename Interface>
using Ref = std::unique_ptr<Interface, Releaser<Interface>>;

HWND Window()
{
    // The device only keeps the window; any non-null handle stands for the main window here.
    static int window;
    return reinterpret_cast<HWND>(&window);
}

// Builds a 16-bit format whose derived fields agree with each other: a block is one sample for
// every channel, so 22050 Hz mono gives 2 bytes a block and 44100 bytes a second.
WAVEFORMATEX Pcm(DWORD rate, WORD channels)
{
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(channels * 2);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

class DirectSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path dir = DORVELIN_TEST_OUTPUT;
        std::filesystem::create_directories(dir);
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        outputFile = dir / (std::string("sound-") + test->name() + ".raw");
        // Output left by an earlier run must not be read as this run's sound.
        std::filesystem::remove(outputFile);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", outputFile.c_str(), 1);
    }

    // A failed creation is recorded but does not stop the test, so callers assert the returned
    // reference before using it.
    Ref<IDirectSound8> Open()
    {
        IDirectSound8* sound = nullptr;
        EXPECT_EQ(DirectSoundCreate8(&DSDEVID_DefaultPlayback, &sound, nullptr), DS_OK);
        return Ref<IDirectSound8>(sound);
    }

    // The description gives neither size nor format: the primary buffer has no data of its own,
    // and a size is refused. Volume control is asked for here because a later test sets the
    // volume.
    static Ref<IDirectSoundBuffer> Primary(IDirectSound8* sound, HRESULT expected = DS_OK)
    {
        DSBUFFERDESC description;
        description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
        IDirectSoundBuffer* primary = nullptr;
        EXPECT_EQ(sound->CreateSoundBuffer(&description, &primary, nullptr), expected);
        return Ref<IDirectSoundBuffer>(primary);
    }

    std::vector<std::int16_t> ReadOutput() const
    {
        std::ifstream in(outputFile, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Halving rounds down, so an odd byte at the end of the file is dropped and memcpy stays
        // inside both arrays.
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    std::filesystem::path outputFile;
};

TEST_F(DirectSoundTest, ToneReachesTheOutputWhilePlaying)
{
    Ref<IDirectSound8> sound = Open();
    ASSERT_TRUE(sound);
    // The priority level has to come before SetFormat, which is refused at the normal level.
    ASSERT_EQ(sound->SetCooperativeLevel(Window(), DSSCL_PRIORITY), DS_OK);
    Ref<IDirectSoundBuffer> primary = Primary(sound.get());
    ASSERT_TRUE(primary);
    const WAVEFORMATEX output = Pcm(44100, 2);
    ASSERT_EQ(primary->SetFormat(&output), DS_OK);
    ASSERT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    // Two seconds of a 440 Hz tone recorded at 44000 Hz mono, written from another thread as the
    // sound workers do.
    const WAVEFORMATEX format = Pcm(44000, 1);
    DSBUFFERDESC description;
    description.dwFlags = DSBCAPS_CTRLPAN | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
    // 44000 samples of 2 bytes make 88000 bytes a second, so the buffer takes 176000 bytes.
    description.dwBufferBytes = 2 * format.nAvgBytesPerSec;
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* made = nullptr;
    ASSERT_EQ(sound->CreateSoundBuffer(&description, &made, nullptr), DS_OK);
    void* eight = nullptr;
    ASSERT_EQ(made->QueryInterface(IID_IDirectSoundBuffer8, &eight), DS_OK);
    // QueryInterface took a reference of its own, so the first one is given back here and Ref owns
    // the one that remains.
    made->Release();
    Ref<IDirectSoundBuffer8> buffer(static_cast<IDirectSoundBuffer8*>(eight));
    // The join comes before playback starts, so the whole tone is in place and the captured locals
    // outlive the thread. Locking the entire buffer from offset 0 does not wrap, so the first
    // region covers all of it and Unlock reports 0 bytes for the second.
    std::thread([&] {
        void* first = nullptr;
        void* second = nullptr;
        DWORD firstBytes = 0;
        DWORD secondBytes = 0;
        ASSERT_EQ(buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER), DS_OK);
        auto* samples = static_cast<std::int16_t*>(first);
        for (DWORD i = 0; i < firstBytes / 2; ++i) {
            // 440 cycles over 44000 samples is one cycle every 100 samples, so the sine peaks at
            // sample 25.
            const double phase = 2.0 * std::numbers::pi * 440.0 * i / 44000.0;
            samples[i] = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(phase)));
        }
        ASSERT_EQ(buffer->Unlock(first, firstBytes, second, 0), DS_OK);
    }).join();
    ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    DWORD play = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    // The cursor follows the clock: well past zero, well short of the whole buffer.
    EXPECT_GT(play, format.nAvgBytesPerSec / 20);
    // Positions are in bytes: 300 ms is about 26400, and the limits of 4400 (50 ms) and 132000
    // (1.5 s) leave room for a slow scheduler.
    EXPECT_LT(play, format.nAvgBytesPerSec * 3 / 2);

    ASSERT_EQ(buffer->Stop(), DS_OK);
    ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    // A cursor still running would move about 8800 bytes in this time, so equal readings show that
    // Stop froze it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    DWORD stopped = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&stopped, nullptr), DS_OK);
    EXPECT_EQ(stopped, play);

    // A buffer keeps the output open even without the device object, so the buffers have to go as
    // well before the file is read.
    buffer.reset();
    primary.reset();
    sound.reset();   // the last release closes the output and its file

    const std::vector<std::int16_t> out = ReadOutput();
    // These starting values make the assertion below fail when no sample is loud, even for an
    // empty file.
    std::size_t firstLoud = out.size();
    std::size_t lastLoud = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The threshold is a twelfth of the tone's peak of 12000, which leaves out the silence
        // before and after it.
        if (std::abs(out[i]) > 1000) {
            firstLoud = std::min(firstLoud, i);
            lastLoud = i;
        }
    }
    ASSERT_LT(firstLoud, lastLoud) << out.size() << " samples written, none loud";
    // Left samples have even indices and right ones odd, so a first loud sample at 4411 moves back
    // to 4410.
    firstLoud -= firstLoud % 2;   // start on a left sample
    const double seconds = static_cast<double>((lastLoud - firstLoud) / 2) / 44100.0;
    EXPECT_GT(seconds, 0.1);
    int crossings = 0;
    for (std::size_t i = firstLoud; i + 1 < out.size() && i <= lastLoud; i += 2) {
        ASSERT_EQ(out[i], out[i + 1]) << "a mono recording sounds the same on both sides";
        // Only rising crossings on the left channel count, one for each cycle, so their number
        // over the seconds is the frequency. The first frame has no earlier one to compare with.
        // The 3% tolerance allows 13.2 Hz either way.
        if (i >= firstLoud + 2)
            crossings += out[i - 2] < 0 && out[i] >= 0;
    }
    EXPECT_NEAR(crossings / seconds, 440.0, 440.0 * 0.03);
}

TEST_F(DirectSoundTest, NoAudioOutputFailsCleanly)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The pointer starts as a non-null value so that the check below proves the failed call
    // cleared it.
    IDirectSound8* sound = reinterpret_cast<IDirectSound8*>(&sound);
    EXPECT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(sound, nullptr);

    // A failed attempt leaves SDL audio as it was, so a working driver opens afterwards.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    constexpr GUID otherDevice{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    // The working driver is selected again by now, so this refusal comes from the unknown device
    // identifier alone.
    EXPECT_EQ(DirectSoundCreate8(&otherDevice, &sound, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(DirectSoundCreate8(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DS_OK);
    ASSERT_NE(sound, nullptr);
    // A count of zero shows that creation handed out exactly one reference.
    EXPECT_EQ(sound->Release(), 0u);
}

TEST_F(DirectSoundTest, OutputFormatNeedsThePriorityLevel)
{
    Ref<IDirectSound8> sound = Open();
    ASSERT_TRUE(sound);
    const WAVEFORMATEX output = Pcm(44100, 2);

    EXPECT_EQ(sound->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
    EXPECT_EQ(sound->SetCooperativeLevel(Window(), 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(sound->SetCooperativeLevel(Window(), DSSCL_WRITEPRIMARY), DSERR_UNSUPPORTED);

    // A refused priority level leaves the normal one, at which the output format stays fixed.
    platform::FailSoundPriorityLevel(1);
    EXPECT_EQ(sound->SetCooperativeLevel(Window(), DSSCL_PRIORITY), DSERR_ALLOCATED);
    ASSERT_EQ(sound->SetCooperativeLevel(Window(), DSSCL_NORMAL), DS_OK);
    Ref<IDirectSoundBuffer> primary = Primary(sound.get());
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->SetFormat(&output), DSERR_PRIOLEVELNEEDED);

    ASSERT_EQ(sound->SetCooperativeLevel(Window(), DSSCL_PRIORITY), DS_OK);
    // The same buffer and format were refused a moment ago: the level is checked when SetFormat is
    // called, not when the buffer is made.
    EXPECT_EQ(primary->SetFormat(&output), DS_OK);
    WAVEFORMATEX inUse;
    DWORD written = 0;
    ASSERT_EQ(primary->GetFormat(&inUse, sizeof inUse, &written), DS_OK);
    EXPECT_EQ(written, sizeof inUse);
    EXPECT_EQ(inUse.nSamplesPerSec, 44100u);
    EXPECT_EQ(inUse.nChannels, 2);
    EXPECT_EQ(inUse.wBitsPerSample, 16);
    EXPECT_EQ(inUse.nBlockAlign, 4);
    // Two channels of 2 bytes make a block of 4, and 44100 blocks make 176400 bytes a second.
    EXPECT_EQ(inUse.nAvgBytesPerSec, 176400u);

    // The primary buffer is the output itself: it loops, has no data and no buffer-8 interface.
    EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    void* data = nullptr;
    DWORD bytes = 0;
    EXPECT_EQ(primary->Lock(0, 4, &data, &bytes, nullptr, nullptr, 0), DSERR_PRIOLEVELNEEDED);
    void* eight = nullptr;
    EXPECT_EQ(primary->QueryInterface(IID_IDirectSoundBuffer8, &eight), DSERR_NOINTERFACE);
    // Volume is in hundredths of a decibel, so this is 6 dB down.
    EXPECT_EQ(primary->SetVolume(-600), DS_OK);
    LONG volume = 0;
    ASSERT_EQ(primary->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -600);
}

TEST_F(DirectSoundTest, BufferDescriptionsAreChecked)
{
    Ref<IDirectSound8> sound = Open();
    ASSERT_TRUE(sound);
    const WAVEFORMATEX format = Pcm(22050, 1);
    IDirectSoundBuffer* made = nullptr;

    // Each bad description differs in one respect, and made has to stay null through all three
    // refusals.
    DSBUFFERDESC primaryWithData;
    primaryWithData.dwFlags = DSBCAPS_PRIMARYBUFFER;
    primaryWithData.dwBufferBytes = 4000;
    EXPECT_EQ(sound->CreateSoundBuffer(&primaryWithData, &made, nullptr), DSERR_INVALIDPARAM);
    DSBUFFERDESC wrongSize;
    wrongSize.dwSize = 20;
    EXPECT_EQ(sound->CreateSoundBuffer(&wrongSize, &made, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(sound->CreateSoundBuffer(nullptr, &made, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(made, nullptr);

    DSBUFFERDESC secondary;
    secondary.dwFlags = DSBCAPS_CTRLPAN;
    secondary.dwBufferBytes = format.nAvgBytesPerSec;
    secondary.lpwfxFormat = &format;
    // One failure is armed, so the first attempt runs out of memory and the identical second one
    // succeeds.
    platform::FailSoundBufferCreation(1);
    EXPECT_EQ(sound->CreateSoundBuffer(&secondary, &made, nullptr), DSERR_OUTOFMEMORY);
    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(sound->CreateSoundBuffer(&secondary, &made, nullptr), DS_OK);
    Ref<IDirectSoundBuffer> buffer(made);

    // A buffer keeps the output open after the device object is gone.
    sound.reset();
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD status = 0;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    // The comparison is exact, so no status bit other than these two may be set.
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

}

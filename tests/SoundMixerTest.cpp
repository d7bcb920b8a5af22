// The sound mixer driven directly, without an audio device: rate and channel conversion, cursors,
// looping, locking with wrap-around, loss and restore, volume and clamping.
#include "platform/audio/SoundMixer.h"
#include "platform/audio/DirectSound.h"
#include "platform/audio/SoundBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Checks a software mixer by playing short generated recordings through it and comparing the
// samples and byte cursors that come out. A test makes a buffer on the fixture's mixer, fills it
// through a lock, starts it and then pulls output frames. The tests pull those frames themselves,
// so how many are pulled decides how far a cursor should have moved and results can be compared
// exactly. Each buffer handle owns one COM-style reference and gives it back when it leaves scope,
// which keeps a buffer of one loop pass from sounding in the next.
struct Releaser {
    void operator()(IDirectSoundBuffer8* buffer) const { buffer->Release(); }
};
using Buffer = std::unique_ptr<IDirectSoundBuffer8, Releaser>;

// The last two fields are derived, so the format is consistent: 44100 Hz, 2 channels and 16 bits
// give a block of 4 bytes and 176400 bytes per second. Tests that need a bad format spoil a field
// afterwards.
WAVEFORMATEX Pcm(DWORD rate, WORD channels, WORD bits)
{
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// Sample value of (frame, channel) in full 16-bit scale.
using Signal = std::function<int(std::uint32_t frame, int channel)>;

// The returned function holds copies of the parameters, so it may outlive this call. With a whole
// number of hertz, a buffer of exactly one second ends on a full cycle and loops without a jump.
Signal Tone(double rate, double leftHz, double rightHz, double amplitude)
{
    return [=](std::uint32_t frame, int channel) {
        const double hz = channel == 0 ? leftHz : rightHz;
        return static_cast<int>(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * hz * frame / rate)));
    };
}

class SoundMixerTest : public testing::Test {
protected:
    // With the default flags the buffer has neither volume nor pan control. Callers often pass a
    // temporary format, so the pointer put into the description is good only during this call.
    Buffer Make(const WAVEFORMATEX& format, std::uint32_t frames, DWORD flags = 0)
    {
        DSBUFFERDESC description;
        description.dwFlags = flags;
        description.dwBufferBytes = frames * format.nBlockAlign;
        description.lpwfxFormat = &format;
        IDirectSoundBuffer* made = nullptr;
        EXPECT_EQ(platform::SoundBuffer::Create(mixer, description, &made), DS_OK);
        // A helper that returns a value cannot use the ASSERT macros, so a failed creation is
        // recorded and comes back as an empty handle. Callers must test it before use.
        if (!made)
            return nullptr;
        void* eight = nullptr;
        EXPECT_EQ(made->QueryInterface(IID_IDirectSoundBuffer8, &eight), DS_OK);
        // QueryInterface added a reference of its own. Dropping the one from Create leaves exactly
        // one, which the returned handle owns.
        made->Release();
        return Buffer(static_cast<IDirectSoundBuffer8*>(eight));
    }

    // Writes the whole buffer through Lock/Unlock.
    static void Fill(IDirectSoundBuffer8* buffer, const Signal& signal)
    {
        WAVEFORMATEX format;
        // A failed ASSERT here leaves only this helper, and the calling test runs on.
        ASSERT_EQ(buffer->GetFormat(&format, sizeof format, nullptr), DS_OK);
        void* data = nullptr;
        DWORD bytes = 0;
        // The flag makes the zero offset and size acceptable; without it a lock of zero bytes is
        // refused, as LockAndUnlockRefuseBadRegions checks.
        ASSERT_EQ(buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        auto* out = static_cast<std::uint8_t*>(data);
        for (std::uint32_t frame = 0; frame < bytes / format.nBlockAlign; ++frame) {
            for (int channel = 0; channel < format.nChannels; ++channel) {
                const int value = signal(frame, channel);
                // 8-bit samples are unsigned around 128, 16-bit ones signed. The full-scale value
                // 20000 becomes 128 + 78 = 206, and -20000 becomes 50.
                if (format.wBitsPerSample == 8) {
                    *out++ = static_cast<std::uint8_t>(128 + value / 256);
                } else {
                    // The value goes through the signed 16-bit type to an unsigned one, so the
                    // bytes can be split off with the low one first: -2 is 0xFFFE and is stored as
                    // FE, FF.
                    const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
                    *out++ = static_cast<std::uint8_t>(sample & 0xFF);
                    *out++ = static_cast<std::uint8_t>(sample >> 8);
                }
            }
        }
        ASSERT_EQ(buffer->Unlock(data, bytes, nullptr, 0), DS_OK);
    }

    // Mixes `frames` output frames in device-sized chunks.
    std::vector<std::int16_t> Mix(std::size_t frames, std::size_t chunk = 1024)
    {
        // Output is interleaved stereo, two samples per frame, so frame n starts at index 2n. The
        // last chunk is cut to what remains: 22050 frames in chunks of 1024 are 21 full ones and
        // one of 546.
        std::vector<std::int16_t> out(frames * 2);
        for (std::size_t done = 0; done < frames; done += chunk)
            mixer->Mix(out.data() + 2 * done, std::min(chunk, frames - done));
        return out;
    }

    // The cursor is in bytes, not frames: after 300 frames of 16-bit mono it is 600.
    static DWORD PlayCursor(IDirectSoundBuffer8* buffer)
    {
        DWORD play = 0;
        EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
        return play;
    }

    // Counts steps from below zero to zero or above, one per cycle of a tone. It compares samples
    // two apart to stay within one channel. A tone that starts at zero gets no count for its first
    // rise, hence the tolerance of one in the caller.
    static int UpwardCrossings(const std::vector<std::int16_t>& stereo, int channel)
    {
        int crossings = 0;
        for (std::size_t i = 2 + channel; i < stereo.size(); i += 2)
            crossings += stereo[i - 2] < 0 && stereo[i] >= 0;
        return crossings;
    }

    // Frame n holds n + 1, so a sample names the frame it came from and even frame 0 differs from
    // silence.
    static Signal Ramp()
    {
        return [](std::uint32_t frame, int) { return static_cast<int>(frame) + 1; };
    }

    std::shared_ptr<platform::SoundMixer> mixer = std::make_shared<platform::SoundMixer>(44100);
};

struct ConversionCase {
    DWORD rate;
    WORD channels;
    WORD bits;
};

class SoundMixerConversionTest : public SoundMixerTest, public testing::WithParamInterface<ConversionCase> {};

// Half a second of output holds half a second of the recording at its true pitch, whatever its format.
TEST_P(SoundMixerConversionTest, PlaysAtTruePitchAndLength)
{
    const ConversionCase c = GetParam();
    const WAVEFORMATEX format = Pcm(c.rate, c.channels, c.bits);
    Buffer buffer = Make(format, c.rate);   // one second
    ASSERT_TRUE(buffer);
    const double amplitude = 20000.0;
    Fill(buffer.get(), Tone(c.rate, 440.0, c.channels == 2 ? 660.0 : 440.0, amplitude));
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    const std::vector<std::int16_t> out = Mix(22050);

    // Half a second of input must be consumed whatever the output rate: 44000 Hz 16-bit mono gives
    // 22000 frames, or 44000 bytes.
    EXPECT_EQ(PlayCursor(buffer.get()), c.rate / 2 * format.nBlockAlign);
    // 440 Hz for half a second is 220 cycles, and 660 Hz on the right side is 330. Swapped or
    // merged channels would show here.
    EXPECT_NEAR(UpwardCrossings(out, 0), 220, 1);
    EXPECT_NEAR(UpwardCrossings(out, 1), c.channels == 2 ? 330 : 220, 1);
    int peak = 0;
    // Samples are widened to int before taking the magnitude, since that of -32768 does not fit 16
    // bits. The 2% margin, 400 here, leaves room for 8-bit rounding: 78 steps of 256 are 19968.
    for (std::int16_t s : out)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_NEAR(peak, amplitude, amplitude * 0.02);
    if (c.channels == 1) {
        for (std::size_t i = 0; i < out.size(); i += 2)
            ASSERT_EQ(out[i], out[i + 1]) << "frame " << i / 2;
    }
}

// The rates lie below, at and above the mixer's 44100 Hz, with both sample sizes and channel
// counts among them.
INSTANTIATE_TEST_SUITE_P(Formats, SoundMixerConversionTest,
                         testing::Values(ConversionCase{44000, 1, 16}, ConversionCase{44100, 2, 16},
                                         ConversionCase{22050, 1, 16}, ConversionCase{48000, 2, 16},
                                         ConversionCase{8000, 1, 8}, ConversionCase{96000, 2, 8}),
                         [](const testing::TestParamInfo<ConversionCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, as in 44000Hz_1ch_16bit.
                             return std::to_string(info.param.rate) + "Hz_" + std::to_string(info.param.channels) +
                                    "ch_" + std::to_string(info.param.bits) + "bit";
                         });

// Over a long run the integer position accumulator does not drift: ten seconds of output take exactly
// ten seconds of a 44000 Hz recording.
TEST_F(SoundMixerTest, CursorDoesNotDriftOverLongPlayback)
{
    // The odd 7 frames keep the loop end from falling on a whole second. No data is written,
    // because only the cursor is checked.
    Buffer buffer = Make(Pcm(44000, 1, 16), 44000 * 3 + 7);
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The uneven chunk of 997 frames needs 443 calls, so a fraction of a frame dropped per call
    // would add up to a visible error.
    Mix(441000, 997);
    // 440000 input frames pass the end of the 132007-frame buffer three times and stop at frame
    // 43979, byte 87958.
    EXPECT_EQ(PlayCursor(buffer.get()), (440000u % (44000 * 3 + 7)) * 2);
}

TEST_F(SoundMixerTest, LoopingWrapsAndPlayingOnceStopsAtTheEnd)
{
    for (const bool looping : {true, false}) {
        SCOPED_TRACE(looping ? "looping" : "once");
        Buffer buffer = Make(Pcm(44100, 1, 16), 1000);
        ASSERT_TRUE(buffer);
        Fill(buffer.get(), Ramp());
        ASSERT_EQ(buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0), DS_OK);

        // With chunks of 256 the end at frame 1000 falls inside the fourth chunk, so wrapping and
        // stopping must both work in the middle of a mix call.
        const std::vector<std::int16_t> out = Mix(1500, 256);

        for (int frame = 0; frame < 1500; ++frame) {
            const int expected = frame < 1000 ? frame + 1 : (looping ? frame - 1000 + 1 : 0);
            ASSERT_EQ(out[2 * frame], expected) << "frame " << frame;
        }
        DWORD status = 0;
        ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
        EXPECT_EQ(status, looping ? (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) : 0u);
        // The looping buffer is 500 frames into its second round, byte 1000. The one played once
        // has stopped and gone back to the start.
        EXPECT_EQ(PlayCursor(buffer.get()), looping ? 1000u : 0u);
    }
}

TEST_F(SoundMixerTest, StopFreezesTheCursorAndPositionMovesIt)
{
    Buffer buffer = Make(Pcm(44100, 1, 16), 1000);
    ASSERT_TRUE(buffer);
    Fill(buffer.get(), Ramp());
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Mix(300);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    DWORD play = 0;
    DWORD write = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 600u);
    EXPECT_EQ(write, play) << "a stopped buffer may be written right at its cursor";

    const std::vector<std::int16_t> silent = Mix(300);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(PlayCursor(buffer.get()), 600u);

    // Playing again continues where it stopped; a new position starts from that frame.
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // 300 frames were played before the stop, so the next is frame 300, which the ramp fills with
    // 301.
    EXPECT_EQ(Mix(1)[0], 301);
    ASSERT_EQ(buffer->SetCurrentPosition(1000), DS_OK);
    // Positions are in bytes: 1000 is frame 500, whose value is 501. The one mixed frame then
    // moves the cursor to 1002.
    EXPECT_EQ(Mix(1)[0], 501);
    EXPECT_EQ(PlayCursor(buffer.get()), 1002u);
    EXPECT_EQ(buffer->SetCurrentPosition(2000), DSERR_INVALIDPARAM);

    // While playing, the write cursor stays past everything the next mix reads.
    Mix(256);
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    // The play cursor is at frame 501 + 256 = 757. The write cursor leads by 257, one more than
    // the chunk just mixed, and wraps: 1014 becomes frame 14, byte 28.
    EXPECT_EQ(write, (play / 2 + 257) % 1000 * 2);
}

TEST_F(SoundMixerTest, LockPastTheEndWrapsIntoASecondRegion)
{
    Buffer buffer = Make(Pcm(44100, 1, 16), 1000);   // 2000 bytes
    ASSERT_TRUE(buffer);
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    // 1600 + 800 runs 400 bytes past the end, so the first region covers bytes 1600 to 1999 and
    // the second bytes 0 to 399.
    ASSERT_EQ(buffer->Lock(1600, 800, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    ASSERT_EQ(firstBytes, 400u);
    ASSERT_EQ(secondBytes, 400u);
    ASSERT_NE(second, nullptr);
    std::memset(first, 0x11, firstBytes);
    std::memset(second, 0x22, secondBytes);
    // Only the bytes reported as written reach the buffer.
    ASSERT_EQ(buffer->Unlock(first, firstBytes, second, 200), DS_OK);

    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    const std::vector<std::int16_t> out = Mix(1000);
    for (int frame = 0; frame < 1000; ++frame) {
        // The 200 bytes reported for the second region are frames 0 to 99. Frames 100 to 199 stay
        // silent although their locked memory was set to 0x22 as well.
        const int expected = frame < 100 ? 0x2222 : frame >= 800 ? 0x1111 : 0;
        ASSERT_EQ(out[2 * frame], expected) << "frame " << frame;
    }

    // Without a second pointer the region ends at the end of the buffer.
    ASSERT_EQ(buffer->Lock(1600, 800, &first, &firstBytes, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(firstBytes, 400u);
    EXPECT_EQ(std::memcmp(first, std::vector<std::uint8_t>(400, 0x11).data(), 400), 0) << "a lock shows the data";
    // Reporting zero bytes gives the lock back without changing the buffer.
    ASSERT_EQ(buffer->Unlock(first, 0, nullptr, 0), DS_OK);
}

TEST_F(SoundMixerTest, LockAndUnlockRefuseBadRegions)
{
    Buffer buffer = Make(Pcm(44100, 1, 16), 1000);
    ASSERT_TRUE(buffer);
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    struct Case {
        DWORD offset;
        DWORD bytes;
    };
    // The buffer has 2000 bytes. The cases are an offset right at the end, an empty lock, one byte
    // more than the buffer holds, and an offset far outside.
    for (const Case c : {Case{2000, 10}, Case{0, 0}, Case{0, 2001}, Case{5000, 1}}) {
        EXPECT_EQ(buffer->Lock(c.offset, c.bytes, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM)
            << c.offset << "+" << c.bytes;
        EXPECT_EQ(first, nullptr);
    }
    ASSERT_EQ(buffer->Lock(0, 100, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    std::uint8_t elsewhere[4];
    // A refused unlock does not use up the lock: after a foreign pointer and a size one byte too
    // large, the correct call below still succeeds.
    EXPECT_EQ(buffer->Unlock(elsewhere, 4, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(first, 101, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(first, 100, nullptr, 0), DS_OK);
    EXPECT_EQ(buffer->Unlock(first, 100, nullptr, 0), DSERR_INVALIDPARAM) << "a lock is given back once";
}

TEST_F(SoundMixerTest, LostBufferStopsRefusesUseUntilRestored)
{
    Buffer buffer = Make(Pcm(44100, 1, 16), 1000);
    ASSERT_TRUE(buffer);
    Fill(buffer.get(), Ramp());
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    void* pending = nullptr;
    DWORD pendingBytes = 0;
    // This lock is held on purpose while the buffer is lost, to see what giving it back then
    // reports.
    ASSERT_EQ(buffer->Lock(0, 100, &pending, &pendingBytes, nullptr, nullptr, 0), DS_OK);

    platform::LoseSoundBuffers();

    DWORD status = 0;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    // Equality, not a bit test: the playing and looping bits must be gone too.
    EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(buffer->Unlock(pending, pendingBytes, nullptr, 0), DSERR_BUFFERLOST);
    void* data = nullptr;
    DWORD bytes = 0;
    EXPECT_EQ(buffer->Lock(0, 100, &data, &bytes, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DSERR_BUFFERLOST);

    ASSERT_EQ(buffer->Restore(), DS_OK);
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u) << "restoring does not play again";
    ASSERT_EQ(buffer->Lock(0, 100, &data, &bytes, nullptr, nullptr, 0), DS_OK);
    // The ramp had put 1 into the first byte, so a zero shows that the old data is gone. After a
    // restore the caller has to fill the buffer again.
    EXPECT_EQ(static_cast<std::uint8_t*>(data)[0], 0) << "the data did not survive the loss";
    ASSERT_EQ(buffer->Unlock(data, bytes, nullptr, 0), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
}

TEST_F(SoundMixerTest, LoudBuffersClampInsteadOfWrapping)
{
    Buffer loud = Make(Pcm(44100, 1, 16), 100);
    // The different rate and channel count send this buffer through conversion, while its constant
    // level keeps the expected sum simple.
    Buffer louder = Make(Pcm(22050, 2, 16), 100);
    ASSERT_TRUE(loud && louder);
    // Two buffers at 30000 add up to 60000, which would wrap to -5536 in 16 bits. The second pass
    // rewrites both buffers in full while they still play, so the cursor positions do not matter.
    for (const int level : {30000, -30000}) {
        Fill(loud.get(), [level](std::uint32_t, int) { return level; });
        Fill(louder.get(), [level](std::uint32_t, int) { return level; });
        ASSERT_EQ(loud->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        ASSERT_EQ(louder->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const std::vector<std::int16_t> out = Mix(50);
        for (std::int16_t s : out)
            ASSERT_EQ(s, level > 0 ? 32767 : -32768);
    }
}

TEST_F(SoundMixerTest, VolumeAndPanScaleTheSides)
{
    struct Case {
        LONG volume;
        LONG pan;
        double left;
        double right;
    };
    // Volume and pan count hundredths of a decibel, so -2000 is -20 dB, a factor of 0.1. A
    // positive pan weakens the left side and a negative one the right.
    for (const Case c : {Case{0, 0, 1.0, 1.0}, Case{-10000, 0, 0.0, 0.0}, Case{-2000, 0, 0.1, 0.1},
                         Case{0, DSBPAN_RIGHT, 0.0, 1.0}, Case{0, -2000, 1.0, 0.1}}) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        Buffer buffer = Make(Pcm(44100, 1, 16), 100, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
        ASSERT_TRUE(buffer);
        Fill(buffer.get(), [](std::uint32_t, int) { return 10000; });
        ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const std::vector<std::int16_t> out = Mix(10);
        EXPECT_NEAR(out[0], 10000 * c.left, 1.0);
        EXPECT_NEAR(out[1], 10000 * c.right, 1.0);
    }
    // Without the control flags at creation both setters must refuse, even for values in range.
    Buffer plain = Make(Pcm(44100, 1, 16), 100);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
}

TEST_F(SoundMixerTest, CreationRefusesWhatCannotBeMixed)
{
    struct Case {
        const char* what;
        WAVEFORMATEX format;
        DWORD bytes;
        DWORD flags;
        HRESULT expected;
    };
    // The bad formats start from a valid one and have one field changed, so the refusal can be
    // traced to that field.
    WAVEFORMATEX notPcm = Pcm(44100, 1, 16);
    notPcm.wFormatTag = 3;
    WAVEFORMATEX badAlign = Pcm(44100, 2, 16);
    badAlign.nBlockAlign = 2;
    WAVEFORMATEX badAverage = Pcm(44100, 2, 16);
    badAverage.nAvgBytesPerSec = 1000;
    // Formats the mixer does not support give DSERR_BADFORMAT; contradictory fields and bad sizes
    // or flags give DSERR_INVALIDPARAM. Sizes fit the case: 6000 bytes are whole 6-byte frames for
    // three channels or 24-bit stereo, while 4002 leaves half of a 4-byte frame.
    const Case cases[] = {
        {"not PCM", notPcm, 4000, 0, DSERR_BADFORMAT},
        {"three channels", Pcm(44100, 3, 16), 6000, 0, DSERR_BADFORMAT},
        {"24-bit", Pcm(44100, 2, 24), 6000, 0, DSERR_BADFORMAT},
        {"rate too low", Pcm(50, 1, 16), 4000, 0, DSERR_BADFORMAT},
        {"block align", badAlign, 4000, 0, DSERR_INVALIDPARAM},
        {"average bytes", badAverage, 4000, 0, DSERR_INVALIDPARAM},
        {"empty", Pcm(44100, 1, 16), 0, 0, DSERR_INVALIDPARAM},
        {"part of a frame", Pcm(44100, 2, 16), 4002, 0, DSERR_INVALIDPARAM},
        {"primary", Pcm(44100, 2, 16), 4000, DSBCAPS_PRIMARYBUFFER, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        DSBUFFERDESC description;
        description.dwFlags = c.flags;
        description.dwBufferBytes = c.bytes;
        description.lpwfxFormat = &c.format;
        // A non-null start value that is never dereferenced. It makes the check below prove that a
        // refused creation clears the result pointer.
        IDirectSoundBuffer* made = reinterpret_cast<IDirectSoundBuffer*>(&description);
        EXPECT_EQ(platform::SoundBuffer::Create(mixer, description, &made), c.expected) << c.what;
        EXPECT_EQ(made, nullptr) << c.what;
    }
    DSBUFFERDESC noFormat;
    noFormat.dwBufferBytes = 4000;
    IDirectSoundBuffer* made = nullptr;
    EXPECT_EQ(platform::SoundBuffer::Create(mixer, noFormat, &made), DSERR_INVALIDPARAM);
}

TEST_F(SoundMixerTest, BufferAnswersOnlyItsOwnInterfaces)
{
    Buffer buffer = Make(Pcm(44100, 1, 16), 100);
    ASSERT_TRUE(buffer);
    // Starts non-null, so the null seen after the refused query must have been written by the
    // call.
    void* other = &other;
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound8, &other), DSERR_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundBuffer, &other), DS_OK);
    EXPECT_EQ(other, buffer.get());
    // Release returns the references left. One remains, the handle's own, which also shows that
    // Make left no extra reference behind.
    EXPECT_EQ(static_cast<IDirectSoundBuffer*>(other)->Release(), 1u);
}

}

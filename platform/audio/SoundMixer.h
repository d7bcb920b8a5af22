// The software mixer behind the sound device: sums every playing secondary buffer, converted to the
// output rate and to stereo, into 16-bit output frames. The audio thread calls Mix; everything else
// that touches a buffer's data or cursor holds Mutex().
#pragma once

#include "platform/Win32Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace platform {

class SoundBuffer;

class SoundMixer {
public:
    explicit SoundMixer(std::uint32_t outputRate = 44100);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    std::uint32_t OutputRate() const { return m_outputRate; }

    // Writes `frames` interleaved stereo frames (left, right) to `out`: the playing buffers summed from
    // their play cursors, clamped to the 16-bit range. The cursors advance by the time mixed.
    void Mix(std::int16_t* out, std::size_t frames);

    // Attenuation of the whole mix in hundredths of a decibel (DSBVOLUME_MIN..DSBVOLUME_MAX).
    void SetMasterVolume(LONG volume);
    LONG MasterVolume() const;

    // Marks every buffer of this mixer lost.
    void LoseAll();
    // Marks every buffer of every mixer in the process lost.
    static void LoseEveryMixer();

    // Linear gain of a DirectSound volume (hundredths of a decibel, 0 = unity).
    static float GainOfVolume(LONG volume);

    // Guards the attached buffers' data, cursors and states, and the fields below.
    std::mutex& Mutex() { return m_mutex; }
    // Output frames the last Mix call produced: how far past a play cursor the next mix reaches. Needs Mutex().
    std::size_t LastMixFramesLocked() const { return m_lastMixFrames; }

    // Called by a buffer when it is made and when it goes; each takes Mutex().
    void Attach(SoundBuffer* buffer);
    void Detach(SoundBuffer* buffer);

    // Whether some attached buffer plays; takes Mutex().
    bool AnyPlaying() const;
    // Told, on the thread that started it and without Mutex(), when a buffer has begun to play.
    void OnPlay(std::function<void()> handler);
    // Told on the mixing thread, once per quiet stretch, when `frames` output frames in a row were mixed
    // with no buffer playing; the handler must not block.
    void OnQuiet(std::size_t frames, std::function<void()> handler);
    // A buffer calls this after it began to play, without Mutex().
    void BufferStarted();

private:
    const std::uint32_t m_outputRate;
    mutable std::mutex m_mutex;
    std::vector<SoundBuffer*> m_buffers;
    std::vector<float> m_accumulator;
    std::size_t m_lastMixFrames = 0;
    LONG m_masterVolume = 0;
    float m_masterGain = 1.0f;
    std::function<void()> m_onPlay;
    std::function<void()> m_onQuiet;
    std::size_t m_quietFrames = 0;   // 0: nobody is told
    std::size_t m_framesQuiet = 0;   // output frames mixed in a row with nothing playing
    bool m_quietTold = false;
};

}

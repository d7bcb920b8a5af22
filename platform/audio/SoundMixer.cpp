// Software mixing of the secondary buffers into the 16-bit stereo output.
#include "platform/audio/SoundMixer.h"

#include "platform/audio/DirectSound.h"
#include "platform/audio/SoundBuffer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {

namespace {

// Every live mixer, so a test can take the device away from all of them at once.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<SoundMixer*>& Registry()
{
    static std::vector<SoundMixer*> mixers;
    return mixers;
}

}

SoundMixer::SoundMixer(std::uint32_t outputRate) : m_outputRate(outputRate)
{
    assert(outputRate > 0);
    // Room for the usual audio-thread chunk, so the callback does not allocate.
    m_accumulator.reserve(2 * 8192);
    std::lock_guard lock(RegistryMutex());
    Registry().push_back(this);
}

SoundMixer::~SoundMixer()
{
    {
        std::lock_guard lock(RegistryMutex());
        // Leaving the registry under its lock first means LoseEveryMixer cannot be partway through
        // this mixer while it is destroyed.
        std::erase(Registry(), this);
    }
    // Every buffer holds its mixer alive, so none can be left.
    assert(m_buffers.empty());
}

void SoundMixer::Mix(std::int16_t* out, std::size_t frames)
{
    std::lock_guard lock(m_mutex);
    m_accumulator.assign(frames * 2, 0.0f);
    bool playing = false;
    for (SoundBuffer* buffer : m_buffers) {
        // Read before MixLocked moves the buffer on, so the chunk counts as playing by the state
        // at its start.
        playing = playing || buffer->PlayingLocked();
        buffer->MixLocked(m_accumulator.data(), frames, m_outputRate);
    }
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const float value = std::nearbyint(m_accumulator[i] * m_masterGain);
        // Clamped before the cast, since a float outside the 16-bit range has no defined
        // conversion: a sum of 40000 comes out as 32767.
        out[i] = static_cast<std::int16_t>(std::clamp(value, -32768.0f, 32767.0f));
    }
    m_lastMixFrames = frames;
    if (playing) {
        m_framesQuiet = 0;
        m_quietTold = false;
        return;
    }
    m_framesQuiet += frames;
    // The handler runs with m_mutex held, so it must not call back into this mixer. With a limit
    // of 44100 and chunks of 1024 frames, 43 quiet chunks give 44032 and the 44th, at 45056, tells
    // it; m_quietTold then stops repeats until something plays.
    if (m_onQuiet && m_quietFrames > 0 && m_framesQuiet >= m_quietFrames && !m_quietTold) {
        m_quietTold = true;
        m_onQuiet();
    }
}

bool SoundMixer::AnyPlaying() const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_buffers.begin(), m_buffers.end(), [](SoundBuffer* b) { return b->PlayingLocked(); });
}

void SoundMixer::OnPlay(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_onPlay = std::move(handler);
}

void SoundMixer::OnQuiet(std::size_t frames, std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_quietFrames = frames;
    m_onQuiet = std::move(handler);
}

void SoundMixer::BufferStarted()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        m_framesQuiet = 0;
        m_quietTold = false;
        // Copied out and called after the lock is released: SoundOutput's handler takes its
        // registry lock, and its CloseIfQuiet takes that lock first and then m_mutex through
        // AnyPlaying, so calling under m_mutex could deadlock.
        handler = m_onPlay;
    }
    if (handler)
        handler();
}

void SoundMixer::SetMasterVolume(LONG volume)
{
    std::lock_guard lock(m_mutex);
    m_masterVolume = volume;
    m_masterGain = GainOfVolume(volume);
}

LONG SoundMixer::MasterVolume() const
{
    std::lock_guard lock(m_mutex);
    return m_masterVolume;
}

void SoundMixer::LoseAll()
{
    std::lock_guard lock(m_mutex);
    for (SoundBuffer* buffer : m_buffers)
        buffer->LoseLocked();
}

void SoundMixer::LoseEveryMixer()
{
    std::lock_guard lock(RegistryMutex());
    // Locks are taken registry first, then each mixer's own inside LoseAll.
    for (SoundMixer* mixer : Registry())
        mixer->LoseAll();
}

float SoundMixer::GainOfVolume(LONG volume)
{
    if (volume <= DSBVOLUME_MIN)
        return 0.0f;
    if (volume >= DSBVOLUME_MAX)
        return 1.0f;
    // Every 2000 units down is a tenth of the amplitude: -2000 gives 0.1 and -600 about 0.5.
    return static_cast<float>(std::pow(10.0, static_cast<double>(volume) / 2000.0));
}

void SoundMixer::Attach(SoundBuffer* buffer)
{
    std::lock_guard lock(m_mutex);
    // The list does not own the buffer, which must call Detach before it goes.
    m_buffers.push_back(buffer);
}

void SoundMixer::Detach(SoundBuffer* buffer)
{
    std::lock_guard lock(m_mutex);
    std::erase(m_buffers, buffer);
}

}

void platform::LoseSoundBuffers()
{
    SoundMixer::LoseEveryMixer();
}

// SDL audio for the sound device: subsystem start and stop, the output device and its mixing callback.
#include "platform/audio/SoundOutput.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <vector>

namespace platform {

namespace {

void MixCallback(void* userdata, Uint8* stream, int length)
{
    auto* mixer = static_cast<SoundMixer*>(userdata);
    const auto frames = static_cast<std::size_t>(length) / (SoundOutput::kChannels * sizeof(std::int16_t));
    mixer->Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

}

namespace {

// How long the output goes on with nothing playing before its device is closed: long enough that what the
// device still holds has played out as silence, and that sounds in quick succession keep one open device.
constexpr std::size_t kQuietFramesBeforeRest = SoundOutput::kRate;
// The stretch the clock paces a mix without a device by, as one callback of the device would ask for.
constexpr std::size_t kPacedFrames = 1024;

// The outputs open in the process, for SDL's device reports; guards their device numbers.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<SoundOutput*>& Registry()
{
    static std::vector<SoundOutput*> outputs;
    return outputs;
}

}

std::uint32_t SoundOutput::OpenDevice(std::string& error)
{
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(kRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(kChannels);
    wanted.samples = 1024;
    wanted.callback = MixCallback;
    wanted.userdata = &m_mixer;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the mixer always makes this format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0)
        error = SDL_GetError();
    return device;
}

HRESULT SoundOutput::Open(std::shared_ptr<SoundOutput>* output)
{
    output->reset();
    std::shared_ptr<SoundOutput> opened(new SoundOutput());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "Sound: no audio driver: %s\n", SDL_GetError());
        return DSERR_NODRIVER;
    }
    opened->m_subsystemStarted = true;

    std::string error;
    opened->m_device = opened->OpenDevice(error);
    if (opened->m_device == 0) {
        std::fprintf(stderr, "Sound: cannot open the audio output: %s\n", error.c_str());
        return DSERR_NODRIVER;
    }
    SDL_PauseAudioDevice(opened->m_device, 0);
    {
        std::lock_guard lock(RegistryMutex());
        Registry().push_back(opened.get());
    }
    SoundOutput* self = opened.get();
    self->m_mixer.OnPlay([self] { self->Wake(); });
    self->m_mixer.OnQuiet(kQuietFramesBeforeRest, [self] {
        {
            std::lock_guard lock(self->m_restMutex);
            self->m_quiet = true;
        }
        self->m_restSignal.notify_one();
    });
    try {
        self->m_restKeeper = std::thread(&SoundOutput::KeepRest, self);
    } catch (const std::system_error&) {
        // Without its keeper the device simply stays open.
        std::fprintf(stderr, "Sound: no thread for resting the audio output; it stays open\n");
    }
    *output = std::move(opened);
    return DS_OK;
}

bool SoundOutput::DeviceOpen() const
{
    std::lock_guard lock(RegistryMutex());
    return m_device != 0;
}

void SoundOutput::Wake()
{
    std::lock_guard lock(RegistryMutex());
    if (m_device != 0)
        return;
    std::string error;
    const SDL_AudioDeviceID device = OpenDevice(error);
    {
        std::lock_guard rest(m_restMutex);
        m_pacing = device == 0;
    }
    if (device == 0) {
        std::fprintf(stderr, "Sound: cannot open the audio output again: %s; sounds play silently\n", error.c_str());
        m_restSignal.notify_one();
        return;
    }
    m_device = device;
    SDL_PauseAudioDevice(device, 0);
}

void SoundOutput::CloseIfQuiet()
{
    std::lock_guard lock(RegistryMutex());
    // A device that went away keeps pacing the sounds until one comes back, as DeviceAdded expects.
    if (m_device == 0 || m_gone.load() || m_mixer.AnyPlaying())
        return;
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
}

void SoundOutput::KeepRest()
{
    using Clock = std::chrono::steady_clock;
    const auto chunk = std::chrono::microseconds(1000000 * kPacedFrames / kRate);
    std::vector<std::int16_t> scratch(kPacedFrames * kChannels);
    std::unique_lock lock(m_restMutex);
    for (;;) {
        m_restSignal.wait(lock, [this] { return m_stopping || m_quiet || m_pacing; });
        if (m_stopping)
            return;
        if (m_pacing) {
            // The sounds run their time silently, as on a device that went away.
            auto next = Clock::now();
            while (m_pacing && !m_stopping) {
                lock.unlock();
                m_mixer.Mix(scratch.data(), kPacedFrames);
                const bool playing = m_mixer.AnyPlaying();
                lock.lock();
                if (!playing)
                    m_pacing = false;
                next += chunk;
                m_restSignal.wait_until(lock, next, [this] { return m_stopping; });
            }
            continue;
        }
        m_quiet = false;
        lock.unlock();
        CloseIfQuiet();
        lock.lock();
    }
}

SoundOutput::~SoundOutput()
{
    if (m_restKeeper.joinable()) {
        {
            std::lock_guard lock(m_restMutex);
            m_stopping = true;
        }
        m_restSignal.notify_one();
        m_restKeeper.join();
    }
    {
        std::lock_guard lock(RegistryMutex());
        std::erase(Registry(), this);
    }
    // Closing waits for a callback in progress; the mixer outlives it as a member.
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    if (m_subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundOutput::DeviceRemoved(std::uint32_t device)
{
    std::lock_guard lock(RegistryMutex());
    for (SoundOutput* output : Registry()) {
        if (output->m_device != device || output->m_gone.exchange(true))
            continue;
        std::fprintf(stderr, "Sound: the audio output went away; sounds play silently until one comes back\n");
    }
}

void SoundOutput::DeviceAdded()
{
    std::lock_guard lock(RegistryMutex());
    for (SoundOutput* output : Registry()) {
        if (!output->m_gone.load())
            continue;
        std::string error;
        const SDL_AudioDeviceID fresh = output->OpenDevice(error);
        if (fresh == 0) {
            // The old device still paces the mix, so the sounds playing keep their time and end.
            std::fprintf(stderr, "Sound: an audio output came back but cannot be opened: %s\n", error.c_str());
            continue;
        }
        // The old device stops asking for the mix before the new one starts, so no stretch is mixed twice.
        SDL_PauseAudioDevice(output->m_device, 1);
        SDL_CloseAudioDevice(output->m_device);
        output->m_device = fresh;
        output->m_gone.store(false);
        SDL_PauseAudioDevice(fresh, 0);
        std::fprintf(stderr, "Sound: the audio output is back\n");
    }
}

std::shared_ptr<SoundMixer> SoundOutput::SharedMixer(const std::shared_ptr<SoundOutput>& output)
{
    return std::shared_ptr<SoundMixer>(output, &output->m_mixer);
}

WAVEFORMATEX SoundOutput::Format()
{
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = kChannels;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = kBits;
    format.nBlockAlign = kChannels * kBits / 8;
    format.nAvgBytesPerSec = kRate * format.nBlockAlign;
    return format;
}

}

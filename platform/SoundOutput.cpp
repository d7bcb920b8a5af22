// SDL audio for the sound device: subsystem start and stop, the output device and its mixing callback.
#include "platform/SoundOutput.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

namespace {

void MixCallback(void* userdata, Uint8* stream, int length)
{
    auto* mixer = static_cast<SoundMixer*>(userdata);
    const auto frames = static_cast<std::size_t>(length) / (SoundOutput::kChannels * sizeof(std::int16_t));
    mixer->Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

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

    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(kRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(kChannels);
    wanted.samples = 1024;
    wanted.callback = MixCallback;
    wanted.userdata = &opened->m_mixer;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the mixer always makes this format.
    opened->m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (opened->m_device == 0) {
        std::fprintf(stderr, "Sound: cannot open the audio output: %s\n", SDL_GetError());
        return DSERR_NODRIVER;
    }
    SDL_PauseAudioDevice(opened->m_device, 0);
    *output = std::move(opened);
    return DS_OK;
}

SoundOutput::~SoundOutput()
{
    // Closing waits for a callback in progress; the mixer outlives it as a member.
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    if (m_subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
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

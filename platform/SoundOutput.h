// The audio output a sound device plays into: SDL's audio subsystem and default output device, opened at
// 44100 Hz 16-bit stereo, whose callback pulls the mix from the device's mixer.
#pragma once

#include "platform/DirectSound.h"
#include "platform/SoundMixer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

class SoundOutput {
public:
    static constexpr std::uint32_t kRate = 44100;
    static constexpr WORD kChannels = 2;
    static constexpr WORD kBits = 16;

    // Starts SDL audio and the default output; DSERR_NODRIVER (with the reason on standard error) when
    // there is no audio driver or device.
    static HRESULT Open(std::shared_ptr<SoundOutput>* output);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // The mixer; buffers holding it keep this whole output open.
    static std::shared_ptr<SoundMixer> SharedMixer(const std::shared_ptr<SoundOutput>& output);
    SoundMixer& Mixer() { return m_mixer; }
    static WAVEFORMATEX Format();

    DWORD CooperativeLevel() const { return m_level.load(); }
    void SetCooperativeLevel(DWORD level) { m_level.store(level); }

private:
    SoundOutput() = default;

    SoundMixer m_mixer{kRate};
    bool m_subsystemStarted = false;
    std::uint32_t m_device = 0;
    std::atomic<DWORD> m_level{0};
};

}

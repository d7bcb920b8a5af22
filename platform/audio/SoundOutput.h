// The audio output a sound device plays into: SDL's audio subsystem and default output device, opened at
// 44100 Hz 16-bit stereo, whose callback pulls the mix from the device's mixer. The device is closed after a
// second with nothing playing (SDL keeps a paused device's thread running) and opened again when a buffer starts.
#pragma once

#include "platform/audio/DirectSound.h"
#include "platform/audio/SoundMixer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

    // SDL's report that the audio device `device` went away. The output on it goes on mixing (SDL keeps
    // asking for the mix at the device's pace without playing it), so sounds run their time silently.
    static void DeviceRemoved(std::uint32_t device);
    // SDL's report that an output device appeared: every output whose device went away opens the default
    // output again, and what its buffers play is heard from then on. One that cannot stays as it was.
    static void DeviceAdded();
    // Whether this output's device went away and has not been opened again.
    bool DeviceGone() const { return m_gone.load(); }
    // Whether the output device is open now (it rests closed while nothing plays).
    bool DeviceOpen() const;

private:
    SoundOutput() = default;
    // Opens the default output device for this output's mixer, paused; 0 with SDL's reason on failure.
    std::uint32_t OpenDevice(std::string& error);
    // A buffer began to play: the resting device is opened again, or, when it cannot be, the mix is paced
    // by the clock so that the sounds still run their time.
    void Wake();
    // The rest keeper's thread: closes the device after a quiet stretch and paces a mix that has no device.
    void KeepRest();
    void CloseIfQuiet();

    std::thread m_restKeeper;
    std::mutex m_restMutex;
    std::condition_variable m_restSignal;
    bool m_quiet = false;      // guarded by m_restMutex: the mixer told of a quiet stretch
    bool m_pacing = false;     // guarded by m_restMutex: no device could be opened for a playing buffer
    bool m_stopping = false;   // guarded by m_restMutex

    SoundMixer m_mixer{kRate};
    bool m_subsystemStarted = false;
    // Changed only under the registry's lock, while this output is in it.
    std::uint32_t m_device = 0;
    std::atomic<bool> m_gone{false};
    std::atomic<DWORD> m_level{0};
};

}

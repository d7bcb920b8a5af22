// The primary buffer: the device's output itself. It has no data to lock; it carries the output format,
// which needs the priority cooperative level to set, and the master volume.
#pragma once

#include "platform/RefCounted.h"
#include "platform/audio/DirectSound.h"

#include <atomic>
#include <memory>

namespace platform {

class SoundOutput;

class PrimarySoundBuffer final : public RefCounted<IDirectSoundBuffer> {
public:
    PrimarySoundBuffer(std::shared_ptr<SoundOutput> output, DWORD flags);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    // The output has no cursor the program can use: DSERR_UNSUPPORTED.
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    // The format in use, which stays 44100 Hz 16-bit stereo whatever SetFormat asked for.
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetPan(LONG* pan) override;
    // Writing the output directly needs DSSCL_WRITEPRIMARY, which is not offered: DSERR_PRIOLEVELNEEDED.
    HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override;
    // Needs DSBPLAY_LOOPING, as the output never ends.
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT SetCurrentPosition(DWORD newPosition) override;
    // Accepts any PCM format the mixer takes, at DSSCL_PRIORITY or above; the output keeps its own format.
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT Restore() override;

private:
    ~PrimarySoundBuffer() override = default;

    const std::shared_ptr<SoundOutput> m_output;
    const DWORD m_flags;
    std::atomic<bool> m_playing{false};
};

}

// A secondary sound buffer: a fixed amount of PCM data in its own format with a play cursor that the
// mixer advances in real time while the buffer plays.
#pragma once

#include "platform/RefCounted.h"
#include "platform/audio/DirectSound.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class SoundMixer;

// Answers a GetFormat call with `source`: the size alone when `format` is null.
HRESULT CopyWaveFormat(const WAVEFORMATEX& source, WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten);

class SoundBuffer final : public RefCounted<IDirectSoundBuffer8> {
public:
    // Makes a buffer mixed by `mixer` (which it keeps alive until released). Fails with DSERR_BADFORMAT
    // for a format other than 8- or 16-bit PCM with one or two channels, DSERR_INVALIDPARAM for an
    // inconsistent format or a size that is not whole frames within DSBSIZE_MIN..DSBSIZE_MAX, and
    // DSERR_OUTOFMEMORY when the data cannot be allocated.
    static HRESULT Create(std::shared_ptr<SoundMixer> mixer, const DSBUFFERDESC& description,
                          IDirectSoundBuffer** buffer);
    // DS_OK when `format` is PCM the mixer can convert; DSERR_BADFORMAT or DSERR_INVALIDPARAM otherwise.
    static HRESULT CheckFormat(const WAVEFORMATEX* format);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT SetCurrentPosition(DWORD newPosition) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT Restore() override;

    // Mixer side, with the mixer's mutex held: adds `frames` output frames at `outputRate` to the
    // interleaved stereo `accumulator` and advances the cursor; stops a buffer played once at its end.
    void MixLocked(float* accumulator, std::size_t frames, std::uint32_t outputRate);
    // The device was taken away: the buffer stops and refuses playing and locking until restored.
    void LoseLocked();
    bool PlayingLocked() const { return m_playing; }

private:
    // A locked region handed out as a copy, so the writer never races the mixer on the same bytes.
    struct PendingLock {
        DWORD offset = 0;
        DWORD firstBytes = 0;
        DWORD secondBytes = 0;
        unsigned lossCount = 0;
        std::vector<std::uint8_t> staging;
    };

    SoundBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags, const WAVEFORMATEX& format,
                std::vector<std::uint8_t> data);
    ~SoundBuffer() override;

    void UpdateGainsLocked();
    // Left and right samples of frame `frame`, full 16-bit scale.
    void ReadFrame(std::uint32_t frame, float* left, float* right) const;
    DWORD PlayCursorLocked() const;
    DWORD WriteCursorLocked() const;

    const std::shared_ptr<SoundMixer> m_mixer;
    const DWORD m_flags;
    const WAVEFORMATEX m_format;
    const std::uint32_t m_frames;

    // Guarded by the mixer's mutex.
    std::vector<std::uint8_t> m_data;
    std::uint32_t m_position = 0;   // frame the cursor is on
    std::uint32_t m_fraction = 0;   // progress towards the next frame, in 1/outputRate of a source frame
    bool m_playing = false;
    bool m_looping = false;
    bool m_lost = false;
    unsigned m_lossCount = 0;
    LONG m_volume = DSBVOLUME_MAX;
    LONG m_pan = DSBPAN_CENTER;
    float m_leftGain = 1.0f;
    float m_rightGain = 1.0f;
    std::vector<std::unique_ptr<PendingLock>> m_locks;
};

}

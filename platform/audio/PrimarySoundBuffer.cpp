// The primary buffer over the audio output: format, master volume and the running state.
#include "platform/audio/PrimarySoundBuffer.h"

#include "platform/audio/SoundBuffer.h"
#include "platform/audio/SoundOutput.h"

#include <cassert>

namespace platform {

// Presents the audio output as a buffer without data of its own. Volume calls go through the
// shared SoundOutput to its mixer, GetFormat reports the output's fixed format, and position,
// locking and pan calls end in error codes. Play and Stop flip one atomic flag that GetStatus
// reads back, so they neither start nor silence the mixing. The output must not be null.
PrimarySoundBuffer::PrimarySoundBuffer(std::shared_ptr<SoundOutput> output, DWORD flags)
    : m_output(std::move(output)), m_flags(flags)
{
    assert(m_output);
}

HRESULT PrimarySoundBuffer::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    // IID_IDirectSoundBuffer8 is refused here, unlike on a secondary buffer, and a refused request
    // leaves a null pointer behind.
    if (iid == IID_IUnknown || iid == IID_IDirectSoundBuffer) {
        AddRef();
        *object = static_cast<IDirectSoundBuffer*>(this);
        return DS_OK;
    }
    *object = nullptr;
    return DSERR_NOINTERFACE;
}

HRESULT PrimarySoundBuffer::GetCurrentPosition(DWORD*, DWORD*)
{
    return DSERR_UNSUPPORTED;
}

HRESULT PrimarySoundBuffer::GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten)
{
    return CopyWaveFormat(SoundOutput::Format(), format, sizeAllocated, sizeWritten);
}

HRESULT PrimarySoundBuffer::GetStatus(DWORD* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    *status = m_playing.load() ? (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) : 0u;
    return DS_OK;
}

HRESULT PrimarySoundBuffer::GetVolume(LONG* volume)
{
    if (!(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (!volume)
        return DSERR_INVALIDPARAM;
    *volume = m_output->Mixer().MasterVolume();
    return DS_OK;
}

HRESULT PrimarySoundBuffer::GetPan(LONG*)
{
    // Fails either way; the flag given at creation only selects which error the caller sees.
    return (m_flags & DSBCAPS_CTRLPAN) ? DSERR_UNSUPPORTED : DSERR_CONTROLUNAVAIL;
}

HRESULT PrimarySoundBuffer::Lock(DWORD, DWORD, void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2, DWORD)
{
    // The outputs that were passed are cleared before the refusal, so a caller that ignores the
    // result finds null and 0, not stale values.
    if (audio1)
        *audio1 = nullptr;
    if (bytes1)
        *bytes1 = 0;
    if (audio2)
        *audio2 = nullptr;
    if (bytes2)
        *bytes2 = 0;
    return DSERR_PRIOLEVELNEEDED;
}

HRESULT PrimarySoundBuffer::Unlock(void*, DWORD, void*, DWORD)
{
    return DSERR_INVALIDCALL;
}

HRESULT PrimarySoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    if (reserved != 0 || priority != 0 || !(flags & DSBPLAY_LOOPING))
        return DSERR_INVALIDPARAM;
    m_playing.store(true);
    return DS_OK;
}

HRESULT PrimarySoundBuffer::Stop()
{
    m_playing.store(false);
    return DS_OK;
}

HRESULT PrimarySoundBuffer::SetCurrentPosition(DWORD)
{
    return DSERR_INVALIDCALL;
}

HRESULT PrimarySoundBuffer::SetFormat(const WAVEFORMATEX* format)
{
    // The level is tested before the pointer, so a null format below DSSCL_PRIORITY yields
    // DSERR_PRIOLEVELNEEDED. An accepted format is checked and then dropped.
    if (m_output->CooperativeLevel() < DSSCL_PRIORITY)
        return DSERR_PRIOLEVELNEEDED;
    return SoundBuffer::CheckFormat(format);
}

HRESULT PrimarySoundBuffer::SetVolume(LONG volume)
{
    if (!(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    // No copy is kept in this object; GetVolume reads the value back from the mixer.
    m_output->Mixer().SetMasterVolume(volume);
    return DS_OK;
}

HRESULT PrimarySoundBuffer::SetPan(LONG)
{
    return (m_flags & DSBCAPS_CTRLPAN) ? DSERR_UNSUPPORTED : DSERR_CONTROLUNAVAIL;
}

HRESULT PrimarySoundBuffer::Restore()
{
    return DS_OK;
}

}

// Creation of the sound device over the default audio output.
#include "platform/audio/DirectSound.h"

#include "platform/audio/SoundDevice.h"
#include "platform/audio/SoundOutput.h"

#include <new>

// Opens the default output first, then hands it to a new device. Once past the null check, *sound
// stays null on every failure.
HRESULT DirectSoundCreate8(LPCGUID device, IDirectSound8** sound, void* outer)
{
    if (!sound)
        return DSERR_INVALIDPARAM;
    *sound = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    // A null pointer, GUID_NULL and the default playback id all mean the default output; other
    // devices are refused.
    if (device && *device != GUID_NULL && *device != DSDEVID_DefaultPlayback)
        return DSERR_NODRIVER;
    try {
        std::shared_ptr<platform::SoundOutput> output;
        if (const HRESULT opened = platform::SoundOutput::Open(&output); FAILED(opened))
            return opened;
        *sound = new platform::SoundDevice(std::move(output));
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

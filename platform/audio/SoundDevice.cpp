// The sound device: validation of buffer descriptions and cooperative levels, and the injected faults
// tests use to reach the caller's fallbacks.
#include "platform/audio/SoundDevice.h"

#include "platform/audio/PrimarySoundBuffer.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/audio/SoundOutput.h"

#include <cassert>
#include <new>

namespace platform {

namespace {

// Checks what a caller asks of the sound device, then passes it on to the output and its mixer.
// The two fault counters are process-wide, so a fault armed by a test reaches whichever device
// asks next; a buffer or a raised level that takes one fails with the code for a shortage or a
// conflict. Arguments are checked before a fault is taken, so a rejected call leaves the count as
// it was.
std::atomic<int> g_priorityFaults{0};
std::atomic<int> g_bufferFaults{0};

// Uses up one pending fault; true when there was one.
bool TakeFault(std::atomic<int>& faults)
{
    int pending = faults.load();
    // A failed exchange reloads pending, so two threads racing for the last fault see 1 and then
    // 0, and only one of them gets true.
    while (pending > 0 && !faults.compare_exchange_weak(pending, pending - 1)) {}
    return pending > 0;
}

}

void FailSoundPriorityLevel(int times)
{
    g_priorityFaults.store(times);
}

void FailSoundBufferCreation(int times)
{
    g_bufferFaults.store(times);
}

SoundDevice::SoundDevice(std::shared_ptr<SoundOutput> output) : m_output(std::move(output))
{
    assert(m_output);
}

HRESULT SoundDevice::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    if (iid == IID_IUnknown || iid == IID_IDirectSound || iid == IID_IDirectSound8) {
        AddRef();
        *object = static_cast<IDirectSound8*>(this);
        return DS_OK;
    }
    *object = nullptr;
    return DSERR_NOINTERFACE;
}

HRESULT SoundDevice::CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, void* outer)
{
    if (!buffer)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (!description || description->dwSize != sizeof(DSBUFFERDESC))
        return DSERR_INVALIDPARAM;
    if (TakeFault(g_bufferFaults))
        return DSERR_OUTOFMEMORY;
    if (description->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (description->dwBufferBytes != 0 || description->lpwfxFormat)
            return DSERR_INVALIDPARAM;
        try {
            *buffer = new PrimarySoundBuffer(m_output, description->dwFlags);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        return DS_OK;
    }
    return SoundBuffer::Create(SoundOutput::SharedMixer(m_output), *description, buffer);
}

HRESULT SoundDevice::SetCooperativeLevel(HWND window, DWORD level)
{
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return DSERR_INVALIDPARAM;
    if (level == DSSCL_WRITEPRIMARY)
        return DSERR_UNSUPPORTED;
    // DSSCL_NORMAL does not use up a fault, so a caller that falls back to it after
    // DSERR_ALLOCATED succeeds even with faults left.
    if (level > DSSCL_NORMAL && TakeFault(g_priorityFaults))
        return DSERR_ALLOCATED;
    m_output->SetCooperativeLevel(level);
    return DS_OK;
}

}

// Streaming playback: the user-interface thread prefills the first half and starts the worker, which polls
// the play cursor every 20 ms and refills the half the cursor has just left.
#include "sound/CSoundStream.h"
#include "platform/Diagnostics.h"

#include "platform/window/Window.h"
#include "sound/CSoundSource.h"
#include "sound/CSoundSystem.h"

#include <cassert>
#include <chrono>
#include <cstring>
#include <system_error>

namespace {
constexpr std::chrono::milliseconds kPollInterval{20};
}

std::unique_ptr<CSoundStream> CSoundStream::Create(CSoundSystem& owner, CSoundSource& source, std::uint32_t id,
                                                   IDirectSound8& device, std::wstring& why)
{
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(source.Channels());
    format.nSamplesPerSec = static_cast<DWORD>(source.Rate());
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(source.Channels() * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;

    std::unique_ptr<CSoundStream> stream(new CSoundStream(owner, source, id));
    stream->bufferBytes = (4000 / 1000) * format.nAvgBytesPerSec / 4;   // one second
    stream->halfBytes = stream->bufferBytes / 2;

    DSBUFFERDESC description;
    description.dwFlags = DSBCAPS_CTRLPAN;
    description.dwBufferBytes = stream->bufferBytes;
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* created = nullptr;
    if (FAILED(device.CreateSoundBuffer(&description, &created, nullptr)) || !created) {
        why = L"the sound device cannot make a buffer of its format (channels: " + std::to_wstring(source.Channels()) +
              L", rate: " + std::to_wstring(source.Rate()) + L" Hz)";
        return nullptr;
    }
    void* buffer8 = nullptr;
    const HRESULT queried = created->QueryInterface(IID_IDirectSoundBuffer8, &buffer8);
    created->Release();
    if (FAILED(queried) || !buffer8) {
        why = L"the sound buffer has no streaming interface";
        return nullptr;
    }
    stream->buffer = static_cast<IDirectSoundBuffer8*>(buffer8);
    return stream;
}

CSoundStream::CSoundStream(CSoundSystem& owner, CSoundSource& source, std::uint32_t id)
    : owner(owner), source(source), id(id)
{}

CSoundStream::~CSoundStream()
{
    {
        std::lock_guard guard(lock);
        if (state == 1) {
            buffer->Stop();
            command = kStopCommand;
        }
    }
    wakeEvent.Set();
    JoinWorker();
    if (buffer)
        buffer->Release();
}

bool CSoundStream::IsPlaying()
{
    std::lock_guard guard(lock);
    return state == 1;
}

bool CSoundStream::Play()
{
    {
        std::lock_guard guard(lock);
        if (state != 0)
            return false;
    }
    // A worker that ended by itself may still be posting its end.
    JoinWorker();

    std::lock_guard guard(lock);
    nextHalf = 1;
    OutputDebugStringW(L" звук играет\n");
    buffer->SetCurrentPosition(0);
    void* area = nullptr;
    DWORD bytes = 0;
    bool restored = false;
    if (!LockHalf(0, &area, &bytes, &restored))
        return false;
    source.Rewind();
    const std::size_t decoded = source.Decode(area, bytes);
    endCount = 0;
    if (decoded < bytes)
        std::memset(static_cast<char*>(area) + decoded, 0, bytes - decoded);
    buffer->Unlock(area, bytes, nullptr, 0);

    state = 1;
    command = 0;
    wakeEvent.Reset();
    try {
        worker = std::thread(&CSoundStream::Work, this);
    } catch (const std::system_error&) {
        platform::Warn(L"Sound: no thread for playing a sound\n");
        state = 0;
        return false;
    }
    return true;
}

bool CSoundStream::Stop()
{
    bool wasPlaying = false;
    {
        std::lock_guard guard(lock);
        if (state == 1) {
            OutputDebugStringW(L" звук стой\n");
            buffer->Stop();
            command = kStopCommand;
            wasPlaying = true;
        }
    }
    if (wasPlaying)
        wakeEvent.Set();
    // The worker needs only the stream's lock to finish, which is free here.
    JoinWorker();
    return wasPlaying;
}

void CSoundStream::JoinWorker()
{
    if (worker.joinable())
        worker.join();
}

void CSoundStream::Work()
{
    std::unique_lock guard(lock);
    StartBuffer();
    guard.unlock();
    for (;;) {
        const bool woken = wakeEvent.WaitFor(kPollInterval);
        guard.lock();
        if (command != kStopCommand)
            RecoverIfLost();
        DWORD cursor = 0;
        if (SUCCEEDED(buffer->GetCurrentPosition(&cursor, nullptr))) {
            if (cursor < halfBytes && nextHalf == 1)
                Refill(halfBytes);
            else if (cursor > halfBytes && nextHalf == 0)
                Refill(0);
        }
        // Every wake-up comes with the stop command, set by StopSound or by the end of the data.
        if (woken && command == kStopCommand)
            break;
        guard.unlock();
    }
    command = 0;
    endCount = 0;
    state = 0;
    guard.unlock();
    OutputDebugStringW(L" звук остановился\n");
    owner.NotifySoundEnded(id);
}

void CSoundStream::Refill(DWORD offset)
{
    if (endCount == 2) {
        // The half with the last data has been heard and an all-silent one has begun.
        buffer->Stop();
        command = kStopCommand;
        endCount = 0;
        wakeEvent.Set();
    }
    void* area = nullptr;
    DWORD bytes = 0;
    bool restored = false;
    if (LockHalf(offset, &area, &bytes, &restored)) {
        const std::size_t decoded = source.Decode(area, bytes);
        if (decoded < bytes) {
            std::memset(static_cast<char*>(area) + decoded, 0, bytes - decoded);
            ++endCount;
        }
        if (FAILED(buffer->Unlock(area, bytes, nullptr, 0)))
            endCount = 1;
    } else {
        // Nothing could be written: the half counts as one without data, so a buffer that keeps refusing
        // still comes to an end.
        ++endCount;
    }
    nextHalf = 1 - nextHalf;
    // A restored buffer has stopped; it has to be played again or the cursor never moves on.
    if (restored && command != kStopCommand)
        StartBuffer();
}

bool CSoundStream::LockHalf(DWORD offset, void** area, DWORD* bytes, bool* restored)
{
    HRESULT locked = buffer->Lock(offset, halfBytes, area, bytes, nullptr, nullptr, 0);
    if (locked == DSERR_BUFFERLOST) {
        buffer->Restore();
        *restored = true;
        locked = buffer->Lock(offset, halfBytes, area, bytes, nullptr, nullptr, 0);
    }
    if (FAILED(locked))
        return false;
    assert(*area && *bytes == halfBytes);
    return true;
}

void CSoundStream::RecoverIfLost()
{
    DWORD status = 0;
    if (FAILED(buffer->GetStatus(&status)) || !(status & DSBSTATUS_BUFFERLOST))
        return;
    OutputDebugStringW(L"Sound: buffer lost, restoring it\n");
    if (FAILED(buffer->Restore())) {
        EndFromWorker();
        return;
    }
    // The data that was in the buffer is gone; go on with what comes next, from the first half.
    buffer->SetCurrentPosition(0);
    nextHalf = 0;
    Refill(0);
    if (command != kStopCommand)
        StartBuffer();
}

void CSoundStream::StartBuffer()
{
    const HRESULT played = buffer->Play(0, 0, DSBPLAY_LOOPING);
    // A buffer lost meanwhile is restored on the next step.
    if (FAILED(played) && played != DSERR_BUFFERLOST)
        EndFromWorker();
}

void CSoundStream::EndFromWorker()
{
    buffer->Stop();
    command = kStopCommand;
    wakeEvent.Set();
}

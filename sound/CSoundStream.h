// One playback stream of a source: a looping one-second sound buffer in two halves, refilled by a worker
// thread of its own half a second ahead of the play cursor while the stream plays.
#pragma once

#include "base/IMSignal.h"
#include "platform/audio/DirectSound.h"
#include "sound/AutoResetEvent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CSoundSource;
class CSoundSystem;

class CSoundStream {
public:
    // Handlers get the stream id.
    using Signal = IMSignal<long(std::uint32_t)>;

    // Makes the stream with its buffer in the source's format; null, with the reason in `why`, when the
    // device cannot make such a buffer (formats it cannot play, no memory).
    static std::unique_ptr<CSoundStream> Create(CSoundSystem& owner, CSoundSource& source, std::uint32_t id,
                                                IDirectSound8& device, std::wstring& why);
    // Stops a playing stream, waits for its worker and releases the buffer.
    ~CSoundStream();
    CSoundStream(const CSoundStream&) = delete;
    CSoundStream& operator=(const CSoundStream&) = delete;

    // User-interface thread. Play starts an idle stream from the beginning (false when it plays already or
    // the buffer cannot be filled); Stop ends a playing stream and returns once its worker has finished
    // (false when it was not playing). Either way the worker's end notification has been posted when they
    // return.
    bool Play();
    bool Stop();
    bool IsPlaying();

    std::uint32_t Id() const { return id; }
    CSoundSource& Source() const { return source; }
    IDirectSoundBuffer8* Buffer() const { return buffer; }
    DWORD BufferBytes() const { return bufferBytes; }
    DWORD HalfBytes() const { return halfBytes; }

    // Fired on the user-interface thread from the engine's notification messages.
    Signal sigStarted;
    Signal sigEnded;
    Signal sigStopped;
    // Handlers of the stream's labels, by label value.
    std::map<LPARAM, Signal> labelHandlers;

private:
    static constexpr int kStopCommand = 3;

    CSoundStream(CSoundSystem& owner, CSoundSource& source, std::uint32_t id);

    // Worker thread.
    void Work();
    // The rest run with `lock` held.
    // Refills the half at `offset` with the next half second, or stops the buffer once two refills found
    // no data left.
    void Refill(DWORD offset);
    // Locks the half at `offset`, restoring a lost buffer once; `restored` tells that it was restored.
    bool LockHalf(DWORD offset, void** area, DWORD* bytes, bool* restored);
    // A buffer lost while playing (its device was taken away) has stopped and forgotten its data: restore
    // it, refill it from the cursor's start and play it again, so the stream still reaches its end.
    void RecoverIfLost();
    // Plays the buffer looping; a failure other than loss ends the stream, as it would never advance.
    void StartBuffer();
    void EndFromWorker();

    // User-interface thread only.
    void JoinWorker();

    CSoundSystem& owner;
    CSoundSource& source;
    int state = 0;     // 0 idle, 1 playing
    int command = 0;   // kStopCommand: the worker is to end
    AutoResetEvent wakeEvent;
    std::thread worker;
    DWORD bufferBytes = 0;
    int nextHalf = 1;   // 1: the second half is refilled next; 0: the first
    DWORD halfBytes = 0;
    IDirectSoundBuffer8* buffer = nullptr;
    int endCount = 0;   // refills that ran out of data since playback began
    const std::uint32_t id;
    std::mutex lock;   // guards state, command, next half, end count and the buffer
};

// The sound engine, a part of the engine object: Ogg Vorbis recordings opened once into sources, one
// playback stream per source under a numeric id, and the notification messages that tell the main window
// when a stream starts and ends.
#pragma once

#include "platform/Win32Types.h"
#include "platform/audio/DirectSound.h"
#include "sound/CSoundStream.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSoundSource;

class CSoundSystem {
public:
    CSoundSystem();
    CSoundSystem(const CSoundSystem&) = delete;
    CSoundSystem& operator=(const CSoundSystem&) = delete;
    // Stops every stream and waits for its worker, then releases the streams, the sources, the primary
    // buffer and the device, in that order.
    ~CSoundSystem();

    // User-interface thread.

    // Registers the notification messages and opens the sound device for `window`; the device's error when
    // there is none, and the program then runs silently.
    HRESULT InitSound(HWND window);
    // The engine's start-up call: InitSound, true when a device is there.
    bool StartSound(HWND window) { return SUCCEEDED(InitSound(window)); }
    bool HasSoundDevice() const { return directSound != nullptr; }

    // Stream id of a recording, 0 when it cannot be opened or played (no device). A name already opened
    // gives its stream again, with the handlers of its end dropped.
    // `name` is a resource number in decimal (the program's own resource, else one of "Animations.dll"),
    // or else a file path.
    std::uint32_t OpenSound(const std::wstring& name);
    // An Ogg Vorbis file image in the program's own data, known by `name`; `data` must outlive the engine.
    std::uint32_t OpenSoundFromMemory(const std::wstring& name, const void* data, std::size_t size);
    // The built-in recording stored under `name` (see platform::FindEmbeddedResource).
    std::uint32_t OpenBuiltInSound(const std::wstring& name);

    // Plays an idle stream from the beginning and posts "WM_IM_ONSOUNDPLAY"; false for an unknown id, a
    // playing stream or a buffer that cannot be filled.
    bool PlaySound(std::uint32_t id);
    // Stops a playing stream and returns once its worker has ended and posted "WM_IM_ONSOUNDPOUSE"; false
    // for an unknown id or an idle stream.
    bool StopSound(std::uint32_t id);
    // Connects `handler` (given the stream id) to the end of the stream; an empty connection for an unknown
    // id.
    IMConnection ConnectSoundEnd(std::uint32_t id, const CSoundStream::Signal::slot_type& handler);
    // The stream with this id, or null.
    CSoundStream* FindStream(std::uint32_t id) const;

    // The window procedure's first step: fires the stream signals of the four registered messages; false
    // for any other message.
    bool HandleSoundMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Fires the handlers of label `label` of stream `id`.
    void HandleSoundLabel(WPARAM id, LPARAM label);

    // Any thread: posts "WM_IM_ONSOUNDPOUSE" for stream `id` to the notification window.
    void NotifySoundEnded(std::uint32_t id) const;

private:
    struct SourceEntry {
        std::unique_ptr<CSoundSource> source;
        int useCount = 0;
        std::wstring name;
    };

    // Opening's common part: the stream of an already known name, or a new source made by `open`.
    template <typename Opener>
    std::uint32_t Open(const std::wstring& name, const Opener& open);
    std::uint32_t CreateStream(CSoundSource& source, const std::wstring& name);
    CSoundStream* StreamOf(const CSoundSource& source) const;

    std::map<std::uint32_t, std::unique_ptr<CSoundStream>> streams;
    std::vector<SourceEntry> sources;
    IDirectSound8* directSound = nullptr;
    IDirectSoundBuffer* primaryBuffer = nullptr;
    std::uint32_t lastStreamId = 0;
    HWND notificationWindow = nullptr;
    // Registered numbers of "WM_IM_ONSOUNDPLAY", "WM_IM_ONSOUNDSTOP", "WM_IM_ONSOUNDPOUSE", "WM_IM_ONLABEL".
    UINT playMessage = 0;
    UINT stopMessage = 0;
    UINT pouseMessage = 0;
    UINT labelMessage = 0;
};

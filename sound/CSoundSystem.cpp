// The sound engine's table of sources and streams, the device set-up and the notification messages.
#include "sound/CSoundSystem.h"
#include "platform/Diagnostics.h"

#include "platform/resources/EmbeddedResources.h"
#include "platform/window/Window.h"
#include "sound/CSoundSource.h"

#include <cassert>
#include <limits>
#include <optional>

namespace {

// The resource number a name stands for when it is entirely a decimal integer (an optional sign, then
// digits only), taken as its low 16 bits.
std::optional<std::uint32_t> ResourceNumber(const std::wstring& name)
{
    std::size_t at = 0;
    const bool negative = !name.empty() && name[0] == L'-';
    if (!name.empty() && (name[0] == L'-' || name[0] == L'+'))
        at = 1;
    if (at == name.size())
        return std::nullopt;
    std::uint32_t value = 0;
    for (; at < name.size(); ++at) {
        if (name[at] < L'0' || name[at] > L'9')
            return std::nullopt;
        // Masking at each digit keeps long numbers from overflowing and leaves the low 16 bits:
        // "65537" gives 1.
        value = (value * 10 + static_cast<std::uint32_t>(name[at] - L'0')) & 0xFFFF;
    }
    // Two's complement in 16 bits: "-1" becomes 65535 and "-0" stays 0.
    return negative ? (0x10000 - value) & 0xFFFF : value;
}

void TraceOpenFailure(const std::wstring& name, const std::wstring& why)
{
    platform::Warn(L"Sound \"" + name + L"\" cannot be opened: " + why + L"\n");
}

}

CSoundSystem::CSoundSystem() = default;

CSoundSystem::~CSoundSystem()
{
    // Streams first: each waits for its worker, so no thread touches a source or the device afterwards.
    streams.clear();
    sources.clear();
    if (primaryBuffer) {
        primaryBuffer->Stop();
        primaryBuffer->Release();
        primaryBuffer = nullptr;
    }
    if (directSound) {
        directSound->Release();
        directSound = nullptr;
    }
}

HRESULT CSoundSystem::InitSound(HWND window)
{
    assert(!directSound);
    notificationWindow = window;
    // Registration stops at the first failure, where the result is 0; the code that posts a
    // message checks its number for 0 first.
    if ((playMessage = RegisterWindowMessageW(L"WM_IM_ONSOUNDPLAY")) != 0 &&
        (labelMessage = RegisterWindowMessageW(L"WM_IM_ONLABEL")) != 0 &&
        (stopMessage = RegisterWindowMessageW(L"WM_IM_ONSOUNDSTOP")) != 0)
        pouseMessage = RegisterWindowMessageW(L"WM_IM_ONSOUNDPOUSE");

    const HRESULT created = DirectSoundCreate8(&DSDEVID_DefaultPlayback, &directSound, nullptr);
    if (FAILED(created)) {
        directSound = nullptr;
        platform::Warn(L"Sound: no sound device, the program runs silently\n");
        return created;
    }

    // Setting the primary buffer's format needs the priority level, so a refusal here goes
    // straight to the normal level below.
    if (SUCCEEDED(directSound->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        DSBUFFERDESC description;
        description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
        if (SUCCEEDED(directSound->CreateSoundBuffer(&description, &primaryBuffer, nullptr)) && primaryBuffer) {
            WAVEFORMATEX format;
            format.wFormatTag = WAVE_FORMAT_PCM;
            format.nChannels = 2;
            format.nSamplesPerSec = 44100;
            format.wBitsPerSample = 16;
            format.nBlockAlign = 4;
            format.nAvgBytesPerSec = 176400;
            if (SUCCEEDED(primaryBuffer->SetFormat(&format)) && SUCCEEDED(primaryBuffer->Play(0, 0, DSBPLAY_LOOPING)))
                return S_OK;
            primaryBuffer->Release();
        }
        primaryBuffer = nullptr;
    }

    // Without the priority level the device mixes in its own format.
    const HRESULT normal = directSound->SetCooperativeLevel(window, DSSCL_NORMAL);
    if (SUCCEEDED(normal))
        return S_OK;
    platform::Warn(L"Sound: the sound device refuses the window, the program runs silently\n");
    // A null device is the mark of silent running: Open then refuses each sound and returns 0.
    directSound->Release();
    directSound = nullptr;
    return normal;
}

// Sources are shared by name. A known name with a stream returns that stream's id, a known name
// without one gets a new stream, and only an unknown name calls `open`. Memory data passed under a
// known name is therefore not looked at. Returns 0 on failure.
template <typename Opener>
std::uint32_t CSoundSystem::Open(const std::wstring& name, const Opener& open)
{
    if (!directSound) {
        TraceOpenFailure(name, L"no sound device");
        return 0;
    }
    for (SourceEntry& entry : sources) {
        if (entry.name != name)
            continue;
        if (CSoundStream* stream = StreamOf(*entry.source)) {
            // Whoever opens a sound again takes over its end.
            stream->sigEnded.disconnect_all_slots();
            return stream->Id();
        }
        ++entry.useCount;
        return CreateStream(*entry.source, name);
    }
    std::wstring why;
    std::unique_ptr<CSoundSource> source = open(why);
    if (!source) {
        TraceOpenFailure(name, why);
        return 0;
    }
    // The source stays in the table even when CreateStream fails, so the next open of this name
    // skips the opener and tries only the stream again.
    sources.push_back(SourceEntry{std::move(source), 1, name});
    return CreateStream(*sources.back().source, name);
}

std::uint32_t CSoundSystem::CreateStream(CSoundSource& source, const std::wstring& name)
{
    const std::uint32_t id = ++lastStreamId;
    // 0 means failure to callers, so a counter that wraps round must not hand it out, nor an id
    // still in use.
    if (id == 0 || streams.count(id))
        return 0;
    std::wstring why;
    std::unique_ptr<CSoundStream> stream = CSoundStream::Create(*this, source, id, *directSound, why);
    if (!stream) {
        TraceOpenFailure(name, why);
        return 0;
    }
    streams.emplace(id, std::move(stream));
    return id;
}

CSoundStream* CSoundSystem::StreamOf(const CSoundSource& source) const
{
    for (const auto& [id, stream] : streams) {
        if (&stream->Source() == &source)
            return stream.get();
    }
    return nullptr;
}

std::uint32_t CSoundSystem::OpenSound(const std::wstring& name)
{
    // "12" opens resource 12, whereas "12.ogg" is not all digits and opens a file.
    if (const std::optional<std::uint32_t> number = ResourceNumber(name))
        return Open(name, [&](std::wstring& why) { return CSoundSource::OpenResource(*number, why); });
    return Open(name, [&](std::wstring& why) { return CSoundSource::OpenFile(name, why); });
}

std::uint32_t CSoundSystem::OpenSoundFromMemory(const std::wstring& name, const void* data, std::size_t size)
{
    // The name serves only as the key in the table and in warnings; the bytes are used in place,
    // so they have to stay valid as long as the source.
    return Open(name, [&](std::wstring& why) { return CSoundSource::OpenMemory(data, size, why); });
}

std::uint32_t CSoundSystem::OpenBuiltInSound(const std::wstring& name)
{
    const std::span<const std::uint8_t> data = platform::FindEmbeddedResource(name);
    if (data.empty()) {
        TraceOpenFailure(name, L"no such built-in recording");
        return 0;
    }
    return OpenSoundFromMemory(name, data.data(), data.size());
}

CSoundStream* CSoundSystem::FindStream(std::uint32_t id) const
{
    const auto found = streams.find(id);
    return found == streams.end() ? nullptr : found->second.get();
}

bool CSoundSystem::PlaySound(std::uint32_t id)
{
    CSoundStream* stream = FindStream(id);
    if (!stream || !stream->Play())
        return false;
    // The start handlers are not called from here: the posted message reaches them later through
    // HandleSoundMessage, as it does for the end.
    if (playMessage)
        PostMessageW(notificationWindow, playMessage, id, 0);
    return true;
}

bool CSoundSystem::StopSound(std::uint32_t id)
{
    CSoundStream* stream = FindStream(id);
    return stream && stream->Stop();
}

IMConnection CSoundSystem::ConnectSoundEnd(std::uint32_t id, const CSoundStream::Signal::slot_type& handler)
{
    CSoundStream* stream = FindStream(id);
    // Opening the same name again while the stream exists drops this handler; an unknown id gives
    // an empty connection.
    return stream ? stream->sigEnded.connect(handler) : IMConnection();
}

void CSoundSystem::NotifySoundEnded(std::uint32_t id) const
{
    // Runs on the stream's worker thread, so it posts and returns at once. Stop may be blocking
    // the user-interface thread in a join on this worker, and waiting here for the message to be
    // handled would deadlock.
    if (pouseMessage)
        PostMessageW(notificationWindow, pouseMessage, id, 0);
}

// Returns whether the message belongs to the engine, not whether a handler ran: a known message
// for a stream that does not exist is still taken.
bool CSoundSystem::HandleSoundMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A message that failed to register has the number 0, and an incoming 0 would match it.
    if (message == 0)
        return false;
    CSoundStream::Signal CSoundStream::*signal = nullptr;
    if (message == playMessage)
        signal = &CSoundStream::sigStarted;
    else if (message == pouseMessage)
        signal = &CSoundStream::sigEnded;
    else if (message == stopMessage)
        signal = &CSoundStream::sigStopped;
    else if (message == labelMessage) {
        HandleSoundLabel(wParam, lParam);
        return true;
    } else {
        return false;
    }
    // WPARAM can be wider than an id; casting without this check would turn 0x100000001 into id 1
    // and notify the wrong stream.
    if (wParam > std::numeric_limits<std::uint32_t>::max())
        return true;
    if (CSoundStream* stream = FindStream(static_cast<std::uint32_t>(wParam)); stream && !(stream->*signal).empty())
        (stream->*signal)(stream->Id());
    return true;
}

void CSoundSystem::HandleSoundLabel(WPARAM id, LPARAM label)
{
    if (id > std::numeric_limits<std::uint32_t>::max())
        return;
    CSoundStream* stream = FindStream(static_cast<std::uint32_t>(id));
    if (!stream)
        return;
    // Unlike operator[], find adds no empty entry for a label that has no handler.
    const auto found = stream->labelHandlers.find(label);
    if (found != stream->labelHandlers.end())
        found->second(stream->Id());
}

// Secondary sound buffers: validation, locking through staging copies, cursor control and the per-buffer
// step of the mix (rate conversion by a fractional position with linear interpolation, mono to stereo).
#include "platform/audio/SoundBuffer.h"

#include "platform/audio/SoundMixer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace platform {

namespace {

// Holds the PCM data of one looping or one-shot sound and adds it to the output mix. Create
// validates the description and the constructor registers the buffer with the mixer; the program
// then fills it through Lock and Unlock, and Play lets MixLocked convert and add frames from the
// cursor on. Data, cursor, gains and state flags are shared with the mix under the mixer's mutex,
// which methods ending in Locked expect the caller to hold. A loss stops the buffer and blocks
// Lock and Play until Restore.
std::uint8_t SilenceByte(const WAVEFORMATEX& format)
{
    return format.wBitsPerSample == 8 ? 0x80 : 0x00;
}

}

HRESULT SoundBuffer::CheckFormat(const WAVEFORMATEX* format)
{
    if (!format)
        return DSERR_INVALIDPARAM;
    // These limits come first and also bound the product below: at most 200000 * 4 = 800000, far
    // inside a DWORD.
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels < 1 || format->nChannels > 2 ||
        (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) || format->nSamplesPerSec < DSBFREQUENCY_MIN ||
        format->nSamplesPerSec > DSBFREQUENCY_MAX)
        return DSERR_BADFORMAT;
    // For 16-bit stereo at 44100 Hz this gives 2 * 16 / 8 = 4 bytes a frame, so nAvgBytesPerSec
    // has to be 176400. Other methods turn frames into byte offsets with nBlockAlign, so a
    // mismatch would make them address the wrong bytes.
    const DWORD blockAlign = format->nChannels * format->wBitsPerSample / 8u;
    if (format->nBlockAlign != blockAlign || format->nAvgBytesPerSec != format->nSamplesPerSec * blockAlign)
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT SoundBuffer::Create(std::shared_ptr<SoundMixer> mixer, const DSBUFFERDESC& description,
                            IDirectSoundBuffer** buffer)
{
    if (!buffer)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    assert(mixer);
    if (description.dwSize != sizeof(DSBUFFERDESC) || (description.dwFlags & DSBCAPS_PRIMARYBUFFER))
        return DSERR_INVALIDPARAM;
    if (const HRESULT checked = CheckFormat(description.lpwfxFormat); checked != DS_OK)
        return checked;
    const WAVEFORMATEX& format = *description.lpwfxFormat;
    const DWORD bytes = description.dwBufferBytes;
    // CheckFormat has already made nBlockAlign 1, 2 or 4, so the remainder cannot divide by zero,
    // and the minimum size leaves at least one whole frame.
    if (bytes < DSBSIZE_MIN || bytes > DSBSIZE_MAX || bytes % format.nBlockAlign != 0)
        return DSERR_INVALIDPARAM;
    try {
        // 8-bit samples are unsigned with their midpoint at 0x80, so zero bytes would be the
        // lowest level there, not silence. If the allocation throws, *buffer is still null.
        std::vector<std::uint8_t> data(bytes, SilenceByte(format));
        *buffer = new SoundBuffer(std::move(mixer), description.dwFlags, format, std::move(data));
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

// m_frames is declared before m_data and so is set first, while `data` still has its size;
// swapping the two members would count frames in a moved-from vector.
SoundBuffer::SoundBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags, const WAVEFORMATEX& format,
                         std::vector<std::uint8_t> data)
    : m_mixer(std::move(mixer)), m_flags(flags), m_format(format),
      m_frames(static_cast<std::uint32_t>(data.size() / format.nBlockAlign)), m_data(std::move(data))
{
    assert(m_frames > 0);
    // Comes last because the mixer can reach the buffer from here on.
    m_mixer->Attach(this);
}

SoundBuffer::~SoundBuffer()
{
    // Waits for a mix in progress, so the audio thread never sees a dead buffer.
    m_mixer->Detach(this);
}

HRESULT SoundBuffer::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    if (iid == IID_IUnknown || iid == IID_IDirectSoundBuffer || iid == IID_IDirectSoundBuffer8) {
        AddRef();
        *object = static_cast<IDirectSoundBuffer8*>(this);
        return DS_OK;
    }
    *object = nullptr;
    return DSERR_NOINTERFACE;
}

DWORD SoundBuffer::PlayCursorLocked() const
{
    return m_position * m_format.nBlockAlign;
}

DWORD SoundBuffer::WriteCursorLocked() const
{
    if (!m_playing)
        return PlayCursorLocked();
    // The next mix reads up to this many frames past the cursor (one more for the interpolation).
    const std::uint64_t reach =
        (m_fraction + static_cast<std::uint64_t>(m_mixer->LastMixFramesLocked()) * m_format.nSamplesPerSec) /
            m_mixer->OutputRate() +
        1;
    // At 22050 Hz into a 44100 Hz output, after a mix of 1024 frames and with no fraction, the
    // reach is 1024 * 22050 / 44100 + 1 = 513 frames. The cap keeps the write cursor from going a
    // full turn and coming back to or past the play cursor.
    const std::uint64_t lead = std::min<std::uint64_t>(reach, m_frames - 1);
    return static_cast<DWORD>((m_position + lead) % m_frames) * m_format.nBlockAlign;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor)
{
    // One lock covers both reads, so no mix can move the play cursor between them.
    std::lock_guard lock(m_mixer->Mutex());
    if (playCursor)
        *playCursor = PlayCursorLocked();
    if (writeCursor)
        *writeCursor = WriteCursorLocked();
    return DS_OK;
}

HRESULT CopyWaveFormat(const WAVEFORMATEX& source, WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten)
{
    if (!format) {
        if (!sizeWritten)
            return DSERR_INVALIDPARAM;
        *sizeWritten = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    if (sizeAllocated < sizeof(WAVEFORMATEX))
        return DSERR_INVALIDPARAM;
    *format = source;
    if (sizeWritten)
        *sizeWritten = sizeof(WAVEFORMATEX);
    return DS_OK;
}

HRESULT SoundBuffer::GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten)
{
    return CopyWaveFormat(m_format, format, sizeAllocated, sizeWritten);
}

HRESULT SoundBuffer::GetStatus(DWORD* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    // m_looping keeps its value after a stop, so it is reported only together with m_playing.
    std::lock_guard lock(m_mixer->Mutex());
    *status = (m_playing ? DSBSTATUS_PLAYING : 0u) | (m_playing && m_looping ? DSBSTATUS_LOOPING : 0u) |
              (m_lost ? DSBSTATUS_BUFFERLOST : 0u);
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* volume)
{
    if (!(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (!volume)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(m_mixer->Mutex());
    *volume = m_volume;
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(LONG* pan)
{
    if (!(m_flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (!pan)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(m_mixer->Mutex());
    *pan = m_pan;
    return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2,
                          DWORD flags)
{
    if (!audio1 || !bytes1)
        return DSERR_INVALIDPARAM;
    *audio1 = nullptr;
    *bytes1 = 0;
    if (audio2)
        *audio2 = nullptr;
    if (bytes2)
        *bytes2 = 0;

    std::lock_guard lock(m_mixer->Mutex());
    if (m_lost)
        return DSERR_BUFFERLOST;
    const auto size = static_cast<DWORD>(m_data.size());
    // With both flags set, the region is the whole buffer starting at the write cursor and
    // wrapping at the end.
    if (flags & DSBLOCK_FROMWRITECURSOR)
        offset = WriteCursorLocked();
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    if (offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    // In a 1000-byte buffer, 300 bytes from offset 900 split into 100 up to the end and 200 from
    // the start.
    const DWORD first = std::min(bytes, size - offset);
    // Without a second pointer the region stops at the end of the buffer.
    const DWORD second = (audio2 && bytes2) ? bytes - first : 0;

    auto pending = std::make_unique<PendingLock>();
    try {
        pending->staging.resize(static_cast<std::size_t>(first) + second);
        // Room for the record is made here, inside the try, so the push_back at the end cannot
        // fail after the pointers have been handed out.
        m_locks.reserve(m_locks.size() + 1);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    pending->offset = offset;
    pending->firstBytes = first;
    pending->secondBytes = second;
    // Lets Unlock notice a loss even if Restore has cleared m_lost in between.
    pending->lossCount = m_lossCount;
    // The copy starts with the current data, so bytes the caller leaves alone are written back
    // with the values they had at the lock.
    std::memcpy(pending->staging.data(), m_data.data() + offset, first);
    if (second > 0)
        std::memcpy(pending->staging.data() + first, m_data.data(), second);

    *audio1 = pending->staging.data();
    *bytes1 = first;
    if (second > 0) {
        *audio2 = pending->staging.data() + first;
        *bytes2 = second;
    }
    m_locks.push_back(std::move(pending));
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2)
{
    if (!audio1)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(m_mixer->Mutex());
    // The staging address identifies the lock, so several regions can be held at once and unlocked
    // in any order.
    const auto found = std::find_if(m_locks.begin(), m_locks.end(),
                                    [audio1](const auto& pending) { return pending->staging.data() == audio1; });
    if (found == m_locks.end())
        return DSERR_INVALIDPARAM;
    const PendingLock& pending = **found;
    // A rejected call leaves the lock in the list, and it can still be unlocked with valid
    // arguments.
    if (bytes1 > pending.firstBytes)
        return DSERR_INVALIDPARAM;
    if (bytes2 > 0 && (audio2 != pending.staging.data() + pending.firstBytes || bytes2 > pending.secondBytes))
        return DSERR_INVALIDPARAM;

    // Data written into a buffer that was lost meanwhile belongs to nothing any more.
    const bool lostMeanwhile = m_lost || pending.lossCount != m_lossCount;
    if (!lostMeanwhile) {
        std::memcpy(m_data.data() + pending.offset, pending.staging.data(), bytes1);
        std::memcpy(m_data.data(), pending.staging.data() + pending.firstBytes, bytes2);
    }
    // Frees the staging memory, after a loss too. This ends the life of `pending` and of the
    // caller's pointers, so the copies have to come first.
    m_locks.erase(found);
    return lostMeanwhile ? DSERR_BUFFERLOST : DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    // A priority is accepted only for a buffer made with DSBCAPS_LOCDEFER, and is then ignored.
    if (reserved != 0 || (priority != 0 && !(m_flags & DSBCAPS_LOCDEFER)))
        return DSERR_INVALIDPARAM;
    {
        std::lock_guard lock(m_mixer->Mutex());
        if (m_lost)
            return DSERR_BUFFERLOST;
        // The cursor is not touched: a stopped buffer resumes where it was, and one already
        // playing just takes the new looping choice.
        m_playing = true;
        m_looping = (flags & DSBPLAY_LOOPING) != 0;
    }
    // An output that rests while nothing plays wakes up for this buffer before its first frame is due.
    m_mixer->BufferStarted();
    return DS_OK;
}

HRESULT SoundBuffer::Stop()
{
    std::lock_guard lock(m_mixer->Mutex());
    // Position and fraction stay, so a later Play continues from the same point.
    m_playing = false;
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD newPosition)
{
    std::lock_guard lock(m_mixer->Mutex());
    if (newPosition >= m_data.size())
        return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame: with 4-byte frames, byte 10 becomes frame 2, which is byte 8.
    // The fraction belonged to the old place and is dropped.
    m_position = newPosition / m_format.nBlockAlign;
    m_fraction = 0;
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX*)
{
    // A secondary buffer keeps the format it was made with.
    return DSERR_INVALIDCALL;
}

HRESULT SoundBuffer::SetVolume(LONG volume)
{
    if (!(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(m_mixer->Mutex());
    m_volume = volume;
    UpdateGainsLocked();
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan)
{
    if (!(m_flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(m_mixer->Mutex());
    m_pan = pan;
    // Done under the same lock as the store, so a mix cannot combine the gain of one side from
    // before the change with the other from after it.
    UpdateGainsLocked();
    return DS_OK;
}

void SoundBuffer::UpdateGainsLocked()
{
    // Panning attenuates the far side only, as the volume scale does.
    const float gain = SoundMixer::GainOfVolume(m_volume);
    // A pan of 600 lowers the left side by 6 dB, as a volume of -600 would, and leaves the right
    // at the plain volume; at center both factors are 1.
    m_leftGain = gain * (m_pan > 0 ? SoundMixer::GainOfVolume(-m_pan) : 1.0f);
    m_rightGain = gain * (m_pan < 0 ? SoundMixer::GainOfVolume(m_pan) : 1.0f);
}

HRESULT SoundBuffer::Restore()
{
    std::lock_guard lock(m_mixer->Mutex());
    // A buffer that was not lost keeps its data. The loss count is left alone, so locks taken
    // before the loss are still refused by Unlock.
    if (m_lost) {
        m_lost = false;
        std::fill(m_data.begin(), m_data.end(), SilenceByte(m_format));
    }
    return DS_OK;
}

void SoundBuffer::LoseLocked()
{
    m_lost = true;
    m_playing = false;
    // Marks outstanding locks as stale, since each one remembers the count it was taken at.
    ++m_lossCount;
}

void SoundBuffer::ReadFrame(std::uint32_t frame, float* left, float* right) const
{
    assert(frame < m_frames);
    const std::uint8_t* bytes = m_data.data() + static_cast<std::size_t>(frame) * m_format.nBlockAlign;
    // 16-bit samples are little-endian signed pairs: bytes 0x00, 0x80 give -32768. 8-bit ones are
    // shifted to the same scale, 0 becoming -32768 and 255 becoming 32512. Mono data feeds both
    // sides.
    if (m_format.wBitsPerSample == 16) {
        const auto sample = [bytes](int index) {
            return static_cast<float>(static_cast<std::int16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8)));
        };
        *left = sample(0);
        *right = m_format.nChannels == 2 ? sample(1) : *left;
    } else {
        *left = static_cast<float>((bytes[0] - 128) * 256);
        *right = m_format.nChannels == 2 ? static_cast<float>((bytes[1] - 128) * 256) : *left;
    }
}

void SoundBuffer::MixLocked(float* accumulator, std::size_t frames, std::uint32_t outputRate)
{
    if (!m_playing)
        return;
    const std::uint32_t rate = m_format.nSamplesPerSec;
    for (std::size_t i = 0; i < frames; ++i) {
        float left = 0.0f;
        float right = 0.0f;
        ReadFrame(m_position, &left, &right);
        // On an exact frame no neighbor is needed. Otherwise the last frame blends towards frame 0
        // when looping, or towards itself when played once, so the end is held and nothing is read
        // past the data.
        if (m_fraction != 0) {
            std::uint32_t next = m_position + 1;
            if (next == m_frames)
                next = m_looping ? 0 : m_position;
            float nextLeft = 0.0f;
            float nextRight = 0.0f;
            ReadFrame(next, &nextLeft, &nextRight);
            // The stepping below leaves the fraction under outputRate, so t stays below 1.
            const float t = static_cast<float>(m_fraction) / static_cast<float>(outputRate);
            left += (nextLeft - left) * t;
            right += (nextRight - right) * t;
        }
        accumulator[2 * i] += left * m_leftGain;
        accumulator[2 * i + 1] += right * m_rightGain;

        // Exact integer stepping: `rate` source frames per `outputRate` output frames, with no drift.
        m_fraction += rate;
        // From 22050 to 44100 Hz the fraction goes 0, 22050, 0, so each source frame serves two
        // output frames, the second a halfway blend. At 88200 Hz the loop runs twice and the
        // cursor moves two frames per output frame.
        while (m_fraction >= outputRate) {
            m_fraction -= outputRate;
            if (++m_position == m_frames) {
                m_position = 0;
                // A buffer played once ends in mid-mix: the remaining output frames get nothing
                // from it, and the cursor is back at 0 for the next Play.
                if (!m_looping) {
                    m_fraction = 0;
                    m_playing = false;
                    return;
                }
            }
        }
    }
}

}

// Ogg Vorbis sources: the decoder reads the program's own memory and resources through memory callbacks and
// files through stdio callbacks that leave closing the file to the source.
#include "sound/CSoundSource.h"

#include "platform/files/FilePath.h"

// The library's own stdio callbacks are not used.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>

namespace {

// Follows fread: copies what is left, up to the request, and returns the number of whole items.
// With 10 bytes left, size 4 and count 5 it copies 10 bytes and returns 2.
std::size_t MemoryRead(void* destination, std::size_t size, std::size_t count, void* dataSource)
{
    auto* reader = static_cast<CSoundSource::MemoryReader*>(dataSource);
    if (size == 0 || count == 0)
        return 0;
    // MemorySeek accepts positions past the end, where this difference is negative; the clamp
    // turns that into an end of data.
    const std::int64_t available = std::max<std::int64_t>(0, reader->size - reader->position);
    // Dividing first avoids an overflow of size * count; a product too large becomes the largest
    // request and is then cut to what is available.
    const std::size_t requested = count > SIZE_MAX / size ? SIZE_MAX : size * count;
    const std::size_t bytes = static_cast<std::size_t>(
        std::min<std::int64_t>(available, static_cast<std::int64_t>(std::min<std::size_t>(requested, INT64_MAX))));
    if (bytes > 0)
        std::memcpy(destination, reader->base + reader->position, bytes);
    reader->position += static_cast<std::int64_t>(bytes);
    return bytes / size;
}

int MemorySeek(void* dataSource, ogg_int64_t offset, int origin)
{
    auto* reader = static_cast<CSoundSource::MemoryReader*>(dataSource);
    std::int64_t from = 0;
    switch (origin) {
    case SEEK_SET:
        from = 0;
        break;
    case SEEK_CUR:
        from = reader->position;
        break;
    case SEEK_END:
        from = reader->size;
        break;
    default:
        return -1;
    }
    // A position before the data would make the next read copy from outside it.
    if (offset < -from)
        return -1;
    reader->position = from + offset;
    return 0;
}

long MemoryTell(void* dataSource)
{
    return static_cast<long>(static_cast<CSoundSource::MemoryReader*>(dataSource)->position);
}

int MemoryClose(void*)
{
    return 0;
}

std::size_t FileRead(void* destination, std::size_t size, std::size_t count, void* dataSource)
{
    return std::fread(destination, size, count, static_cast<std::FILE*>(dataSource));
}

int FileSeek(void* dataSource, ogg_int64_t offset, int origin)
{
    return fseeko(static_cast<std::FILE*>(dataSource), static_cast<off_t>(offset), origin) == 0 ? 0 : -1;
}

long FileTell(void* dataSource)
{
    return static_cast<long>(ftello(static_cast<std::FILE*>(dataSource)));
}

// A damaged stretch of data is skipped; this many in a row end the read instead.
constexpr int kMaxSkippedErrors = 8;

}

std::unique_ptr<CSoundSource> CSoundSource::OpenMemory(const void* data, std::size_t size, std::wstring& why)
{
    if (!data || size == 0) {
        why = L"no data";
        return nullptr;
    }
    std::unique_ptr<CSoundSource> source(new CSoundSource());
    // The bytes are not copied: the reader points into `data`, and the decoder comes back to it
    // whenever Decode or Rewind runs.
    source->memory = {static_cast<const std::uint8_t*>(data), 0, static_cast<std::int64_t>(size)};
    if (!source->OpenDecoder()) {
        why = L"not an Ogg Vorbis recording";
        return nullptr;
    }
    return source;
}

std::unique_ptr<CSoundSource> CSoundSource::OpenResource(std::uint32_t number, std::wstring& why)
{
    const platform::ResourceId id = MAKEINTRESOURCEW(number);
    HMODULE module = nullptr;
    // A null module means the program itself, here and in the LoadResource and SizeofResource
    // calls below.
    HRSRC resource = FindResourceW(nullptr, id, RT_RCDATA);
    if (!resource) {
        module = LoadLibraryExW(L"Animations.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (module)
            resource = FindResourceW(module, id, RT_RCDATA);
        if (!resource) {
            if (module)
                FreeLibrary(module);
            why = L"no such resource";
            return nullptr;
        }
    }
    std::unique_ptr<CSoundSource> source(new CSoundSource());
    source->module = module;   // freed with the source from here on
    // The locked pointer leads into the mapped module, so it needs no release of its own but stays
    // valid only while the module is loaded.
    const void* data = LockResource(LoadResource(module, resource));
    const DWORD size = SizeofResource(module, resource);
    if (!data || size == 0) {
        why = L"empty resource";
        return nullptr;
    }
    source->memory = {static_cast<const std::uint8_t*>(data), 0, static_cast<std::int64_t>(size)};
    if (!source->OpenDecoder()) {
        why = L"not an Ogg Vorbis recording";
        return nullptr;
    }
    const std::int64_t trim = ShortenedFrames(source->rate, source->channels);
    // Decode stops at totalFrames, so lowering the count is enough to drop the tail. A recording
    // no longer than the cut keeps its full length instead of becoming empty.
    if (source->totalFrames > trim)
        source->totalFrames -= trim;
    return source;
}

std::unique_ptr<CSoundSource> CSoundSource::OpenFile(const std::wstring& path, std::wstring& why)
{
    std::unique_ptr<CSoundSource> source(new CSoundSource());
    const std::optional<std::string> narrow = platform::NarrowPath(path);
    source->file = narrow ? std::fopen(narrow->c_str(), "rb") : nullptr;
    if (!source->file) {
        why = L"the file cannot be read";
        return nullptr;
    }
    if (!source->OpenDecoder()) {
        why = L"not an Ogg Vorbis recording";
        return nullptr;
    }
    return source;
}

CSoundSource::~CSoundSource()
{
    // The decoder goes first, as it still refers to the file or the memory reader; the module goes
    // last because the reader's bytes may lie in it.
    if (decoder)
        ov_clear(decoder.get());
    if (file)
        std::fclose(file);
    if (module)
        FreeLibrary(module);
}

bool CSoundSource::OpenDecoder()
{
    ov_callbacks callbacks{};
    void* dataSource = nullptr;
    if (file) {
        // Without a close callback ov_clear leaves the file open, so the destructor closes it
        // exactly once, also after a failed open.
        callbacks = {FileRead, FileSeek, nullptr, FileTell};
        dataSource = file;
    } else {
        callbacks = {MemoryRead, MemorySeek, MemoryClose, MemoryTell};
        // The decoder keeps this address, so the source must not move while it is open; the
        // openers build it on the heap and copying is deleted.
        dataSource = &memory;
    }
    auto opened = std::make_unique<OggVorbis_File>();
    // A failed open leaves nothing to clear.
    if (ov_open_callbacks(dataSource, opened.get(), nullptr, 0, callbacks) != 0)
        return false;
    const vorbis_info* info = ov_info(opened.get(), -1);
    const ogg_int64_t total = ov_pcm_total(opened.get(), -1);
    // ov_pcm_total gives a negative value for a stream that cannot seek, so such recordings are
    // refused here.
    if (!info || info->channels < 1 || info->rate < 1 || total < 0) {
        ov_clear(opened.get());
        return false;
    }
    channels = info->channels;
    rate = info->rate;
    bytesPerFrame = channels == 1 ? 2 : 4;
    totalFrames = total;
    decoder = std::move(opened);
    return true;
}

std::int64_t CSoundSource::ShortenedFrames(long rate, int channels)
{
    // For 44100 Hz stereo, 44100 * 2 * 2 is 176400 bytes per second, and 2% of that is 3528, taken
    // as frames; mono at 22050 Hz gives 882.
    return static_cast<std::int64_t>(static_cast<double>(static_cast<std::int64_t>(rate) * channels * 2) * 0.02);
}

bool CSoundSource::Rewind()
{
    assert(decoder);
    return ov_pcm_seek(decoder.get(), 0) == 0;
}

std::size_t CSoundSource::Decode(void* area, std::size_t bytes)
{
    assert(decoder);
    const ogg_int64_t position = ov_pcm_tell(decoder.get());
    if (position < 0 || position >= totalFrames)
        return 0;
    // The cap keeps the read inside totalFrames, so the cut tail of a resource is never decoded.
    // With 1000 stereo frames left, a request for 88200 bytes is limited to 4000.
    const auto left = static_cast<std::uint64_t>(totalFrames - position) * static_cast<std::uint64_t>(bytesPerFrame);
    const std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, left));
    auto* out = static_cast<char*>(area);
    std::size_t written = 0;
    int errors = 0;
    while (written < limit) {
        int section = 0;
        // ov_read takes an int length and may return fewer bytes than asked for, so the loop goes
        // on until the limit is reached.
        const int request = static_cast<int>(std::min<std::size_t>(limit - written, INT_MAX));
        const long got = ov_read(decoder.get(), out + written, request, 0, 2, 1, &section);
        if (got == 0)
            break;
        if (got < 0) {
            // A hole in the data is skipped; anything else ends this read with the bytes so far.
            if (got == OV_HOLE && ++errors < kMaxSkippedErrors)
                continue;
            break;
        }
        // Only holes in a row count: seven are skipped and the eighth ends the read, while any
        // decoded data starts the count again.
        errors = 0;
        written += static_cast<std::size_t>(got);
    }
    return written;
}

// JPEG decoding into a caller's pixel rows. libjpeg's own error manager ends the program on bad data; ours
// prints libjpeg's message and jumps back to the recovery point armed in ReadHeader or ReadPixels, so that a
// damaged picture only fails its decode. Running out of data is such an error too: a truncated picture
// fails instead of being shown half grey. Only libjpeg's C frames and our callbacks, which hold no objects
// with destructors, lie between a recovery point and the jump.
#include "graphics/JpegDecoder.h"

#include "platform/files/FilePath.h"

#include <cstdio>
// libjpeg's headers expect FILE and size_t to be declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <cassert>
#include <csetjmp>
#include <cstring>
#include <new>

struct JpegDecoder::Library {
    jpeg_decompress_struct decompressor{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    std::jmp_buf recovery{};
    std::string* lastError = nullptr;
    bool created = false;
};

namespace {

// libjpeg's own limit on working memory; with no backing store a picture that needs more fails.
constexpr long kMaxWorkingMemory = 512L * 1024 * 1024;
// No JPEG of the largest accepted size comes near this; larger files are not read into memory.
constexpr std::size_t kMaxFileBytes = 256u * 1024 * 1024;

JpegDecoder::Library& LibraryOf(j_common_ptr common)
{
    // The decompressor is the first member, so the state is found from libjpeg's pointer to it.
    return *reinterpret_cast<JpegDecoder::Library*>(common);
}

[[noreturn]] void OnError(j_common_ptr common)
{
    JpegDecoder::Library& library = LibraryOf(common);
    char message[JMSG_LENGTH_MAX] = {};
    (*common->err->format_message)(common, message);
    try {
        *library.lastError = message;
    } catch (const std::bad_alloc&) {
        library.lastError->clear();
    }
    std::fprintf(stderr, "libjpeg error: %s\n", message);
    std::longjmp(library.recovery, 1);
}

void InitSource(j_decompress_ptr)
{}
void TermSource(j_decompress_ptr)
{}

// The whole picture is in the buffer from the start, so asking for more means it ended early.
boolean FillInputBuffer(j_decompress_ptr decompressor)
{
    ERREXIT(decompressor, JERR_INPUT_EOF);
    return FALSE;
}

void SkipInputData(j_decompress_ptr decompressor, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& source = *decompressor->src;
    if (static_cast<unsigned long>(count) > source.bytes_in_buffer)
        ERREXIT(decompressor, JERR_INPUT_EOF);
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<std::size_t>(count);
}

}

static_assert(offsetof(JpegDecoder::Library, decompressor) == 0);

std::unique_ptr<JpegDecoder> JpegDecoder::FromMemory(std::span<const std::uint8_t> data)
{
    return std::unique_ptr<JpegDecoder>(new JpegDecoder(data, {}));
}

std::unique_ptr<JpegDecoder> JpegDecoder::FromFile(const std::wstring& path)
{
    const std::optional<std::string> narrow = platform::NarrowPath(path);
    if (!narrow)
        return nullptr;
    std::FILE* file = std::fopen(narrow->c_str(), "rb");
    if (!file)
        return nullptr;
    // Read in pieces up to the end rather than trusting a length: a directory or a device has none.
    std::vector<std::uint8_t> bytes;
    bool failed = false;
    try {
        std::uint8_t piece[64 * 1024];
        while (!failed) {
            const std::size_t n = std::fread(piece, 1, sizeof piece, file);
            bytes.insert(bytes.end(), piece, piece + n);
            failed = bytes.size() > kMaxFileBytes || std::ferror(file);
            if (n < sizeof piece)
                break;
        }
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    std::fclose(file);
    if (failed)
        return nullptr;
    return std::unique_ptr<JpegDecoder>(new JpegDecoder({}, std::move(bytes)));
}

JpegDecoder::JpegDecoder(std::span<const std::uint8_t> data_, std::vector<std::uint8_t> owned_)
    : owned(std::move(owned_)), data(owned.empty() ? data_ : std::span<const std::uint8_t>(owned))
{}

JpegDecoder::~JpegDecoder()
{
    Finish();
}

void JpegDecoder::Finish()
{
    if (library && library->created)
        jpeg_destroy_decompress(&library->decompressor);
    library.reset();
}

bool JpegDecoder::ReadHeader()
{
    if (stage != Stage::Fresh)
        return stage == Stage::HeaderRead;
    stage = Stage::Spent;

    library = std::make_unique<Library>();
    Library& lib = *library;
    lib.lastError = &lastError;
    jpeg_decompress_struct& decompressor = lib.decompressor;
    decompressor.err = jpeg_std_error(&lib.errors);
    lib.errors.error_exit = OnError;
    if (setjmp(lib.recovery)) {
        Finish();
        return false;
    }
    jpeg_create_decompress(&decompressor);
    lib.created = true;
    decompressor.mem->max_memory_to_use = kMaxWorkingMemory;

    lib.source.next_input_byte = data.data();
    lib.source.bytes_in_buffer = data.size();
    lib.source.init_source = InitSource;
    lib.source.fill_input_buffer = FillInputBuffer;
    lib.source.skip_input_data = SkipInputData;
    lib.source.resync_to_restart = jpeg_resync_to_restart;
    lib.source.term_source = TermSource;
    decompressor.src = &lib.source;

    jpeg_read_header(&decompressor, TRUE);
    if (decompressor.image_width > static_cast<JDIMENSION>(kMaxSide) ||
        decompressor.image_height > static_cast<JDIMENSION>(kMaxSide))
        ERREXIT1(&decompressor, JERR_IMAGE_TOO_BIG, kMaxSide);
    // Grey pictures are shown grey: libjpeg spreads the one channel over red, green and blue.
    if (decompressor.jpeg_color_space == JCS_GRAYSCALE)
        decompressor.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decompressor);
    if (decompressor.output_components != 3 && decompressor.output_components != 4)
        ERREXIT(&decompressor, JERR_CONVERSION_NOTIMPL);
    width = static_cast<int>(decompressor.output_width);
    height = static_cast<int>(decompressor.output_height);
    components = decompressor.output_components;
    stage = Stage::HeaderRead;
    return true;
}

bool JpegDecoder::ReadPixels(std::uint8_t* bits, int pitch)
{
    if (stage != Stage::HeaderRead)
        return false;
    stage = Stage::Spent;
    assert(bits && pitch >= width * 4);

    std::vector<JSAMPLE> line;
    try {
        line.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
    } catch (const std::bad_alloc&) {
        lastError = "out of memory for the scan line";
        std::fprintf(stderr, "libjpeg error: %s\n", lastError.c_str());
        Finish();
        return false;
    }
    Library& lib = *library;
    jpeg_decompress_struct& decompressor = lib.decompressor;
    if (setjmp(lib.recovery)) {
        Finish();
        return false;
    }
    JSAMPROW row = line.data();
    while (decompressor.output_scanline < decompressor.output_height) {
        const int y = static_cast<int>(decompressor.output_scanline);
        if (jpeg_read_scanlines(&decompressor, &row, 1) != 1)
            ERREXIT(&decompressor, JERR_INPUT_EOF);
        std::uint8_t* out = bits + static_cast<std::ptrdiff_t>(y) * pitch;
        const JSAMPLE* in = line.data();
        if (components == 3) {
            for (int x = 0; x < width; ++x, in += 3, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 0xFF;
            }
        } else {
            for (int x = 0; x < width; ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
        }
    }
    jpeg_finish_decompress(&decompressor);
    Finish();
    return true;
}

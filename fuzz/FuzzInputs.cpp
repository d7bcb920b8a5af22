// Feeding one input through the program's readers of outside and damaged data, and checking what came out.
#include "fuzz/FuzzInputs.h"

#include "app/MainWindow.h"
#include "exercise/ClassWorkbook.h"
#include "exercise/ReportWorkbook.h"
#include "exercise/RunRecord.h"
#include "exercise/SheetNames.h"
#include "graphics/IMResourceManager.h"
#include "graphics/ImageDecoder.h"
#include "graphics/JpegDecoder.h"
#include "graphics/PngDecoder.h"
#include "media/IMTheoraView.h"
#include "platform/headless/Headless.h"
#include "platform/resources/PeFile.h"
#include "sound/CSoundSource.h"
#include "xml/SafeXmlParser.h"
#include "xml/XmlString.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (const wchar_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return narrow;
}

bool WriteFile(const fs::path& file, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// Leaves `folder` existing and empty, so that nothing of the previous input (a damaged file kept aside, a
// lock) changes how this one is read.
void Empty(const fs::path& folder)
{
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
}

// ---------------------------------------------------------------------------------------------
// Checksums. A mutated byte almost always breaks the checksum of its Ogg page or PNG chunk, and the libraries
// then drop the page or refuse the picture before any decoding; a copy with the checksums made right lets the
// damage reach the decoders too.

std::uint32_t OggCrc(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= static_cast<std::uint32_t>(p[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

}

// Every whole page, wherever it starts, gets its right checksum.
std::vector<std::uint8_t> WithOggChecksums(std::span<const std::uint8_t> input)
{
    std::vector<std::uint8_t> d(input.begin(), input.end());
    std::size_t pos = 0;
    while (pos + 27 <= d.size()) {
        if (std::memcmp(&d[pos], "OggS", 4) != 0 || pos + 27 + d[pos + 26] > d.size()) {
            ++pos;
            continue;
        }
        const std::size_t segments = d[pos + 26];
        std::size_t length = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i)
            length += d[pos + 27 + i];
        if (pos + length > d.size()) {
            ++pos;
            continue;
        }
        std::memset(&d[pos + 22], 0, 4);
        const std::uint32_t crc = OggCrc(&d[pos], length);
        for (int i = 0; i < 4; ++i)
            d[pos + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        pos += length;
    }
    return d;
}

namespace {

std::uint32_t PngCrc(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// Every whole chunk after the signature gets its right checksum.
std::vector<std::uint8_t> WithPngChecksums(std::span<const std::uint8_t> input)
{
    std::vector<std::uint8_t> d(input.begin(), input.end());
    std::size_t pos = 8;
    while (pos + 12 <= d.size()) {
        const std::size_t length =
            std::size_t{d[pos]} << 24 | std::size_t{d[pos + 1]} << 16 | std::size_t{d[pos + 2]} << 8 | d[pos + 3];
        if (length > d.size() - pos - 12)
            break;
        const std::uint32_t crc = PngCrc(&d[pos + 4], 4 + length);
        for (int i = 0; i < 4; ++i)
            d[pos + 8 + length + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        pos += 12 + length;
    }
    return d;
}

// Feeds the input, then its copy with right checksums when that differs.
template <typename Feed>
std::string AsIsAndRepaired(std::span<const std::uint8_t> input,
                            std::vector<std::uint8_t> (*repair)(std::span<const std::uint8_t>), Feed feed)
{
    std::string problem = feed(input);
    if (!problem.empty())
        return problem;
    const std::vector<std::uint8_t> repaired = repair(input);
    if (std::equal(repaired.begin(), repaired.end(), input.begin(), input.end()))
        return {};
    problem = feed(repaired);
    return problem.empty() ? problem : "with its checksums made right: " + problem;
}

// ---------------------------------------------------------------------------------------------
// Pictures

// Pictures with more pixels than this are decoded up to their header only: filling gigabytes would spend
// the fuzzer's time without reaching other code.
constexpr long long kMaxDecodedPixels = 1LL << 22;

struct Picture {
    bool decoded = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;   // width × 4 bytes per row, no padding, so a write past a row shows
};

// Decodes as the texture table does; `problem` is set when the decoder breaks its own promises.
Picture Decode(ImageDecoder* decoder, std::string& problem)
{
    Picture picture;
    if (!decoder || !decoder->ReadHeader())
        return picture;
    picture.width = decoder->Width();
    picture.height = decoder->Height();
    if (picture.width < 1 || picture.height < 1 || picture.width > ImageDecoder::kMaxSide ||
        picture.height > ImageDecoder::kMaxSide) {
        problem = "the header gave the size " + std::to_string(picture.width) + " x " + std::to_string(picture.height);
        return picture;
    }
    if (static_cast<long long>(picture.width) * picture.height > kMaxDecodedPixels)
        return picture;
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * 4 * static_cast<std::size_t>(picture.height), 0);
    picture.decoded = decoder->ReadPixels(picture.pixels.data(), picture.width * 4);
    if (decoder->ReadPixels(picture.pixels.data(), picture.width * 4))
        problem = "a second ReadPixels succeeded";
    return picture;
}

// PNG first; JPEG when PNG yields no picture, as the texture table tries them.
template <typename MakePng, typename MakeJpeg>
Picture DecodeFirst(MakePng makePng, MakeJpeg makeJpeg, std::string& problem)
{
    {
        const std::unique_ptr<PngDecoder> png = makePng();
        Picture picture = Decode(png.get(), problem);
        if (picture.decoded || !problem.empty())
            return picture;
    }
    const std::unique_ptr<JpegDecoder> jpeg = makeJpeg();
    return Decode(jpeg.get(), problem);
}

// ---------------------------------------------------------------------------------------------
// Video

const std::set<std::string>& VideoErrors()
{
    static const std::set<std::string> messages = {"eof searched, terminate...",
                                                   "eof searched. terminate...",
                                                   "error during ogg_stream_init",
                                                   "error during ogg_stream_pagein",
                                                   "error during ogg_stream_packetout",
                                                   "error during theora_decode_header (corrupt stream)",
                                                   "error during theora_decode_packetin...",
                                                   "error during theora_decode_YUVout...",
                                                   "error during theora_decode_init",
                                                   "error during CreateBlankTexture"};
    return messages;
}

// Runs one step of the view; a decoding error must come as a runtime error with one of the messages, after
// which the view has nothing to show.
template <typename Step>
std::string VideoStep(IMTheoraView& view, const char* what, Step step)
{
    try {
        step();
    } catch (const std::runtime_error& error) {
        if (VideoErrors().count(error.what()) == 0)
            return std::string(what) + " raised an unknown error: " + error.what();
        if (view.HasFrames())
            return std::string(what) + " raised \"" + error.what() + "\" and the view still has frames";
    }
    return {};
}

// Frames played before the video is started again; a few seconds of the praise videos.
constexpr int kPlayedFrames = 40;

}

std::string FeedPeFile(std::span<const std::uint8_t> input)
{
    // A copy of exactly the input's size, so a read one byte past it is caught.
    const std::vector<std::uint8_t> image(input.begin(), input.end());
    const auto pe = platform::PeFile::Parse(image);
    if (!pe)
        return {};
    const WORD ids[] = {101, 202, 303, 7777, 10, 0};
    for (const WORD type : {WORD{10}, WORD{300}, WORD{2}}) {
        for (const WORD id : ids) {
            const auto found = pe->FindResource(type, id);
            if (!found || found->empty())
                continue;
            if (found->data() < image.data() || found->data() + found->size() > image.data() + image.size())
                return "resource " + std::to_string(id) + " lies outside the image";
        }
    }
    return {};
}

std::string FeedWorkbook(std::span<const std::uint8_t> input, const fs::path& folder)
{
    Empty(folder);
    const fs::path file = folder / "results.xls";
    if (!WriteFile(file, input))
        return "the scratch file can't be written";
    const std::wstring student = L"Ученик \"1\"";
    // The student's sheet: named after the student unless the input already gave that name to another's.
    std::wstring stored;
    {
        ReportWorkbook workbook(file.wstring(), student);
        if (!workbook.Sheet())
            return "no sheet after opening";
        stored = FromXmlString(workbook.Sheet()->getAttribute(u"ss:Name"));
        if (!IsValidSheetName(stored))
            return "the student's sheet has no valid sheet name";
        workbook.AddRow(L"Время начала работы с упражнением", L"10:00", L"String");
        workbook.AddRow(L"Общее время работы с упражнением. с.", L"42", L"Number");
        workbook.FinishRun();
        if (workbook.Text().empty())
            return "the workbook can't be written out";
        if (!workbook.Save(L""))
            return "saving into a writable folder failed";
    }
    // Whatever the file held, it is a workbook now, and the student's sheet ends with this run's rows.
    const XmlParseResult saved = SafeXmlParser().ParseFile(file);
    if (!saved.document)
        return "the saved file does not parse: " + Narrow(saved.error);
    if (FromXmlString(saved.document.Root()->getTagName()) != L"Workbook")
        return "the saved file is no workbook";
    xercesc::DOMNodeList* sheets = saved.document.get()->getElementsByTagName(u"Worksheet");
    for (XMLSize_t i = 0; i < sheets->getLength(); ++i) {
        auto* sheet = static_cast<xercesc::DOMElement*>(sheets->item(i));
        if (FromXmlString(sheet->getAttribute(u"ss:Name")) != stored)
            continue;
        const xercesc::DOMElement* table = sheet->getFirstElementChild();
        while (table && std::u16string_view(table->getTagName()) != u"Table")
            table = table->getNextElementSibling();
        const xercesc::DOMElement* closing = table ? table->getLastElementChild() : nullptr;
        const xercesc::DOMElement* last = closing ? closing->getPreviousElementSibling() : nullptr;
        if (!last || std::u16string_view(closing->getTagName()) != u"Row" || closing->getFirstElementChild() ||
            FromXmlString(last->getTextContent()) != L"Общее время работы с упражнением. с.42")
            return "the student's table does not end with the run's rows";
        return {};
    }
    return "the saved file has no sheet for the student";
}

std::string FeedRunFile(std::span<const std::uint8_t> input, const fs::path& folder)
{
    const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());
    if (const std::optional<RunRecord> run = RunRecord::FromFile(bytes)) {
        const std::optional<RunRecord> again = RunRecord::FromFile(run->FileBytes());
        if (!again || again->FileBytes() != run->FileBytes())
            return "a run read is not written back the same";
        const std::vector<const RunRecord*> one = {&*run};
        const std::string text = ClassWorkbook::Text(one);
        if (!SafeXmlParser().ParseMemory(text, L"compiled").document)
            return "the workbook compiled from the run does not parse";
        std::map<std::string, RunRecord> recorded;
        bool earlier = true;
        if (!ClassWorkbook::RunsOf(text, recorded, earlier) || earlier || recorded.size() != 1)
            return "the compiled workbook does not record the run";
    }
    // Planted under the name its own id would give it, as well as under a name of its own.
    Empty(folder);
    const fs::path workbook = folder / "results.xls";
    const fs::path runs = ClassWorkbook::RunsFolderOf(workbook);
    fs::create_directories(runs);
    if (!WriteFile(runs / "00000000001-planted.run", input))
        return "the scratch file can't be written";
    if (const std::optional<RunRecord> run = RunRecord::FromFile(bytes); run && run->id.size() < 200)
        WriteFile(runs / (run->id + ".run"), input);
    const ClassWorkbook::Outcome outcome = ClassWorkbook::Compile(workbook, {runs});
    if (!outcome.written)
        return "compiling a folder with the planted run failed: " + outcome.error;
    if (!SafeXmlParser().ParseFile(workbook).document)
        return "the compiled workbook does not parse";
    return {};
}

std::string FeedSafeXml(std::span<const std::uint8_t> input)
{
    const XmlParseResult parsed = SafeXmlParser().ParseMemory(input, L"input");
    if (parsed.document && !parsed.error.empty())
        return "a document and an error at once";
    if (!parsed.document && parsed.error.empty())
        return "neither a document nor an error";
    if (parsed.document && !parsed.document.Root())
        return "a document without a root element";
    return {};
}

static std::string FeedImageFileOnce(std::span<const std::uint8_t> input, const fs::path& folder)
{
    Empty(folder);
    const fs::path file = folder / "picture";
    if (!WriteFile(file, input))
        return "the scratch file can't be written";
    const std::wstring path = file.wstring();
    std::string problem;
    const Picture fromFile =
        DecodeFirst([&] { return PngDecoder::FromFile(path); }, [&] { return JpegDecoder::FromFile(path); }, problem);
    if (!problem.empty())
        return "from the file: " + problem;
    const Picture fromMemory = DecodeFirst([&] { return PngDecoder::FromMemory(input); },
                                           [&] { return JpegDecoder::FromMemory(input); }, problem);
    if (!problem.empty())
        return "from memory: " + problem;
    if (fromFile.decoded != fromMemory.decoded || fromFile.width != fromMemory.width ||
        fromFile.height != fromMemory.height || fromFile.pixels != fromMemory.pixels)
        return "the file and the same bytes in memory decode differently";
    return {};
}

static std::string FeedVorbisMemoryOnce(std::span<const std::uint8_t> input)
{
    // Enough to reach past the first pages of every seed while keeping one input quick.
    constexpr std::size_t kMaxBytes = 256 * 1024;
    std::wstring why;
    const std::unique_ptr<CSoundSource> source = CSoundSource::OpenMemory(input.data(), input.size(), why);
    if (!source)
        return why.empty() ? "refused without a reason" : std::string();
    if (source->Channels() < 1 || source->Rate() < 1 || source->TotalFrames() < 0 ||
        source->BytesPerFrame() != (source->Channels() == 1 ? 2 : 4))
        return "opened with an impossible format";
    // Half a second, as the engine refills its buffer, within the bound.
    const long long halfSecond = static_cast<long long>(source->Rate()) * source->BytesPerFrame() / 2;
    const std::size_t piece = static_cast<std::size_t>(std::clamp<long long>(halfSecond, 2, 64 * 1024));
    std::vector<std::uint8_t> first, area(piece);
    if (!source->Rewind())
        return {};
    std::size_t total = 0;
    for (;;) {
        const std::size_t got = source->Decode(area.data(), area.size());
        if (got > area.size())
            return "Decode wrote more than it was given";
        if (first.empty())
            first.assign(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(got));
        total += got;
        if (got == 0 || total >= kMaxBytes)
            break;
    }
    // How much comes out in all is not checked against the recording's length: the decoder's position follows
    // the granule positions of the pages, which a damaged stream may set anywhere, so it may read on a little
    // past the length; the data still ends, and with it the reading.
    if (!source->Rewind())
        return "rewinding failed after a read";
    const std::size_t again = source->Decode(area.data(), area.size());
    if (!std::equal(first.begin(), first.end(), area.begin(), area.begin() + static_cast<std::ptrdiff_t>(again)))
        return "the start reads differently after rewinding";
    return {};
}

static std::string FeedTheoraViewOnce(std::span<const std::uint8_t> input)
{
    if (!g_engine)
        return "no engine for the video view";
    if (input.size() > static_cast<std::size_t>(INT32_MAX))
        return {};
    IMTheoraView view;
    std::string problem =
        VideoStep(view, "Open", [&] { view.Open(input.data(), static_cast<std::int32_t>(input.size())); });
    for (int n = 1; problem.empty() && n <= kPlayedFrames; ++n)
        problem = VideoStep(view, "ShowFrame", [&] { view.ShowFrame(n); });
    // Starting again goes back to the first frame, which reads the headers again.
    for (int n = 0; problem.empty() && n < 3; ++n)
        problem = VideoStep(view, "ShowFrame after starting again", [&] { view.ShowFrame(n); });
    if (problem.empty() && view.HasFrames()) {
        const RECT r = view.GetPictureRect();
        const TextureEntry* entry = g_engine->Entry(static_cast<unsigned>(view.GetTexture()));
        if (!entry || r.left < 0 || r.top < 0 || r.right > entry->texWidth || r.bottom > entry->texHeight)
            return "the picture lies outside its texture";
    }
    return problem;
}

std::string FeedImageFile(std::span<const std::uint8_t> input, const fs::path& folder)
{
    return AsIsAndRepaired(input, WithPngChecksums,
                           [&](std::span<const std::uint8_t> bytes) { return FeedImageFileOnce(bytes, folder); });
}

std::string FeedVorbisMemory(std::span<const std::uint8_t> input)
{
    return AsIsAndRepaired(input, WithOggChecksums, FeedVorbisMemoryOnce);
}

std::string FeedTheoraView(std::span<const std::uint8_t> input)
{
    return AsIsAndRepaired(input, WithOggChecksums, FeedTheoraViewOnce);
}

bool StartHeadlessEngine()
{
    platform::headless::Enable();
    const RECT r{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};
    return CreateMainWindow(L"fuzz", false, nullptr, nullptr, r) != nullptr && g_engine != nullptr;
}

std::span<const std::uint8_t> Bytes(const std::uint8_t* data, std::size_t size)
{
    return size == 0 ? std::span<const std::uint8_t>() : std::span<const std::uint8_t>(data, size);
}

void AbortOnFinding(const std::string& finding)
{
    if (finding.empty())
        return;
    std::fprintf(stderr, "finding: %s\n", finding.c_str());
    std::abort();
}

}

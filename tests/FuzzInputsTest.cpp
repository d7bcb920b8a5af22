// Every committed input of the fuzz targets (their seeds, and the inputs that once made them fail) fed
// again through the same code the targets feed them through, so the ordinary and the sanitized suite
// guard them too.
#include "fuzz/FuzzInputs.h"
#include "support/HeadlessProgram.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The seeds and the saved failing inputs of one target, in name order.
std::vector<fs::path> InputsOf(const std::string& target)
{
    std::vector<fs::path> files;
    const fs::path fuzz = fs::path(DORVELIN_FUZZ_REGRESSIONS).parent_path();
    for (const fs::path& folder : {fuzz / "corpus" / target, fuzz / "regressions" / target}) {
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Feeds every input of `target`; each must be handled without a finding.
void FeedAll(const std::string& target, const std::function<std::string(std::span<const std::uint8_t>)>& feed)
{
    const std::vector<fs::path> files = InputsOf(target);
    ASSERT_FALSE(files.empty()) << "no inputs for " << target;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::vector<std::uint8_t> bytes = Contents(file);
        EXPECT_EQ(feed(bytes), "");
    }
}

fs::path ScratchFor(const std::string& target)
{
    return fs::path(DORVELIN_TEST_OUTPUT) / "fuzz-inputs" / (target + "-" + std::to_string(getpid()));
}

}

TEST(FuzzInputs, ResourceLibraries)
{
    FeedAll("pe_file", fuzz::FeedPeFile);
}

TEST(FuzzInputs, XmlTexts)
{
    FeedAll("safe_xml", fuzz::FeedSafeXml);
}

TEST(FuzzInputs, RecordingsInMemory)
{
    FeedAll("vorbis_memory", fuzz::FeedVorbisMemory);
}

TEST(FuzzInputs, WorkbookFiles)
{
    const fs::path scratch = ScratchFor("workbook");
    testing::internal::CaptureStderr();   // every damaged file is reported; that is expected here
    FeedAll("workbook", [&](std::span<const std::uint8_t> bytes) { return fuzz::FeedWorkbook(bytes, scratch); });
    testing::internal::GetCapturedStderr();
    fs::remove_all(scratch);
}

TEST(FuzzInputs, RunFiles)
{
    const fs::path scratch = ScratchFor("run_file");
    testing::internal::CaptureStderr();   // every refused file is reported; that is expected here
    FeedAll("run_file", [&](std::span<const std::uint8_t> bytes) { return fuzz::FeedRunFile(bytes, scratch); });
    testing::internal::GetCapturedStderr();
    fs::remove_all(scratch);
}

TEST(FuzzInputs, PictureFiles)
{
    const fs::path scratch = ScratchFor("image_file");
    testing::internal::CaptureStderr();
    FeedAll("image_file", [&](std::span<const std::uint8_t> bytes) { return fuzz::FeedImageFile(bytes, scratch); });
    testing::internal::GetCapturedStderr();
    fs::remove_all(scratch);
}

using FuzzVideoInputs = HeadlessProgram;

TEST_F(FuzzVideoInputs, Videos)
{
    FeedAll("theora_view", fuzz::FeedTheoraView);
}

// The code each fuzz target feeds its input through, shared with the test suite, which feeds the saved
// crashing inputs through it again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

// Each Feed function returns an empty text when the input was handled as the program must handle outside
// data: read, or refused with a reason, the decoder left usable. Otherwise it says what went wrong. A
// crash, a hang or a sanitizer report is a finding too; those end the process instead.

// The resource library reader over the input as a whole image.
std::string FeedPeFile(std::span<const std::uint8_t> input);

// The input as the results workbook file in `folder` (which it empties first): opened for a student,
// given a run's rows and saved back, after which the file must be a workbook holding them.
std::string FeedWorkbook(std::span<const std::uint8_t> input, const std::filesystem::path& folder);

// The input as a run's file in the shared folder's runs (a planted one): a run it reads is written back
// the same, a workbook compiled from it is XML that reads and records it, and the folder's compile takes
// it in or passes it over without failing.
std::string FeedRunFile(std::span<const std::uint8_t> input, const std::filesystem::path& folder);

// The hardened XML parser over the input in memory.
std::string FeedSafeXml(std::span<const std::uint8_t> input);

// The input as a picture file in `folder`, loaded by its path as the texture table does, PNG first and
// JPEG when PNG yields nothing; decoding the same bytes from memory must give the same picture.
std::string FeedImageFile(std::span<const std::uint8_t> input, const std::filesystem::path& folder);

// The input as an Ogg Vorbis recording in memory, opened through the memory callbacks and read to its end
// (within a bound) in the pieces the sound engine reads, then rewound and read again.
std::string FeedVorbisMemory(std::span<const std::uint8_t> input);

// The input as an Ogg Theora video in a view: opened, played for some frames, started again. Needs the
// engine (g_engine); StartHeadlessEngine gives one to a program that has none.
std::string FeedTheoraView(std::span<const std::uint8_t> input);
// Starts the main window and with it the engine on the test backend (no display, software renderer);
// false when that fails.
bool StartHeadlessEngine();

// The input with every whole Ogg page, wherever it starts, given its right checksum, so that damage inside a
// page reaches the decoder instead of being dropped with the page.
std::vector<std::uint8_t> WithOggChecksums(std::span<const std::uint8_t> input);

// For the entry points: the bytes of a libFuzzer input, and ending the process on a finding.
std::span<const std::uint8_t> Bytes(const std::uint8_t* data, std::size_t size);
void AbortOnFinding(const std::string& finding);

}

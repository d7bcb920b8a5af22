// The results workbook as a view of the class's runs: compiled from every run file of a folder, in the
// order the runs started, with the overview sheet «Класс» first and each pupil's sheet after it, and with a
// record of the runs it holds so that the next compile reads only the runs it lacks.
#pragma once

#include "exercise/RunRecord.h"
#include "exercise/SharedFile.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class ClassWorkbook {
public:
    // A file of the folder that was not taken, and why.
    struct Refused {
        std::filesystem::path file;
        SharedFile::Refusal why = SharedFile::Refusal::None;
        // The file was read but holds no run (or no workbook).
        bool notOurs = false;
    };
    struct Outcome {
        // The workbook holds every run found (and those handed in).
        bool written = false;
        // errno of the failure when it was not written.
        int cause = 0;
        std::string error;
        std::vector<Refused> refused;
        std::map<std::string, RunRecord> runs;
    };

    // The overview sheet's name, which no pupil's sheet can take.
    static constexpr const wchar_t* kOverview = L"Класс";
    // The largest workbook and run file read.
    static constexpr std::size_t kWorkbookLimit = 256u << 20;
    static constexpr std::size_t kRunLimit = 1u << 20;

    // How long a workbook that reads incomplete is waited for before it is read again (a share's cached
    // size of the file it replaced lasts about a second).
    static inline std::chrono::milliseconds rereadAfter{1100};

    // How long a compile on a share waits for the other compiles of the same moment before it checks once
    // more that the workbook holds its runs.
    static inline std::chrono::milliseconds settleAfter{1500};

    // The folder of runs beside `workbook`.
    static std::filesystem::path RunsFolderOf(const std::filesystem::path& workbook);

    // Brings `workbook` up to date with the run files of `runFolders` and with `known` (runs just written,
    // which a share's stale listing may not show yet): reads the runs it lacks, writes it by temporary file
    // and rename when anything changed, and after the rename checks again and compiles once more when a run
    // is still missing (another program's compile won the race). A workbook of an earlier version has its
    // rows taken in as runs first, into `runFolders.front()`. With `into`, the compiled workbook goes there
    // instead and `workbook` is only read.
    static Outcome Compile(const std::filesystem::path& workbook, const std::vector<std::filesystem::path>& runFolders,
                           const std::vector<RunRecord>& known = {}, const std::filesystem::path& into = {});

    // The runs a workbook's bytes hold: those of its record, or, for a workbook of an earlier version, its
    // rows as runs. False when the bytes are neither.
    static bool RunsOf(std::string_view bytes, std::map<std::string, RunRecord>& runs, bool& earlier);

    // The workbook's text for `runs` (sorted by start).
    static std::string Text(const std::vector<const RunRecord*>& runs);

    // The sheet each pupil gets for these runs, in sheet order: (name as typed, sheet name).
    static std::vector<std::pair<std::wstring, std::wstring>> SheetNames(const std::vector<const RunRecord*>& runs);
};

// The results workbook at the end of a run: open the file, add one run's rows to a student's sheet and save,
// for workbooks of the earlier version that already hold 10, 100 and 1 000 students' sheets of two runs
// each, and for a class's school year of 10 000 runs in a compiled workbook beside their run files.
#include "exercise/ClassWorkbook.h"
#include "exercise/ReportWorkbook.h"
#include "exercise/RunRecord.h"
#include "platform/TextEncoding.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path Folder()
{
    return fs::temp_directory_path() / ("dorvelin-bench-workbook-" + std::to_string(getpid()));
}

// The made workbooks go with the program.
struct FolderRemover {
    ~FolderRemover()
    {
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
    }
} g_folderRemover;

// One run's rows as the exercise adds them.
void AddRun(ReportWorkbook& workbook)
{
    workbook.AddRow(L"Начало упражнения", L"31.12.2026 10:00:00", L"String");
    for (int task = 1; task <= 3; ++task) {
        workbook.AddRow(L"Задание " + std::to_wstring(task), L"31.12.2026 10:0" + std::to_wstring(task) + L":00",
                        L"String");
        workbook.AddRow(L"Вызовов справки", L"0", L"Number");
    }
    workbook.AddRow(L"Время работы", L"300", L"Number");
    workbook.FinishRun();
}

// A workbook of `sheets` students made by the program itself: one student saved, then that sheet's XML
// repeated under other names, so that making a large one does not take as long as the sheets are many.
fs::path Workbook(int sheets)
{
    const fs::path file = Folder() / ("w" + std::to_string(sheets) + ".xls");
    if (fs::exists(file))
        return file;
    fs::create_directories(Folder());
    const fs::path seed = Folder() / "seed.xls";
    fs::remove(seed);
    {
        ReportWorkbook workbook(seed.wstring(), L"Ученик");
        AddRun(workbook);
        AddRun(workbook);
        workbook.Save(L"");
    }
    std::ifstream in(seed, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = "ss:Name=\"" + platform::WideToUtf8(L"Ученик");
    // The earlier version's form: the header and the pupils' sheets, without overview or record of runs.
    const std::size_t overview = text.find("<Worksheet");
    const std::size_t begin = text.find("<Worksheet", overview + 1);
    const std::size_t end = text.find("</Worksheet>", begin) + std::string("</Worksheet>").size();
    const std::string sheet = text.substr(begin, end - begin);
    std::string all = text.substr(0, overview);
    const std::string marker = "<!--dorvelin workbook compiled from runs-->";
    if (const std::size_t at = all.find(marker); at != std::string::npos)
        all.erase(at, marker.size());
    fs::remove_all(ClassWorkbook::RunsFolderOf(seed));
    for (int i = 0; i < sheets; ++i) {
        std::string copy = sheet;
        const std::size_t at = copy.find(name);
        if (at == std::string::npos)
            throw std::runtime_error("the saved sheet has no name attribute");
        copy.replace(at, name.size(), name + " " + std::to_string(i));
        all += copy;
    }
    all += "</Workbook>\n";
    std::ofstream(file, std::ios::binary) << all;
    return file;
}

void BM_WorkbookOpenAddSave(benchmark::State& state)
{
    const int sheets = static_cast<int>(state.range(0));
    const fs::path source = Workbook(sheets);
    const fs::path file = Folder() / "run.xls";
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(source, file, fs::copy_options::overwrite_existing);
        fs::remove_all(ClassWorkbook::RunsFolderOf(file));
        state.ResumeTiming();
        ReportWorkbook workbook(file.wstring(), L"Ученик " + std::to_wstring(sheets / 2));
        AddRun(workbook);
        if (!workbook.Save(L"")) {
            state.SkipWithError("the workbook was not saved");
            break;
        }
    }
    state.counters["sheets"] = sheets;
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_WorkbookOpenAddSave)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A school year: 30 pupils' 10 000 runs as files, and the workbook compiled from them once.
fs::path SchoolYear()
{
    const fs::path file = Folder() / "year" / "year.xls";
    if (fs::exists(file))
        return file;
    const fs::path runs = ClassWorkbook::RunsFolderOf(file);
    fs::create_directories(runs);
    for (int i = 0; i < 10000; ++i) {
        RunRecord run;
        run.start = 1788000000 + 600LL * i;
        run.id = RunRecord::NewId(run.start);
        run.name = L"Ученик " + std::to_wstring(i % 30);
        run.finished = true;
        for (int task = 1; task <= 3; ++task)
            run.rows.push_back(
                {L"Время начала работы с упражнением", L"04-January-2027 08:0" + std::to_wstring(task), L"String"});
        run.rows.push_back({L"Количество дополнительных вызовов инструкций", L"1", L"Number"});
        run.rows.push_back({L"Общее время работы с упражнением. с.", L"300", L"Number"});
        std::ofstream(runs / (run.id + ".run"), std::ios::binary) << run.FileBytes();
    }
    if (!ClassWorkbook::Compile(file, {runs}).written)
        throw std::runtime_error("the school year's workbook was not compiled");
    return file;
}

// One pupil's save at the end of a run: the run's file, and the workbook compiled again, reading only the
// run it lacks.
void BM_SchoolYearSave(benchmark::State& state)
{
    const fs::path file = SchoolYear();
    int pupil = 0;
    for (auto _ : state) {
        ReportWorkbook workbook(file.wstring(), L"Ученик " + std::to_wstring(pupil++ % 30));
        AddRun(workbook);
        if (!workbook.Save(L"")) {
            state.SkipWithError("the run was not saved");
            break;
        }
    }
    state.counters["runs"] = 10000;
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_SchoolYearSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}

// The results workbook at the end of a run: open the file, add one run's rows to a student's sheet and save,
// for workbooks that already hold 10, 100 and 1 000 students' sheets of two runs each.
#include "exercise/ReportWorkbook.h"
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
    const std::size_t begin = text.find("<Worksheet");
    const std::size_t end = text.find("</Worksheet>", begin) + std::string("</Worksheet>").size();
    const std::string sheet = text.substr(begin, end - begin);
    std::string all = text.substr(0, begin);
    for (int i = 0; i < sheets; ++i) {
        std::string copy = sheet;
        const std::size_t at = copy.find(name);
        if (at == std::string::npos)
            throw std::runtime_error("the saved sheet has no name attribute");
        copy.replace(at, name.size(), name + " " + std::to_string(i));
        all += copy;
    }
    all += text.substr(end);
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

}

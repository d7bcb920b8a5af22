// The results workbook of one pupil's program: the rows of its runs, saved as run files into the results
// folder (or, where that can't be reached, into the pupil's own folder until it can), and the workbook
// compiled from every run there. It also holds the pupil's sheet for printing.
#pragma once

#include "exercise/ClassWorkbook.h"
#include "exercise/RunRecord.h"
#include "xml/XercesPlatform.h"
#include "xml/XmlDocument.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>

#include <filesystem>
#include <string>
#include <vector>

// Every text is stored as typed, only a character that XML cannot carry replaced (SheetNames.h). A pupil's
// sheet is named after the name where the spreadsheet programs accept it as a sheet name and no other
// pupil's sheet (nor the overview «Класс») has it; otherwise it gets a valid name of its own, always the same
// for the same name, and its first row names the pupil as typed.
//
// Many programs share one folder (a computer lab on a file server). Each run is written once as a file of
// its own under a name no other machine can take, so no lock is needed and nothing a share caches or a
// paused machine holds can lose it; the workbook is only a view of the runs, and any save compiles it anew.
class ReportWorkbook {
public:
    // What became of a save, for the screen (and anything else that reports it).
    struct Outcome {
        enum class Where { Nothing, Results, Drop, Own, Nowhere };
        Where where = Where::Nothing;
        // errno of the results folder's failure (Own, Nowhere), or of its workbook's (Results).
        int cause = 0;
        std::wstring workbook, ownWorkbook;
        // The results folder's workbook was compiled with this run in it.
        bool compiled = false;
        // Runs kept in the own folder earlier that went to the results folder now.
        int forwarded = 0;
        // Runs still waiting in the own folder.
        int waiting = 0;
        std::vector<ClassWorkbook::Refused> refused;
    };

    // A workbook at `path` (its folder is the results folder). Reads the workbook there, when it can, for
    // the pupil's earlier rows to print. Problems go to standard error.
    ReportWorkbook(const std::wstring& path, const std::wstring& sheetName);
    ~ReportWorkbook();

    ReportWorkbook(const ReportWorkbook&) = delete;
    ReportWorkbook& operator=(const ReportWorkbook&) = delete;

    // Looks the results folder up again at every save (ResultsLocation::Folder), keeping the file name.
    void FollowChosenFolder() { followChosen = true; }
    // Where runs wait when the results folder can't take them (default: ResultsLocation::OwnFolder()).
    void SetOwnFolder(const std::filesystem::path& folder) { ownFolder = folder; }

    // Appends a row of two cells to the run; `type` is the value cell's type, "String" or "Number".
    void AddRow(const std::wstring& caption, const std::wstring& value, const std::wstring& type);
    // Ends the run.
    void FinishRun();

    // With `path` empty: saves the unsaved runs as described above; true when they reached the results
    // folder (LastOutcome says where they went otherwise). With a path: writes the workbook as it would be
    // compiled now, with the unsaved rows, to that file, which is then the teacher's own copy.
    bool Save(const std::wstring& path);

    // Why the last save failed, as an errno value (0 when it succeeded or the reason has no number).
    int LastFailureCause() const { return lastCause; }
    const Outcome& LastOutcome() const { return outcome; }
    // Whether rows wait to be saved.
    bool HasUnsavedRows() const { return !current.rows.empty() || current.finished || !pending.empty(); }

    // The workbook's file in the results folder, as the last save found it.
    std::wstring GetPath() const { return path; }

    // The pupil's worksheet: the pupil's rows as last read, with every row this program added since. What
    // printing reads: the `Row` elements of the first `Table` element in it, each holding `Cell` elements
    // whose `Data` element's text is the cell's text (an empty row closes a run). Valid while the workbook is.
    xercesc::DOMElement* Sheet() const { return sheet; }

    // The workbook as this program sees it now.
    std::string Text() const;

private:
    // Ends the run being added to as a pending run of its own.
    void Seal();
    void Rebuild();

    XercesPlatform platform;
    xercesc::DOMImplementation* implementation = nullptr;
    XmlDocument document;
    xercesc::DOMElement* sheet = nullptr;
    std::wstring path;
    std::wstring fileName;
    bool followChosen = false;
    std::filesystem::path ownFolder;
    // The name as typed.
    std::wstring sheetName;
    // The runs known from the results folder, those saved by this program, those not yet saved and the one
    // being added to.
    std::map<std::string, RunRecord> known;
    std::vector<RunRecord> pending;
    RunRecord current;
    int lastCause = 0;
    Outcome outcome;
};

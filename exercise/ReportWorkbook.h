// The results workbook: one spreadsheet file (XML Spreadsheet 2003) that keeps a worksheet for every
// student, named after the name typed at the start, to which every run of the exercise appends its rows.
#pragma once

#include "xml/XercesPlatform.h"
#include "xml/XmlDocument.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>

#include <filesystem>
#include <string>
#include <vector>

// Every text is stored as typed, only a character that XML cannot carry replaced (SheetNames.h). A student's
// sheet is named after the name where the spreadsheet programs accept it as a sheet name and no other
// student's sheet has it; otherwise it gets a valid name of its own, always the same for the same name, and
// its first row names the student as typed.
//
// Several programs may share one file (children on one machine, a computer lab on one shared folder). A
// save therefore takes the file's lock, reads the file as it is on disk now, appends to the student's sheet
// only the rows this object added since it was opened or last saved, and replaces the file atomically.
// A file that exists but is no readable workbook is never overwritten: it is kept under a new name beside
// it and the workbook starts from the built-in empty one.
class ReportWorkbook {
public:
    // Reads the workbook at `path` (or starts the built-in empty one when there is none) and takes the
    // student `sheetName`'s worksheet, adding one when there is none. Problems go to standard error.
    ReportWorkbook(const std::wstring& path, const std::wstring& sheetName);
    ~ReportWorkbook();

    ReportWorkbook(const ReportWorkbook&) = delete;
    ReportWorkbook& operator=(const ReportWorkbook&) = delete;

    // Appends a row of two cells to the sheet's first table; `type` is the value cell's type, "String"
    // or "Number".
    void AddRow(const std::wstring& caption, const std::wstring& value, const std::wstring& type);
    // Appends the empty row that closes one run of the exercise.
    void FinishRun();

    // Merges this run's new rows into the file at `path` (empty: the workbook's own path) as described
    // above; false, with the reason on standard error, when it could not. Saving elsewhere writes the
    // workbook as the own file would be saved now and leaves the own file and its unsaved rows for later.
    bool Save(const std::wstring& path);

    // Keeps the rows not yet in the own file in `file` instead, merged into it as a save of the own file
    // would be, for when the own file can't be written; once there they count as saved. False, with the
    // reason on standard error, when that fails too.
    bool SaveInstead(const std::wstring& file);
    // Why the last save or SaveInstead failed, as an errno value: EBUSY when another program held the file
    // for too long, 0 when the reason has no number or the save succeeded.
    int LastFailureCause() const { return lastCause; }
    // Whether rows wait to be saved.
    bool HasUnsavedRows() const { return !unsaved.empty(); }

    // The workbook's own file, its name as stored.
    std::wstring GetPath() const { return path; }

    // The student's worksheet as this program sees it: the file as it was read, with every row this program
    // added since. What printing reads: the `Row` elements of the first `Table` element in it, each holding
    // `Cell` elements whose `Data` element's text is the cell's text (an empty row closes a run). Element and
    // attribute names carry no namespace (`ss:Name`, `ss:Type` are plain names). Valid while the workbook is.
    xercesc::DOMElement* Sheet() const { return sheet; }

    // The workbook as this program sees it, as the writer writes it.
    std::string Text() const;

private:
    struct Row {
        bool closesRun = false;
        std::wstring caption, value, type;
    };

    // Under `file`'s lock: reads the file as it is now, appends the unsaved rows to the student's sheet and,
    // when `replace`, writes it back; the merged workbook's text in `text`.
    bool Merge(const std::string& file, const std::wstring& shown, bool replace, std::string& text,
               std::string& error);

    XercesPlatform platform;
    xercesc::DOMImplementation* implementation = nullptr;
    XmlDocument document;
    xercesc::DOMElement* sheet = nullptr;
    std::wstring path;
    // The student's name as typed.
    std::wstring sheetName;
    // Rows not yet in the own file.
    std::vector<Row> unsaved;
    int lastCause = 0;
};

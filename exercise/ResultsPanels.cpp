// Opening the results screen's two panels: save the workbook elsewhere, or print the student's report.
#include "exercise/IMApp.h"

#include "exercise/App.h"
#include "exercise/IMSaveAsDialog.h"
#include "exercise/IMSelectPrinterDialog.h"
#include "exercise/ReportWorkbook.h"
#include "gui/IMEditBar.h"
#include "gui/IMRootControl.h"

#include <boost/bind/bind.hpp>

namespace {

// The panels stay open after their button, to say how it went; their close button ends them.
long SaveThere(IMApp<App>* app, IMSaveAsDialog* dialog)
{
    const std::wstring path = dialog->GetPath();
    const bool saved = !path.empty() && app->SaveWorkbookAs(path) == 0;
    dialog->ShowOutcome(saved, saved || path.empty() ? std::wstring() : app->LastSaveFailure());
    return 0;
}

long PrintOn(IMApp<App>* app, IMSelectPrinterDialog* dialog)
{
    dialog->ShowOutcome(app->PrintResults(dialog->CreatePrinterDC()) == 0);
    return 0;
}

}

long IMApp<App>::ShowSaveAsDialog()
{
    if (!workbook)
        return 0;
    auto* dialog = new IMSaveAsDialog(window);
    dialog->SetPath(workbook->GetPath());
    dialog->SetFocus(true);
    dialog->submitButton->ConnectClick(boost::bind(&SaveThere, this, dialog));
    return 0;
}

long IMApp<App>::ShowPrinterDialog()
{
    if (!workbook)
        return 0;
    auto* dialog = new IMSelectPrinterDialog(window);
    dialog->submitButton->ConnectClick(boost::bind(&PrintOn, this, dialog));
    return 0;
}

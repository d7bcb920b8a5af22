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

long SaveThere(IMApp<App>* app, IMSaveAsDialog* dialog)
{
    app->SaveWorkbookAs(dialog->GetPath());
    return 0;
}

long PrintOn(IMApp<App>* app, IMSelectPrinterDialog* dialog)
{
    app->PrintResults(dialog->CreatePrinterDC());
    return 0;
}

}

long IMApp<App>::ShowSaveAsDialog()
{
    if (!workbook)
        return 0;
    auto* dialog = new IMSaveAsDialog(window);
    dialog->pathField->SetText(workbook->GetPath());
    dialog->SetFocus(true);
    dialog->submitButton->ConnectClick(boost::bind(&SaveThere, this, dialog));
    dialog->submitButton->ConnectClick(boost::bind(&IMControl::Close, dialog));
    return 0;
}

long IMApp<App>::ShowPrinterDialog()
{
    if (!workbook)
        return 0;
    auto* dialog = new IMSelectPrinterDialog(window);
    dialog->submitButton->ConnectClick(boost::bind(&PrintOn, this, dialog));
    dialog->submitButton->ConnectClick(boost::bind(&IMControl::Close, dialog));
    return 0;
}

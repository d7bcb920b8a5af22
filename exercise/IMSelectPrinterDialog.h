// The panel that lists the printers the system knows, with the default one selected, prints the report on
// the chosen one and says in Russian how that went.
#pragma once

#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "platform/print/Spooler.h"
#include "platform/text/Gdi.h"

#include <string>

class IMList;

class IMSelectPrinterDialog : public IMDialogBase<IMEmptyView> {
public:
    explicit IMSelectPrinterDialog(IMDialogBase<IMEmptyView>* parent);
    ~IMSelectPrinterDialog() override;

    // A device context for the selected printer; null when none is selected (printing then does nothing).
    HDC CreatePrinterDC() const;
    // Tells the outcome of printing on the selected printer: that it was sent, or why not, from the print
    // service's last problem.
    void ShowOutcome(bool printed);
    // What the panel says of a print service's problem: a Russian sentence of its own for each kind.
    static std::wstring Said(const platform::PrintProblem& problem);

    // The print button; its opener connects what it does. Greyed while there is no printer to print on.
    IMButton* submitButton = nullptr;
    IMButton* closeButton = nullptr;
    IMList* printerList = nullptr;
    // What the panel has to say: no printer found, the print service's answer, a print sent.
    IMStaticPictureBase<IMTextView>* status = nullptr;
};

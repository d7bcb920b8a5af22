// The panel that lists the printers the system knows, with the default one selected, and prints the
// report on the chosen one.
#pragma once

#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"
#include "platform/Gdi.h"

class IMList;

class IMSelectPrinterDialog : public IMDialogBase<IMEmptyView> {
public:
    explicit IMSelectPrinterDialog(IMDialogBase<IMEmptyView>* parent);
    ~IMSelectPrinterDialog() override;

    // A device context for the selected printer; null when none is selected (printing then does nothing).
    HDC CreatePrinterDC() const;

    // The print button; its opener connects what it does.
    IMButton* submitButton = nullptr;
    IMButton* closeButton = nullptr;
    IMList* printerList = nullptr;
};

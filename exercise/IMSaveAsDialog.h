// The panel in which the teacher types a path and saves the whole results workbook there.
#pragma once

#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"

#include <string>

class IMEditBar;

class IMSaveAsDialog : public IMDialogBase<IMEmptyView> {
public:
    explicit IMSaveAsDialog(IMDialogBase<IMEmptyView>* parent);
    ~IMSaveAsDialog() override;

    std::wstring GetPath() const;

    // The save button; its opener connects what it does.
    IMButton* submitButton = nullptr;
    IMButton* closeButton = nullptr;
    IMEditBar* pathField = nullptr;
};

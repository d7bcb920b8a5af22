// The panel in which the teacher types a path and saves the whole results workbook there, and which then
// says where the workbook went or why it could not go there.
#pragma once

#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"

#include <string>

class IMEditBar;

class IMSaveAsDialog : public IMDialogBase<IMEmptyView> {
public:
    explicit IMSaveAsDialog(IMDialogBase<IMEmptyView>* parent);
    ~IMSaveAsDialog() override;

    std::wstring GetPath() const;
    // Puts `path` in the field, its end in view.
    void SetPath(const std::wstring& path);
    // Tells the outcome of saving to the path in the field: the file it went to, or why it did not; `cause`
    // is the save's own reason, said when the file system shows no plainer one.
    void ShowOutcome(bool saved, const std::wstring& cause = std::wstring());

    // The save button; its opener connects what it does.
    IMButton* submitButton = nullptr;
    IMButton* closeButton = nullptr;
    IMEditBar* pathField = nullptr;
    // The outcome in words, and the file it is about, shortened at its start to fit the panel.
    IMStaticPictureBase<IMTextView>* status = nullptr;
    IMStaticPictureBase<IMTextView>* statusPath = nullptr;
};

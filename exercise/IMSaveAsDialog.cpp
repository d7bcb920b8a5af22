// The save-as panel: a path field that takes the focus with the panel, a save and a close button.
#include "exercise/IMSaveAsDialog.h"

#include "exercise/PanelFrame.h"
#include "gui/IMEditBar.h"

#include <boost/bind/bind.hpp>

namespace {

long FocusField(IMEditBar* field)
{
    field->SetFocus(true);
    return 0;
}

}

IMSaveAsDialog::IMSaveAsDialog(IMDialogBase<IMEmptyView>* parent_) : IMDialogBase<IMEmptyView>(parent_, nullptr, 0)
{
    DressPanel(this, RECT{220, 225, 580, 375});
    pathField = new IMEditBar(this);
    pathField->SetRect(RECT{30, 28, 330, 48});
    ConnectFocusGained(boost::bind(&FocusField, pathField));
    submitButton = CreateButton(30, 79, L"SaveAsButton", L"SaveAsButton", L"SaveAsButtonNuv", L"SaveAsButtonKlick");
    closeButton = CreateButton(221, 79, L"CloseButton", L"CloseButton", L"CloseButtonNuv", L"CloseButtonKlick");
    closeButton->ConnectClick(boost::bind(&IMControl::Close, this));
}

IMSaveAsDialog::~IMSaveAsDialog() = default;

std::wstring IMSaveAsDialog::GetPath() const { return pathField->GetText(); }

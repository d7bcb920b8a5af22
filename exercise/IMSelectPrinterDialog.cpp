// The printer panel: the printers in the print server's order, the default one preselected.
#include "exercise/IMSelectPrinterDialog.h"

#include "exercise/PanelFrame.h"
#include "exercise/ScreenText.h"
#include "gui/IMList.h"
#include "platform/Printer.h"

#include <boost/bind/bind.hpp>

#include <string>

namespace {

// The default printer's name: the profile's "device" entry up to its first comma.
std::wstring DefaultPrinter()
{
    wchar_t device[80] = {};
    GetProfileStringW(L"windows", L"device", L",,,", device, 80);
    const std::wstring entry(device);
    return entry.substr(0, entry.find(L','));
}

}

IMSelectPrinterDialog::IMSelectPrinterDialog(IMDialogBase<IMEmptyView>* parent_)
    : IMDialogBase<IMEmptyView>(parent_, nullptr, 0)
{
    DressPanel(this, RECT{220, 125, 580, 375});
    AddText(this, L"Выберите принтер:", 16, false, 30, 38, 0xFF000000);
    printerList = new IMList(this);
    printerList->SetRect(RECT{30, 58, 330, 158});
    const std::wstring byDefault = DefaultPrinter();
    for (const std::wstring& name : platform::LocalPrinterNames()) {
        IMList::Row* row = printerList->AddRow(name);
        if (!byDefault.empty() && name == byDefault)
            printerList->Select(row);
    }
    submitButton = CreateButton(30, 179, L"PrintButton", L"PrintButton", L"PrintButtonNuv", L"PrintButtonKlick");
    closeButton = CreateButton(221, 179, L"CloseButton", L"CloseButton", L"CloseButtonNuv", L"CloseButtonKlick");
    closeButton->ConnectClick(boost::bind(&IMControl::Close, this));
}

IMSelectPrinterDialog::~IMSelectPrinterDialog() = default;

HDC IMSelectPrinterDialog::CreatePrinterDC() const
{
    if (!printerList->selected)
        return nullptr;
    return CreateDCW(nullptr, printerList->selected->GetText().c_str(), nullptr, nullptr);
}

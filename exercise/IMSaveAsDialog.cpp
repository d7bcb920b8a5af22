// The save-as panel: a path field that takes the focus with the panel, a save and a close button, and the
// lines that tell what became of the last save.
#include "exercise/IMSaveAsDialog.h"

#include "exercise/PanelFrame.h"
#include "exercise/ScreenText.h"
#include "gui/IMEditBar.h"
#include "platform/TextEncoding.h"

#include <boost/bind/bind.hpp>

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr int kTextLeft = 30;
// Wide enough for the usual workbook path to show whole.
constexpr int kTextWidth = 480;

long FocusField(IMEditBar* field)
{
    field->SetFocus(true);
    return 0;
}

fs::path FileOf(const std::wstring& path)
{
    return fs::path(platform::WideToUtf8(path));
}

std::wstring Wide(const fs::path& path)
{
    std::wstring out;
    for (const char32_t c : platform::DecodeUtf8(path.string()))
        out.push_back(static_cast<wchar_t>(c));
    return out;
}

// Why a save to `path` did not happen, as far as the file system shows it, and the file or folder meant.
std::wstring WhyNot(const std::wstring& typed, const std::wstring& cause, fs::path& about)
{
    if (typed.empty())
        return L"Книга не сохранена: введите путь к файлу.";
    std::error_code error;
    const fs::path file = fs::absolute(FileOf(typed), error);
    about = file;
    const fs::path folder = file.parent_path();
    if (fs::is_directory(file, error))
        return L"Книга не сохранена: это папка, а не файл:";
    if (!fs::is_directory(folder, error)) {
        about = folder;
        return L"Книга не сохранена: нет такой папки:";
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        about = folder;
        return L"Книга не сохранена: нет права записи в папку:";
    }
    if (fs::exists(file, error) && access(file.c_str(), W_OK) != 0)
        return L"Книга не сохранена: нет права записи в файл:";
    if (!cause.empty())
        return L"Книга не сохранена: " + cause + L":";
    return L"Книга не сохранена: файл не удалось записать:";
}

// The text's end that fits `width`, with "…" in front when its start had to go.
void ShowEnd(IMStaticPictureBase<IMTextView>* label, const std::wstring& text, int width)
{
    const auto fits = [&](const std::wstring& shown) {
        label->SetText(shown);
        const RECT extent = label->GetSourceRect();
        return extent.right - extent.left <= width;
    };
    if (!fits(text)) {
        std::size_t low = 1, high = text.size();   // characters dropped from the start
        while (low < high) {
            const std::size_t mid = (low + high) / 2;
            if (fits(L"…" + text.substr(mid)))
                high = mid;
            else
                low = mid + 1;
        }
        fits(L"…" + text.substr(low));
    }
    const RECT extent = label->GetSourceRect();
    const RECT r = label->GetRect();
    label->SetRect(RECT{r.left, r.top, r.left + extent.right - extent.left, r.top + extent.bottom - extent.top});
}

}

IMSaveAsDialog::IMSaveAsDialog(IMDialogBase<IMEmptyView>* parent_) : IMDialogBase<IMEmptyView>(parent_, nullptr, 0)
{
    // Room below the field for the two lines that tell how saving went.
    DressPanel(this, RECT{130, 210, 670, 390}, L"Сохранить книгу результатов");
    pathField = new IMEditBar(this);
    pathField->SetRect(RECT{kTextLeft, 36, kTextLeft + kTextWidth, 56});
    ConnectFocusGained(boost::bind(&FocusField, pathField));
    status = new IMStaticPictureBase<IMTextView>(this, 0);
    status->SetFontSize(14);
    status->SetTextColour(kScreenTextColour);
    status->SetRect(RECT{kTextLeft, 62, kTextLeft + kTextWidth, 80});
    statusPath = AddText(this, L"", 14, false, kTextLeft, 81);
    submitButton = CreateButton(30, 113, L"SaveAsButton", L"SaveAsButton", L"SaveAsButtonNuv", L"SaveAsButtonKlick");
    closeButton = CreateButton(401, 113, L"CloseButton", L"CloseButton", L"CloseButtonNuv", L"CloseButtonKlick");
    closeButton->ConnectClick(boost::bind(&IMControl::Close, this));
}

IMSaveAsDialog::~IMSaveAsDialog() = default;

std::wstring IMSaveAsDialog::GetPath() const
{
    return pathField->GetText();
}

void IMSaveAsDialog::SetPath(const std::wstring& path)
{
    pathField->SetText(path);
    pathField->ScrollToCaret();
}

void IMSaveAsDialog::ShowOutcome(bool saved, const std::wstring& cause)
{
    const std::wstring typed = GetPath();
    fs::path about;
    if (saved) {
        std::error_code error;
        about = fs::absolute(FileOf(typed), error);
        status->SetText(L"Книга сохранена в файл:");
    } else {
        status->SetText(WhyNot(typed, cause, about));
    }
    ShowEnd(statusPath, about.empty() ? std::wstring() : Wide(about), kTextWidth);
}

// The texts of the exercise's screens: sized to their words, in the screens' dark blue unless told.
#pragma once

#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"

#include <string>

inline constexpr DWORD kScreenTextColour = 0xFF072134;

using ScreenText = IMStaticPictureBase<IMTextView>;

// A text in `dialog` at (x, y), `size` pixels high, bold when asked, sized to its text.
ScreenText* AddText(IMDialogBase<IMEmptyView>* dialog, const std::wstring& text, int size, bool bold = false, int x = 0,
                    int y = 0, DWORD colour = kScreenTextColour);
// The top of the start and results screens: the background over the whole screen, the category caption and
// the course title, centred.
void AddScreenHeader(IMDialogBase<IMEmptyView>* screen, const std::wstring& caption, const std::wstring& course);
// Moves the text so that it is centred in a dialog `width` wide, at height y.
ScreenText* CentreText(ScreenText* text, int width, int y);

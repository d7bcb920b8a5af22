// The program's numbered resources by what they are, so that each use says which picture, sound or video it means:
// the task screen's buttons in their three looks, the instruction's video and narration, the sound of a task found
// not yet done, and the window icon.
#pragma once

// The task screen's buttons: each picture, then its looks under the pointer and pressed.
inline constexpr const wchar_t* kDoneButton = L"101";
inline constexpr const wchar_t* kDoneButtonHover = L"102";
inline constexpr const wchar_t* kDoneButtonPressed = L"103";
inline constexpr const wchar_t* kRetryButton = L"104";
inline constexpr const wchar_t* kRetryButtonHover = L"105";
inline constexpr const wchar_t* kRetryButtonPressed = L"106";
inline constexpr const wchar_t* kExampleButton = L"107";
inline constexpr const wchar_t* kExampleButtonHover = L"108";
inline constexpr const wchar_t* kExampleButtonPressed = L"109";
// The side button while the task's note is shown (it folds the note) and while it is not (it shows it).
inline constexpr const wchar_t* kFoldNoteButton = L"110";
inline constexpr const wchar_t* kFoldNoteButtonHover = L"111";
inline constexpr const wchar_t* kFoldNoteButtonPressed = L"112";
inline constexpr const wchar_t* kNoteButton = L"113";
inline constexpr const wchar_t* kNoteButtonHover = L"114";
inline constexpr const wchar_t* kNoteButtonPressed = L"115";

// The instruction: its video and the narration played with it.
inline constexpr const wchar_t* kInstructionVideo = L"117";
inline constexpr const wchar_t* kInstructionNarration = L"118";
// Played when the check finds the task not yet done.
inline constexpr const wchar_t* kNotDoneSound = L"119";
// The window's icon.
inline constexpr const wchar_t* kWindowIcon = L"500";

// The number a resource's name spells, for the calls that take resources by number.
constexpr int ResourceNumberOf(const wchar_t* name)
{
    int number = 0;
    for (; *name; ++name)
        number = number * 10 + (*name - L'0');
    return number;
}

// What a typed text becomes in the results workbook: every character that XML can carry kept as it is, and
// a student's name turned into a worksheet name that the spreadsheet programs accept, the same one every
// time for the same name and never one that another name already owns.
#pragma once

#include <string>
#include <string_view>

// The text as the workbook stores it: UTF-16 surrogate pairs held one unit per wide character are joined
// into their character; a lone surrogate and a character XML 1.0 cannot hold (control characters other
// than tab, line feed and carriage return, U+FFFE, U+FFFF) become U+FFFD.
std::wstring StoredText(std::wstring_view text);

// True when `name` may name a worksheet: 1 to 31 UTF-16 units, not only blanks, none of : \ / ? * [ ] or a
// character StoredText replaces, and no apostrophe at either end.
bool IsValidSheetName(std::wstring_view name);

// The worksheet names the typed name `name` may get, in the order they are tried: attempt 0 is the stored
// name itself (valid or not: the caller checks), every further attempt a valid name of at most 31 units
// made of the stored name's beginning with its forbidden characters replaced, and a short hash of the name
// as typed (so names that differ only in replaced characters differ here) and of the attempt.
std::wstring SheetNameCandidate(std::wstring_view name, int attempt);

// Sheet names compare as the spreadsheet programs compare them: without regard to letter case.
bool SameSheetName(std::wstring_view a, std::wstring_view b);

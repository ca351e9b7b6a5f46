// The colours of script text and the proper case of its words, apart from any window.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/rich_text.h"

namespace talmic {

// Overwrites the start of the process's table of eight colours, one for each ColorClass, and gives
// that table. Bytes past its end are ignored.
const COLORREF* SetEditColors(const void* colors, size_t size);

// Adds the colours of a text that begins a line at `position`. Neighbours of one colour are joined.
void AddColorRuns(std::wstring_view text, int position, ITypeComp* hostFunctions,
                  std::vector<RichText::ColorRun>& runs);

// The text with its keywords and, for kColorFixNames, its functions spelt as they are defined.
std::wstring WithProperCase(std::wstring_view text, ITypeComp* hostFunctions, UINT flags);

}  // namespace talmic

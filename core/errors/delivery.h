// Hands errors and Print output to the host, or shows them to the user.
#pragma once

#include <optional>
#include <string>

#include "talmic.h"

namespace talmic {

class Context;

// The owner of an ErrorRecord's texts.
struct ErrorTexts {
  std::optional<std::wstring> detail;
  std::wstring message;
};

inline void PointAtTexts(ErrorRecord& record, const ErrorTexts& texts) {
  record.detail = texts.detail ? texts.detail->c_str() : nullptr;
  record.message = texts.message.c_str();
}

// " <detail>" for an unspecified failure, whose number alone says nothing; otherwise empty.
std::wstring DetailSuffix(HRESULT hr, const wchar_t* detail);

// Calls the output callback, shows the built-in box when that asks for it or there is none, and
// selects an error's text in the owner edit window. The result is the host's or the user's answer.
ErrorAction DeliverError(Context& ctx, const ErrorRecord& record);

}  // namespace talmic
